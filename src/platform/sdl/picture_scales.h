// The sizes tools/rasterize pre-renders every SVG sprite at, and the names of their files in the
// one pictures folder: NAME@0.5x.png, NAME.png (the design size), NAME@2x.png. The browser's
// copies are NAME@0.75x.webp, WebP a third smaller to download (tools/web/build.sh).
#pragma once

#include <algorithm>
#include <string>

namespace engine {

struct PictureScale {
  const char* suffix;
  float factor;
};
// The browser caps its canvas at 1080 lines, three quarters of the design's 1440, and downloads
// every byte: its pictures are made at that size alone (tools/rasterize --web), made smaller on
// the GPU or enlarged by the renderer when drawn otherwise.
inline constexpr PictureScale kWebPictureScale = {"@0.75x", 0.75f};
// Smallest first.
#ifdef __EMSCRIPTEN__
inline constexpr PictureScale kPictureScales[] = {kWebPictureScale};
#else
inline constexpr PictureScale kPictureScales[] = {{"@0.5x", 0.5f}, {"", 1.0f}, {"@2x", 2.0f}};
#endif

inline int ScaledSize(int size, float factor) {
  return std::max(1, int(float(size) * factor + 0.5f));
}
#ifdef __EMSCRIPTEN__
inline constexpr const char* kPictureExtension = ".webp";
#else
inline constexpr const char* kPictureExtension = ".png";
#endif
inline std::string PictureFile(const std::string& sprite, const PictureScale& s) {
  return sprite + s.suffix + kPictureExtension;
}
#ifdef __EMSCRIPTEN__
// The browser build has no colour-emoji font support: each glyph comes as a picture the desktop
// build rendered from the same font at the same size (tools/web/emoji_png.cpp).
inline std::string EmojiFile(const std::string& sprite) {
  return "/emoji/" + sprite + kPictureExtension;
}
#endif

}  // namespace engine
