// The game's words: every language has a text for every key English has, and nothing else; the
// language follows the system's preference.
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kTextDir = std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "text";

// English is the reference, and the two inner loops compare keys in both directions, so a key
// missing from a translation fails as surely as one English lacks.
TEST(Texts, EveryLanguageHasEveryKey) {
  const std::vector<std::string> languages = engine::Texts::Languages(kTextDir);
  // Vector equality checks order as well as content: the codes must come back sorted, and a new
  // language has to be added here.
  EXPECT_EQ(languages, (std::vector<std::string>{"de", "en", "es", "fr", "it", "pt"}));
  engine::Texts english;
  std::string error;
  ASSERT_TRUE(english.Load(kTextDir, "en", &error)) << error;
  // With no English entries the key loop below would pass without checking anything.
  ASSERT_FALSE(english.entries().empty());
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    engine::Texts texts;
    ASSERT_TRUE(texts.Load(kTextDir, language, &error)) << error;
    for (const auto& [key, words] : english.entries()) {
      const std::string* translated = texts.Find(key);
      // Fatal, because the pointer is dereferenced next; the languages after this one then go
      // unchecked.
      ASSERT_NE(translated, nullptr) << "no '" << key << "'";
      EXPECT_FALSE(translated->empty()) << key;
      if (language != "en") {
        // A translation that happens to be spelled as in English fails here too.
        EXPECT_NE(*translated, words) << key << " is not translated";
      }
    }
    for (const auto& entry : texts.entries())
      EXPECT_NE(english.Find(entry.first), nullptr) << "'" << entry.first << "' is not English's";
  }
}

TEST(Texts, TheFirstPreferredLanguageWithATable) {
  const std::vector<std::string> available = {"de", "en", "es", "fr", "it", "pt"};
  struct Case {
    std::vector<std::string> preferred;
    const char* chosen;
  };
  // Preferences are tried in order: for ja, es, fr there is no ja table, so es wins over fr.
  // Region, encoding and case don't matter, and en is the answer when nothing matches.
  const Case cases[] = {
      {{}, "en"},           {{"fr"}, "fr"},          {{"pt_BR"}, "pt"},
      {{"de-AT"}, "de"},    {{"IT"}, "it"},          {{"ja", "es", "fr"}, "es"},
      {{"ja", "zh"}, "en"}, {{"fr_FR.UTF-8"}, "fr"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::Texts::Choose(c.preferred, available), c.chosen)
        << (c.preferred.empty() ? "(none)" : c.preferred.front());
}

TEST(Texts, AMissingOrMalformedTableIsOneMessage) {
  engine::Texts texts;
  std::string error;
  EXPECT_FALSE(texts.Load(kTextDir, "xx", &error));
  EXPECT_NE(error.find("xx"), std::string::npos) << error;
  const std::filesystem::path bad = std::filesystem::path(LITTLEHOUSE_TEST_DATA) / "texts";
  // Emptied so that the text found below can only come from the second load.
  error.clear();
  EXPECT_FALSE(texts.Load(bad, "nested", &error));
  EXPECT_NE(error.find("key: text"), std::string::npos) << error;
}

}  // namespace
