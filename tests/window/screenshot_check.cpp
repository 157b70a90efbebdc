// Checks a screenshot the game wrote: it exists, has the window's size and shows a picture
// rather than one flat colour.
//   screenshot_check FILE WIDTH HEIGHT
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: screenshot_check FILE WIDTH HEIGHT\n", stderr);
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (!loaded) {
    std::fprintf(stderr, "%s: cannot be read as a picture: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  if (!shot || shot->w != w || shot->h != h) {
    std::fprintf(stderr, "%s: is %dx%d, the window is %dx%d\n", argv[1], shot ? shot->w : 0,
                 shot ? shot->h : 0, w, h);
    return 1;
  }
  // Anti-aliased edges, gradients and glyphs of a drawn scene make many colours; an empty window,
  // or one that only cleared to its bar colour, makes one or two.
  constexpr size_t kEnoughColours = 50;
  std::unordered_set<Uint32> colours;
  for (int y = 0; y < h && colours.size() < kEnoughColours; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shot->pixels) + y * shot->pitch);
    for (int x = 0; x < w; ++x) colours.insert(row[x]);
  }
  SDL_FreeSurface(shot);
  if (colours.size() < kEnoughColours) {
    std::fprintf(stderr, "%s: only %zu colours, so nothing of the scene was drawn\n", argv[1],
                 colours.size());
    return 1;
  }
  std::printf("%s: %dx%d, at least %zu colours\n", argv[1], w, h, kEnoughColours);
  return 0;
}
