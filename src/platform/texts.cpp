/*
 * Loads one language's YAML table into a map and looks texts up by key. Languages lists the codes
 * that have a file, Choose matches preferred locales against such a list, and Load fills what Find
 * reads. Before the first Load, Find returns null.
 */
#include "platform/texts.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "platform/read_file.h"
#include "platform/yaml_text.h"

namespace engine {

std::vector<std::string> Texts::Languages(const std::filesystem::path& dir) {
  std::vector<std::string> codes;
  std::error_code ec;
  // With the error code passed, a missing directory gives an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".yaml") codes.push_back(entry.path().stem().string());
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::string Texts::Choose(const std::vector<std::string>& preferred,
                          const std::vector<std::string>& available) {
  // The earliest match wins: "fr_CA.UTF-8" is cut and lowercased to "fr", and a locale without a
  // separator is kept whole.
  for (const std::string& locale : preferred) {
    std::string code = locale.substr(0, locale.find_first_of("_-."));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(available.begin(), available.end(), code) != available.end()) return code;
  }
  return std::string(kFallback);
}

bool Texts::Load(const std::filesystem::path& dir, std::string_view language, std::string* error) {
  const std::filesystem::path file = dir / (std::string(language) + ".yaml");
  const FileText text = ReadFile(file, 256 * 1024);
  if (!text) {
    *error = text.error + " (no texts for the language '" + std::string(language) + "')";
    return false;
  }
  // An unreadable file has already returned with the old table intact; a failure from here on
  // leaves the table empty or partly filled.
  entries_.clear();
  language_ = language;
  YAML::Node root;
  if (!ParseYaml(text.bytes, file.string(), &root, error)) return false;
  try {
    if (!root.IsMap()) {
      *error = file.string() + ": expected a map of keys to texts";
      return false;
    }
    for (const auto& kv : root) {
      if (!kv.first.IsScalar() || !kv.second.IsScalar()) {
        *error = file.string() + ":" + std::to_string(kv.first.Mark().line + 1) +
                 ": each entry is 'key: text'";
        return false;
      }
      entries_[kv.first.Scalar()] = kv.second.Scalar();
    }
  } catch (const YAML::Exception& e) {
    *error = file.string() + ": " + e.what();
    return false;
  }
  return true;
}

// The pointer is into the table, so it dangles once a later Load clears the entries.
const std::string* Texts::Find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace engine
