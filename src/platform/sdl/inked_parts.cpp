#include "platform/sdl/inked_parts.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

constexpr int kTile = 64;
// Parts covering more than this share of the picture are not worth the extra copies.
constexpr double kMostInkedShare = 0.6;

bool Inked(const SDL_Surface* s, int x0, int y0, int x1, int y1) {
  const Uint32 mask = s->format->Amask;
  for (int y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      ptrdiff_t{y} * s->pitch);
    for (int x = x0; x < x1; ++x)
      if (row[x] & mask) return true;
  }
  return false;
}

}  // namespace

std::vector<SDL_Rect> InkedParts(const SDL_Surface* s) {
  std::vector<SDL_Rect> parts;
  if (!s || s->format->BytesPerPixel != 4 || !s->format->Amask || SDL_MUSTLOCK(s)) return parts;
  int64_t inked = 0;
  size_t bandStart = 0;  // the parts of the band above begin here
  for (int y = 0; y < s->h; y += kTile) {
    const int y1 = std::min(s->h, y + kTile);
    const size_t above = bandStart;
    bandStart = parts.size();
    for (int x = 0; x < s->w;) {
      int x1 = x;
      while (x1 < s->w && Inked(s, x1, y, std::min(s->w, x1 + kTile), y1))
        x1 = std::min(s->w, x1 + kTile);
      if (x1 == x) {
        x += kTile;
        continue;
      }
      const SDL_Rect run{x, y, x1 - x, y1 - y};
      inked += int64_t{run.w} * run.h;
      // The same run in the band above grows down instead.
      const auto same = std::find_if(
          parts.begin() + ptrdiff_t(above), parts.begin() + ptrdiff_t(bandStart),
          [&](const SDL_Rect& p) { return p.x == run.x && p.w == run.w && p.y + p.h == y; });
      if (same != parts.begin() + ptrdiff_t(bandStart)) {
        same->h += run.h;
        // Kept among this band's parts, so the band below can still join it.
        std::rotate(same, same + 1, parts.end());
        --bandStart;
      } else {
        parts.push_back(run);
      }
      x = x1;
    }
  }
  if (double(inked) > kMostInkedShare * double(s->w) * double(s->h)) parts.clear();
  return parts;
}

}  // namespace engine
