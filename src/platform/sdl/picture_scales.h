// The sizes tools/rasterize pre-renders every SVG sprite at, and the names of their files in the
// one pictures folder: NAME@0.5x.png, NAME.png (the design size), NAME@1.5x.png. The browser's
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
// The largest is exactly a 3840x2160 screen's background (the stage is 2560x1440): decoded without
// shrinking, and the shipped files hold it where a twice-size set would not fit. Larger drawn
// sizes are enlarged.
inline constexpr PictureScale kPictureScales[] = {{"@0.5x", 0.5f}, {"", 1.0f}, {"@1.5x", 1.5f}};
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

}  // namespace engine
