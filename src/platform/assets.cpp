#include "platform/assets.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The native size of an SVG comes from its root element's width/height attributes.
bool ReadSvgSize(const fs::path& file, int* w, int* h) {
  std::ifstream in(file);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  static const std::regex svgTag(R"(<svg[^>]*>)");
  static const std::regex width(R"(\swidth\s*=\s*"([0-9.]+))");
  static const std::regex height(R"(\sheight\s*=\s*"([0-9.]+))");
  std::smatch tag, mw, mh;
  if (!std::regex_search(head, tag, svgTag)) return false;
  const std::string t = tag.str();
  if (!std::regex_search(t, mw, width) || !std::regex_search(t, mh, height)) return false;
  *w = static_cast<int>(std::stod(mw[1]));
  *h = static_cast<int>(std::stod(mh[1]));
  return *w > 0 && *h > 0;
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool ReadPngSize(const fs::path& file, int* w, int* h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  *w = static_cast<int>(BigEndian32(head + 16));
  *h = static_cast<int>(BigEndian32(head + 20));
  return *w > 0 && *h > 0;
}

uint64_t LittleEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Duration of an Ogg Vorbis file without decoding it: the sample rate from the identification
// header on the first page, the sample count from the granule position of the last page.
bool ReadOggSeconds(const fs::path& file, double* seconds) {
  std::ifstream in(file, std::ios::binary);
  // The first page holds only the identification header: 27 bytes of page header, one lacing
  // value, then "\x01vorbis", the version, the channel count and the rate.
  unsigned char head[28 + 16];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (std::string_view(reinterpret_cast<char*>(head), 4) != "OggS" || head[26] != 1 ||
      std::string_view(reinterpret_cast<char*>(head + 28), 7) != "\x01vorbis")
    return false;
  const auto rate = static_cast<uint32_t>(LittleEndian(head + 28 + 12, 4));
  // A page is at most 65307 bytes, so the last one starts within that distance of the end.
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::streamoff>(in.tellg());
  const std::streamoff tailSize = std::min<std::streamoff>(size, 65536 + 27);
  std::string tail(static_cast<size_t>(tailSize), '\0');
  in.seekg(size - tailSize);
  if (rate == 0 || !in.read(tail.data(), tailSize)) return false;
  // The last page is the "OggS" whose page runs exactly to the end of the file (the bytes of a
  // packet may hold "OggS" by chance).
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  size_t last = tail.size();
  for (;;) {
    last = last == 0 ? std::string::npos : tail.rfind("OggS", last - 1);
    if (last == std::string::npos) return false;
    if (last + 27 > tail.size() || t[last + 4] != 0) continue;
    const size_t segments = t[last + 26];
    if (last + 27 + segments > tail.size()) continue;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += t[last + 27 + i];
    if (last + length == tail.size()) break;
  }
  const auto granule = LittleEndian(t + last + 6, 8);
  *seconds = static_cast<double>(granule) / rate;
  return *seconds > 0;
}

}  // namespace

bool AssetCatalog::Load(const fs::path& spritesDir, const fs::path& soundsDir, std::string* error) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(spritesDir, ec)) {
    const fs::path& p = entry.path();
    Sprite s{p.stem().string(), 0, 0, p, {}};
    bool ok = false;
    if (p.extension() == ".svg")
      ok = ReadSvgSize(p, &s.width, &s.height);
    else if (p.extension() == ".png")
      ok = ReadPngSize(p, &s.width, &s.height);
    else
      continue;
    if (!ok) {
      *error = p.string() + ": cannot read the picture's size";
      return false;
    }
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
  std::sort(emojiFiles.begin(), emojiFiles.end());
  for (const fs::path& emojiFile : emojiFiles) {
    try {
      const YAML::Node root = YAML::LoadFile(emojiFile.string());
      for (const auto& item : root) {
        Sprite s;
        s.name = item.first.as<std::string>();
        const YAML::Node v = item.second;
        s.emoji = v.IsScalar() ? v.as<std::string>() : v["glyph"].as<std::string>();
        s.width = s.height = v.IsMap() && v["size"] ? v["size"].as<int>() : 160;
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
    if (p.extension() != ".ogg") continue;
    Clip c{p.stem().string(), p, 0};
    if (!ReadOggSeconds(p, &c.seconds)) {
      *error = p.string() + ": not a readable Ogg Vorbis file";
      return false;
    }
    clips_[c.name] = std::move(c);
  }
  if (ec) {
    *error = soundsDir.string() + ": " + ec.message();
    return false;
  }
  return true;
}

const Sprite* AssetCatalog::FindSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const Clip* AssetCatalog::FindClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

const Sprite& AssetCatalog::AddSprite(Sprite sprite) {
  std::string key = sprite.name;
  return sprites_[key] = std::move(sprite);
}

const Clip& AssetCatalog::AddClip(Clip clip) {
  std::string key = clip.name;
  return clips_[key] = std::move(clip);
}

}  // namespace engine
