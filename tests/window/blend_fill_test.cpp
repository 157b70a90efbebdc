// A plain colour blended straight onto the canvas leaves exactly the pixels SDL's software
// renderer leaves for the same blended fill, clipped alike.
#include "platform/sdl/blend_fill.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using engine::BlendFill;

constexpr int kW = 256, kH = 6;

// An X11 window's 24-bit surface whose every channel takes every value somewhere, its unused
// byte not zero (SDL writes it as 0).
SDL_Surface* Canvas() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          0xA5000000u | Uint32(x) << 16 | Uint32((x * 7 + y * 40) & 255) << 8 | Uint32(255 - x);
  return s;
}

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < kH; ++y)
    if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                    static_cast<const Uint8*>(b->pixels) + y * b->pitch, 4 * kW) != 0)
      return false;
  return true;
}

TEST(BlendFill, LeavesThePixelsOfSdlsBlendedFill) {
  struct Case {
    SDL_Color colour;
    SDL_Rect rect, clip;
  };
  const SDL_Rect all{0, 0, kW, kH};
  const Case cases[] = {
      {{232, 224, 240, 150}, all, all},                         // a menu's veil over everything
      {{0, 0, 0, 1}, all, all},                                 // the faintest
      {{255, 255, 255, 254}, all, all},                         // the strongest short of opaque
      {{40, 30, 60, 128}, {3, 1, 101, 4}, all},                 // odd place and width
      {{255, 0, 0, 77}, {-20, -3, 300, 20}, all},               // past every edge
      {{9, 200, 90, 201}, all, {17, 2, 33, 3}},                 // clipped inside
      {{120, 60, 30, 64}, {200, 0, 100, kH}, {0, 0, 230, kH}},  // the clip cuts an odd width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.colour.a) << " at " << c.rect.x << "," << c.rect.y
                                    << " " << c.rect.w << "x" << c.rect.h);
    SDL_Surface* sdl = Canvas();
    SDL_Surface* ours = Canvas();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_RenderSetClipRect(renderer, &c.clip);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    SDL_RenderFillRect(renderer, &c.rect);
    SDL_RenderFlush(renderer);
    EXPECT_TRUE(BlendFill(*ours, c.rect, c.clip, c.colour));
    EXPECT_TRUE(SamePixels(sdl, ours));
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(sdl);
    SDL_FreeSurface(ours);
  }
}

TEST(BlendFill, AnotherCanvasFormatIsLeftAsItIs) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  std::memset(s->pixels, 0x33, size_t(s->pitch) * 4);
  const SDL_Rect all{0, 0, 4, 4};
  EXPECT_FALSE(BlendFill(*s, all, all, {255, 255, 255, 128}));
  EXPECT_EQ(static_cast<Uint8*>(s->pixels)[5], 0x33);
  SDL_FreeSurface(s);
}

}  // namespace
