// Compares two screenshots of the same moment: the frame of a window resized to a shape and the
// frame of a fresh start at that shape must show the same picture. Textures made for the old size
// may be reused at the new one, so a few levels of difference per pixel are allowed; a scene left
// at the old layout (bars, things out of place) differs over a large part of the frame.
//   frames_match A.png B.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace {

SDL_Surface* Load(const char* file) {
  SDL_Surface* loaded = IMG_Load(file);
  if (!loaded) {
    std::fprintf(stderr, "%s: cannot be read as a picture: %s\n", file, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return rgba;
}

constexpr int kNear = 40;             // levels per channel still counted as the same colour
constexpr double kMostlySame = 0.99;  // share of pixels that must be the same colour

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: frames_match A.png B.png\n", stderr);
    return 2;
  }
  SDL_Surface* a = Load(argv[1]);
  SDL_Surface* b = Load(argv[2]);
  int status = 1;
  if (a && b && (a->w != b->w || a->h != b->h)) {
    std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", argv[1], a->w, a->h, argv[2], b->w, b->h);
  } else if (a && b) {
    long same = 0;
    for (int y = 0; y < a->h; ++y) {
      const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
      const auto* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
      for (int x = 0; x < a->w * 4; x += 4)
        same += std::abs(pa[x] - pb[x]) <= kNear && std::abs(pa[x + 1] - pb[x + 1]) <= kNear &&
                std::abs(pa[x + 2] - pb[x + 2]) <= kNear;
    }
    const double share = double(same) / (double(a->w) * a->h);
    std::printf("%s and %s: %dx%d, %.4f of the pixels the same\n", argv[1], argv[2], a->w, a->h,
                share);
    status = share >= kMostlySame ? 0 : 1;
  }
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  return status;
}
