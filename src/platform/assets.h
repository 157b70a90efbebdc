// The pictures and sounds the game may use, known by name before any scene is built, so that a
// scene naming a missing one fails to load instead of showing a hole.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/texts.h"

namespace engine {

struct Sprite {
  std::string name;
  int width = 0, height = 0;   // native size in scene pixels
  std::filesystem::path file;  // an SVG or PNG, or empty for an emoji glyph
  std::string emoji;           // UTF-8 glyph drawn from the colour emoji font
};

struct Clip {
  std::string name;
  std::filesystem::path file;
  double seconds = 0;
};

class AssetCatalog {
 public:
  // Sprites: every *.svg / *.png in spritesDir plus the glyphs listed in spritesDir/emoji.yaml;
  // an SVG named in spritesDir/sizes.txt ("NAME WIDTH HEIGHT" a line, written by the build) has
  // that size and is not read. Clips: every *.wav and *.ogg in soundsDir. Returns false with a
  // message when something is unreadable.
  static constexpr const char* kSizeList = "sizes.txt";
  bool Load(const std::filesystem::path& spritesDir, const std::filesystem::path& soundsDir,
            std::string* error);

  const Sprite* FindSprite(std::string_view name) const;
  // The words scene data names by key, in the language chosen at start-up.
  Texts texts;
  const Clip* FindClip(std::string_view name) const;

  // For tests that build scenes in code.
  const Sprite& AddSprite(Sprite sprite);
  const Clip& AddClip(Clip clip);

  const std::map<std::string, Sprite, std::less<>>& sprites() const { return sprites_; }
  const std::map<std::string, Clip, std::less<>>& clips() const { return clips_; }

 private:
  // std::map keeps element addresses stable: scenes and scripts hold Sprite* and Clip*.
  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, Clip, std::less<>> clips_;
};

}  // namespace engine
