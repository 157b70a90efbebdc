// Every word the game shows, one table per language: assets/text/<code>.yaml maps a key to its
// text. Scene data names keys, never words, so a new language is one more file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texts {
 public:
  static constexpr std::string_view kFallback = "en";

  // The language codes that have a table in `dir`, sorted.
  static std::vector<std::string> Languages(const std::filesystem::path& dir);
  // The first preferred language ("fr", "fr_CA", "pt-BR": the part before '_' or '-') that has a
  // table, else English.
  static std::string Choose(const std::vector<std::string>& preferred,
                            const std::vector<std::string>& available);

  // False with one message when the table is missing or is not a map of keys to texts.
  bool Load(const std::filesystem::path& dir, std::string_view language, std::string* error);
  // Null when the key is not in the table.
  const std::string* Find(std::string_view key) const;
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  const std::string& language() const { return language_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  std::string language_;
};

}  // namespace engine
