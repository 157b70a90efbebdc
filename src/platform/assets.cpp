/*
 * Fills the catalog's two name-keyed maps from disk and answers lookups in them. Loading goes in a
 * fixed order: the size list, then the picture files, then the glyph lists, which are checked
 * against the pictures' names, then the sounds, and last the list of clips still to come. The
 * first problem ends the load with a message, and the entries added before it stay in the maps.
 */
#include "platform/assets.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/media_checks.h"
#include "platform/read_file.h"
#include "platform/yaml_text.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Far above any of the game's own files; a bigger one is a mistake, not a picture.
constexpr size_t kMaxMediaBytes = 64u << 20;
constexpr size_t kMaxGlyphListBytes = 1u << 20;

// "NAME WIDTH HEIGHT" a line: the SVG sprites' sizes, as the build read them from the SVGs.
bool ReadSizeList(const fs::path& file, std::map<std::string, std::pair<int, int>>* sizes,
                  std::string* error) {
  // A missing list is no error: the map stays empty and each SVG is then read and measured
  // instead.
  const FileText text = ReadFile(file, kMaxGlyphListBytes);
  if (text.status == FileText::Status::kMissing) return true;
  if (!text) {
    *error = text.error;
    return false;
  }
  std::istringstream lines(text.bytes);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream fields(line);
    std::string name, rest;
    int w = 0, h = 0;
    // Reading into rest must fail, or the line has a fourth field. 1LL widens the product before
    // it is compared, since two large ints could overflow.
    if (!(fields >> name >> w >> h) || (fields >> rest) || w < 1 || h < 1 ||
        1LL * w * h > kMaxPicturePixels) {
      *error = file.string() + ":" + std::to_string(number) +
               ": expected a sprite's name, width and height";
      return false;
    }
    (*sizes)[name] = {w, h};
  }
  return true;
}

// Returns an empty string when the picture is good, with its size in w and h; otherwise the
// message to show.
std::string PictureProblem(const fs::path& p, int* w, int* h) {
  const FileText file = ReadFile(p, kMaxMediaBytes);
  if (!file) return file.error;
  const std::string problem =
      p.extension() == ".svg" ? CheckSvg(file.bytes, w, h) : CheckPng(file.bytes, w, h);
  return problem.empty() ? "" : p.string() + ": " + problem;
}

}  // namespace

bool AssetCatalog::Load(const fs::path& spritesDir, const fs::path& soundsDir, std::string* error) {
  // Reading and parsing every SVG for its size took a browser's start some 20-40 ms.
  std::map<std::string, std::pair<int, int>> listed;
  if (!ReadSizeList(spritesDir / kSizeList, &listed, error)) return false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(spritesDir, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".svg" && p.extension() != ".png") continue;
    Sprite s{p.stem().string(), 0, 0, p, {}};
    // Only an SVG may take its size from the list: a PNG with the same stem is still opened and
    // checked.
    if (const auto it = listed.find(s.name); it != listed.end() && p.extension() == ".svg") {
      std::tie(s.width, s.height) = it->second;
      sprites_[s.name] = std::move(s);
      continue;
    }
    if (std::string problem = PictureProblem(p, &s.width, &s.height); !problem.empty()) {
      *error = problem;
      return false;
    }
    // The name is looked up as the key before the assignment moves the sprite's contents, name
    // included, into the map.
    sprites_[s.name] = std::move(s);
  }
  if (ec) {
    *error = spritesDir.string() + ": " + ec.message();
    return false;
  }
  // Glyph lists: emoji.yaml and any emoji-*.yaml beside it (one per room keeps edits apart).
  std::vector<fs::path> emojiFiles;
  for (const auto& entry : fs::directory_iterator(spritesDir, ec)) {
    const std::string n = entry.path().filename().string();
    if (n.starts_with("emoji") && entry.path().extension() == ".yaml")
      emojiFiles.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the same file report a clash on each machine.
  std::sort(emojiFiles.begin(), emojiFiles.end());
  for (const fs::path& emojiFile : emojiFiles) {
    const FileText text = ReadFile(emojiFile, kMaxGlyphListBytes);
    if (!text) {
      *error = text.error;
      return false;
    }
    YAML::Node root;
    if (!ParseYaml(text.bytes, emojiFile.string(), &root, error)) return false;
    try {
      if (!root.IsMap()) {
        *error = emojiFile.string() + ": expected a map of sprite name: glyph";
        return false;
      }
      for (const auto& item : root) {
        Sprite s;
        s.name = item.first.as<std::string>();
        const YAML::Node v = item.second;
        // An entry is either the bare glyph or a map with "glyph" and an optional "size". A map
        // without "glyph" makes as() throw, which the catch below turns into a message with its
        // line.
        s.emoji = v.IsScalar() ? v.as<std::string>() : v["glyph"].as<std::string>();
        s.width = s.height = v.IsMap() && v["size"] ? v["size"].as<int>() : 160;
        // Height was set equal to width, so checking the width covers both. Marks count lines from
        // zero, hence the + 1 in the message.
        if (s.emoji.empty() || s.width < 1 || s.width > 1000) {
          *error = emojiFile.string() + ":" + std::to_string(item.first.Mark().line + 1) +
                   ": sprite '" + s.name + "' needs a glyph and a size from 1 to 1000";
          return false;
        }
        // The map already holds the pictures, so a glyph may not reuse a picture file's name any
        // more than another glyph's.
        if (sprites_.count(s.name)) {
          *error = emojiFile.string() + ": sprite '" + s.name + "' is named twice";
          return false;
        }
        sprites_[s.name] = std::move(s);
      }
    } catch (const YAML::Exception& e) {
      *error = emojiFile.string() + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
      return false;
    }
  }
  for (const auto& entry : fs::directory_iterator(soundsDir, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".wav" && p.extension() != ".ogg") continue;
    Clip c{p.stem().string(), p, 0};
    const FileText file = ReadFile(p, kMaxMediaBytes);
    if (!file) {
      *error = file.error;
      return false;
    }
    // The check also fills in the clip's length in seconds.
    if (std::string problem = CheckSound(file.bytes, &c.seconds); !problem.empty()) {
      *error = p.string() + ": " + problem;
      return false;
    }
    clips_[c.name] = std::move(c);
  }
  if (ec) {
    *error = soundsDir.string() + ": " + ec.message();
    return false;
  }
  // Clips whose files come later (the browser build downloads the rooms' music once the game
  // shows): "NAME SECONDS" a line.
  if (const FileText later = ReadFile(soundsDir / "later.txt", 64 * 1024)) {
    // Reading stops at the first pair that does not parse. A clip already loaded from a file keeps
    // its measured length, and a repeated name keeps its first entry.
    std::istringstream lines(later.bytes);
    std::string name;
    double seconds = 0;
    while (lines >> name >> seconds)
      if (!clips_.count(name)) clips_[name] = Clip{name, soundsDir / (name + ".ogg"), seconds};
  }
  return true;
}

// Returns null for an unknown name. The maps' std::less<> lets a string_view be searched for
// without building a string.
const Sprite* AssetCatalog::FindSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const Clip* AssetCatalog::FindClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

// An existing sprite of the same name is overwritten in place, so pointers to it stay valid and
// see the new contents.
const Sprite& AssetCatalog::AddSprite(Sprite sprite) {
  std::string key = sprite.name;
  return sprites_[key] = std::move(sprite);
}

const Clip& AssetCatalog::AddClip(Clip clip) {
  std::string key = clip.name;
  return clips_[key] = std::move(clip);
}

}  // namespace engine
