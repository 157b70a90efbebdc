// The build's check of its pre-rendered pictures (a CTest test): every SVG sprite has its PNG at
// every size, and none came out fully transparent or a single flat colour, as a rasterizer that
// drops a gradient or a shape leaves them.
//   check_pictures SPRITES_DIR PICTURES_DIR
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/picture_scales.h"

namespace fs = std::filesystem;

namespace {

// Empty when the picture is fine, else what is wrong with it.
std::string Fault(const fs::path& png) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return std::string("cannot be read: ") + IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return "cannot be converted";
  bool visible = false, flat = true;
  Uint32 first = 0;
  std::memcpy(&first, s->pixels, 4);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      Uint32 p;
      std::memcpy(&p, row + 4 * x, 4);
      visible |= row[4 * x + 3] != 0;
      flat &= p == first;
    }
  }
  SDL_FreeSurface(s);
  if (!visible) return "is fully transparent";
  if (flat) return "is one flat colour";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: check_pictures SPRITES_DIR PICTURES_DIR\n", stderr);
    return 2;
  }
  const fs::path sprites = argv[1], pictures = argv[2];
  std::vector<fs::path> svgs;
  for (const auto& e : fs::directory_iterator(sprites))
    if (e.path().extension() == ".svg") svgs.push_back(e.path());
  std::sort(svgs.begin(), svgs.end());
  if (svgs.empty()) {
    std::fprintf(stderr, "check_pictures: no SVG in %s\n", sprites.c_str());
    return 1;
  }
  int faults = 0;
  for (const fs::path& svg : svgs)
    for (const engine::PictureScale& scale : engine::kPictureScales) {
      const fs::path png = pictures / engine::PictureFile(svg.stem().string(), scale);
      if (std::string f = Fault(png); !f.empty()) {
        std::fprintf(stderr, "%s %s\n", png.c_str(), f.c_str());
        ++faults;
      }
    }
  std::printf("%zu pictures at %zu sizes, %d faulty\n", svgs.size(),
              std::size(engine::kPictureScales), faults);
  return faults ? 1 : 0;
}
