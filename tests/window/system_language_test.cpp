// The language a child gets without --lang: the system's, as SDL reads it from the environment
// (a browser's comes from navigator.language: web/test checks it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/sdl/user_data.h"
#include "platform/texts.h"

namespace {

// Puts the locale variables back as they were when the test is done.
class LocaleEnv {
 public:
  LocaleEnv() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
  }
  ~LocaleEnv() {
    for (const auto& [name, value] : saved_) Set(name.c_str(), value);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SystemLanguage, TheSystemsPreferenceChoosesTheTable) {
  const auto available =
      engine::Texts::Languages(std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "text");
  struct Case {
    const char* language;  // LANGUAGE: more languages, after LANG's
    const char* lang;      // LANG
    const char* chosen;
  };
  const Case cases[] = {
      {nullptr, "de_AT.UTF-8", "de"}, {nullptr, "pt_BR.UTF-8", "pt"},
      {"es:it", "ja_JP.UTF-8", "es"}, {nullptr, "ja_JP.UTF-8", "en"},
      {nullptr, "C", "en"},
  };
  LocaleEnv restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    LocaleEnv::Set("LC_ALL", std::nullopt);
    LocaleEnv::Set("LC_MESSAGES", std::nullopt);
    LocaleEnv::Set("LANGUAGE", c.language ? std::optional<std::string>(c.language) : std::nullopt);
    LocaleEnv::Set("LANG", std::string(c.lang));
    EXPECT_EQ(engine::Texts::Choose(engine::PreferredLanguages(), available), c.chosen);
  }
}

}  // namespace
