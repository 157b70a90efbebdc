// A straight copy blended by the game paints what SDL's software renderer paints for the same
// copy: every alpha, tinted or not, however it is clipped.
#include "platform/sdl/straight_copy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSide = 96;

// Every alpha that SDL treats apart (clear, opaque) and those around them and the middle, over
// colours from dark to light; each row of the picture a colour, each column an alpha; clear
// stretches long and short between them.
constexpr Uint32 kAlphas[] = {0, 1, 2, 3, 64, 127, 128, 129, 200, 253, 254, 255};

SDL_Surface* Picture() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool clear = (x / 21 + y / 10) % 3 == 0 || (y > 60 && x % 30 > 3);
      const Uint32 a = clear ? 0 : kAlphas[(x + y / 8) % std::size(kAlphas)];
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          a << 24 | Uint32(y * 255 / (kSide - 1)) << 16 | Uint32(255 - x * 255 / (kSide - 1)) << 8 |
          Uint32((x * 7 + y * 3) % 256);
    }
  return s;
}

// An X11 window's 24-bit surface, its ground from dark to light the other way.
SDL_Surface* Canvas() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          Uint32(x * 255 / (kSide - 1)) << 16 | Uint32((x + y) % 256) << 8 | Uint32(255 - y * 2);
  return s;
}

int MostApart(const SDL_Surface* a, const SDL_Surface* b) {
  int most = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Uint32 p = static_cast<const Uint32*>(a->pixels)[y * a->pitch / 4 + x];
      const Uint32 q = static_cast<const Uint32*>(b->pixels)[y * b->pitch / 4 + x];
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int(p >> shift & 255) - int(q >> shift & 255)));
    }
  return most;
}

struct Case {
  const char* what;
  SDL_Rect from;  // the part of the picture copied
  SDL_Point at;   // where its top left goes
  SDL_Rect clip;  // where painting is allowed
  SDL_Color tint;
};

const Case kCases[] = {
    {"whole", {0, 0, kSide, kSide}, {0, 0}, {0, 0, kSide, kSide}, {255, 255, 255, 255}},
    {"faded", {0, 0, kSide, kSide}, {0, 0}, {0, 0, kSide, kSide}, {255, 255, 255, 150}},
    {"tinted", {0, 0, kSide, kSide}, {0, 0}, {0, 0, kSide, kSide}, {255, 190, 90, 255}},
    {"tinted and faded", {0, 0, kSide, kSide}, {0, 0}, {0, 0, kSide, kSide}, {40, 255, 200, 7}},
    // Odd widths and places leave rows that do not end on a group of four.
    {"a part, clipped", {13, 9, 61, 50}, {30, 21}, {35, 17, 43, 41}, {255, 255, 255, 255}},
    {"past the canvas's edges",
     {0, 0, kSide, kSide},
     {-17, 41},
     {0, 0, kSide, kSide},
     {255, 255, 255, 255}},
    {"a tinted part past the edge",
     {5, 0, 77, 90},
     {40, -31},
     {0, 0, kSide, kSide},
     {200, 255, 255, 255}},
    {"clipped to nothing", {0, 0, kSide, kSide}, {0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}},
};

TEST(StraightCopy, PaintsWhatSdlsSoftwareRendererPaints) {
  ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
  SDL_Surface* picture = Picture();
  const engine::Pixels pixels{static_cast<const Uint32*>(picture->pixels), picture->pitch / 4,
                              picture->w, picture->h};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* ours = Canvas();
    SDL_Surface* sdls = Canvas();
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, picture);
    ASSERT_NE(tex, nullptr) << SDL_GetError();
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetTextureAlphaMod(tex, c.tint.a);
    // An empty clip rectangle means none to SDL; clipped to nothing it paints nothing at all.
    if (!SDL_RectEmpty(&c.clip)) {
      SDL_RenderSetClipRect(r, &c.clip);
      const SDL_Rect to{c.at.x, c.at.y, c.from.w, c.from.h};
      SDL_RenderCopy(r, tex, &c.from, &to);
    }
    SDL_RenderFlush(r);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    ASSERT_TRUE(engine::CopyStraight(pixels, c.from, *ours, c.at, c.tint, c.clip));
    // The same pixels, not only near: a clear pixel blended instead of left is a level off.
    EXPECT_EQ(MostApart(ours, sdls), 0);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdls);
  }
  SDL_FreeSurface(picture);
  SDL_Quit();
}

TEST(StraightCopy, LeavesOtherCanvasesToSdl) {
  SDL_Surface* picture = Picture();
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(canvas, nullptr, 0x11223344);
  EXPECT_FALSE(engine::CopyStraight(
      {static_cast<const Uint32*>(picture->pixels), picture->pitch / 4, kSide, kSide},
      {0, 0, 16, 16}, *canvas, {0, 0}, {255, 255, 255, 255}, {0, 0, 16, 16}));
  for (int i = 0; i < 16 * 16; ++i)
    ASSERT_EQ(static_cast<const Uint32*>(canvas->pixels)[i], 0x11223344u);
  SDL_FreeSurface(canvas);
  SDL_FreeSurface(picture);
}

}  // namespace
