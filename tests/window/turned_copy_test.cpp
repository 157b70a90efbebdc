// A copy turned in one pass looks as SDL's own turned copy does, and paints the same pixels
// however it is clipped.
#include "platform/sdl/turned_copy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/sdl/changed_area.h"

namespace {

constexpr int kSide = 260;

// A picture whose every part has a colour of its own (so a copy turned the wrong way, mirrored or
// off by a few pixels shows), with a translucent band and a clear corner.
SDL_Surface* Picture(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Uint32 a = x + y < w / 4 ? 0 : y > h * 3 / 4 ? 120 : 255;
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = a << 24 | Uint32(x * 255 / w) << 16 |
                                                              Uint32(y * 255 / h) << 8 |
                                                              Uint32(90 + (x + 2 * y) % 64);
    }
  return s;
}

// The canvas as an X11 window's surface of 24 bits, with a ground that varies too.
SDL_Surface* Canvas() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = Uint32(y) << 16 | 0x60 << 8 | x;
  return s;
}

// One picture and two canvases to copy it onto.
struct Surfaces {
  SDL_Surface* picture;
  SDL_Surface* one = Canvas();
  SDL_Surface* other = Canvas();
  explicit Surfaces(int w, int h) : picture(Picture(w, h)) {}
  ~Surfaces() {
    for (SDL_Surface* s : {picture, one, other}) SDL_FreeSurface(s);
  }
};

Uint32 Pixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffff;
}

int Apart(Uint32 a, Uint32 b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  return most;
}

engine::Pixels PixelsOf(const SDL_Surface* s) {
  return {static_cast<const Uint32*>(s->pixels), s->pitch / 4, s->w, s->h};
}

struct Case {
  const char* what;
  int w, h;       // the picture's size
  SDL_FRect dst;  // where it is drawn
  double angle;   // degrees, clockwise
  SDL_Color tint;
};

const Case kCases[] = {
    {"a little turned", 120, 90, {70.3f, 80.8f, 120, 90}, 14, {255, 255, 255, 255}},
    {"the other way, enlarged", 100, 80, {40.6f, 50.1f, 170, 136}, -37.5, {255, 255, 255, 255}},
    {"shrunk, tinted and fading", 200, 160, {90, 95, 81, 65}, 101, {255, 190, 90, 150}},
    {"upside down", 64, 48, {100, 110, 64, 48}, 180, {255, 255, 255, 255}},
    {"past the canvas's edge", 120, 120, {190.5f, -30.2f, 120, 120}, 63, {255, 255, 255, 255}},
};

TEST(TurnedCopy, LooksAsSdlsOwnTurnedCopyAndPaintsNothingElse) {
  ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Surfaces s(c.w, c.h);
    SDL_Surface* const ours = s.one;
    SDL_Surface* const sdls = s.other;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s.picture);
    ASSERT_NE(tex, nullptr) << SDL_GetError();
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(tex, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetTextureAlphaMod(tex, c.tint.a);
    SDL_RenderCopyExF(r, tex, nullptr, &c.dst, c.angle, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(r);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    const SDL_Rect all{0, 0, kSide, kSide};
    ASSERT_TRUE(engine::CopyTurned(PixelsOf(s.picture), *ours, c.dst, c.angle, c.tint, all));

    SDL_Surface* const ground = Canvas();
    const SDL_Rect bounds = engine::PaintedBounds(c.dst, c.angle);
    int painted = 0, near = 0, outside = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const SDL_Point p{x, y};
        const Uint32 mine = Pixel(ours, x, y);
        if (!SDL_PointInRect(&p, &bounds)) {
          outside += mine != Pixel(ground, x, y);
          continue;
        }
        const Uint32 theirs = Pixel(sdls, x, y);
        if (mine == Pixel(ground, x, y) && theirs == mine) continue;
        ++painted;
        // A pixel picked a little differently, or the whole a pixel off, does not show.
        int closest = 255;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < kSide && y + dy >= 0 && y + dy < kSide)
              closest = std::min(closest, Apart(mine, Pixel(sdls, x + dx, y + dy)));
        near += closest <= 12;
      }
    SDL_FreeSurface(ground);
    EXPECT_EQ(outside, 0);
    ASSERT_GT(painted, int(c.dst.w * c.dst.h) / 4);
    EXPECT_GE(double(near) / painted, 0.98) << near << " of " << painted;
  }
  SDL_Quit();
}

TEST(TurnedCopy, PaintsTheSamePixelsHoweverItIsClipped) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Surfaces s(c.w, c.h);
    ASSERT_TRUE(engine::CopyTurned(PixelsOf(s.picture), *s.one, c.dst, c.angle, c.tint,
                                   {0, 0, kSide, kSide}));
    // Tiles of odd sizes, each painted on its own, most of them crossing the copy's outline.
    for (int y = 0; y < kSide; y += 37)
      for (int x = 0; x < kSide; x += 29)
        ASSERT_TRUE(engine::CopyTurned(PixelsOf(s.picture), *s.other, c.dst, c.angle, c.tint,
                                       {x, y, 29, 37}));
    EXPECT_EQ(std::memcmp(s.one->pixels, s.other->pixels, size_t(s.one->pitch) * kSide), 0);
  }
}

TEST(TurnedCopy, LeavesOtherCanvasesToSdl) {
  SDL_Surface* picture = Picture(40, 40);
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(canvas, nullptr, 0x11223344);
  EXPECT_FALSE(engine::CopyTurned(PixelsOf(picture), *canvas, {10, 10, 40, 40}, 20,
                                  {255, 255, 255, 255}, {0, 0, 64, 64}));
  for (int i = 0; i < 64 * 64; ++i)
    ASSERT_EQ(static_cast<const Uint32*>(canvas->pixels)[i], 0x11223344u);
  SDL_FreeSurface(canvas);
  SDL_FreeSurface(picture);
}

}  // namespace

namespace {

TEST(TurnedCopy, LooksOnlyWhereTheInkIsAndPaintsTheSame) {
  const Surfaces s(90, 70);
  // Clear margins of 10, 5, 3 and 20 pixels (left, top, right, bottom).
  auto* px = static_cast<Uint32*>(s.picture->pixels);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 90; ++x)
      if (x < 10 || y < 5 || x >= 87 || y >= 50) px[y * s.picture->pitch / 4 + x] &= 0xffffff;
  engine::Pixels inked = PixelsOf(s.picture);
  inked.ink = engine::InkBounds(inked);
  const SDL_Rect expected{10, 5, 77, 45};
  EXPECT_TRUE(SDL_RectEquals(&inked.ink, &expected))
      << inked.ink.x << "," << inked.ink.y << " " << inked.ink.w << "x" << inked.ink.h;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* whole = Canvas();
    SDL_Surface* part = Canvas();
    ASSERT_TRUE(engine::CopyTurned(PixelsOf(s.picture), *whole, c.dst, c.angle, c.tint,
                                   {0, 0, kSide, kSide}));
    ASSERT_TRUE(engine::CopyTurned(inked, *part, c.dst, c.angle, c.tint, {0, 0, kSide, kSide}));
    EXPECT_EQ(std::memcmp(whole->pixels, part->pixels, size_t(whole->pitch) * kSide), 0);
    // Nothing is painted outside where the ink goes, and that is less than the whole copy.
    SDL_Surface* const ground = Canvas();
    const SDL_Rect bounds = engine::InkedBounds(inked, c.dst, c.angle);
    const SDL_Rect all = engine::PaintedBounds(c.dst, c.angle);
    int outside = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const SDL_Point p{x, y};
        outside += !SDL_PointInRect(&p, &bounds) && Pixel(part, x, y) != Pixel(ground, x, y);
      }
    EXPECT_EQ(outside, 0);
    EXPECT_LT(int64_t{bounds.w} * bounds.h, int64_t{all.w} * all.h);
    SDL_FreeSurface(ground);
    SDL_FreeSurface(whole);
    SDL_FreeSurface(part);
  }
  // A picture with no ink at all has none to look at.
  for (int i = 0; i < 90 * 70; ++i) px[i] &= 0xffffff;
  const SDL_Rect none = engine::InkBounds(PixelsOf(s.picture));
  EXPECT_TRUE(SDL_RectEmpty(&none));
}

// A GPU places a copy exactly: every pixel whose centre falls inside the copy's rectangle (turned
// about its centre, clockwise on screen as SDL turns it) lies within its painted bounds.
TEST(PaintedBounds, HoldEveryPixelAnExactlyPlacedCopyCovers) {
  const struct {
    SDL_FRect dst;
    double angle;
  } cases[] = {
      {{10.9f, 20.9f, 30.9f, 12.9f}, 0},     // far edges past a pixel's middle
      {{5.49f, 7.45f, 0.6f, 0.7f}, 0},       // smaller than a pixel
      {{-3.3f, 40.8f, 51.45f, 22.55f}, 0},   // past the left edge
      {{30.25f, 28.75f, 40.5f, 20.5f}, 30},  // turned
      {{12.6f, 9.4f, 61.3f, 3.2f}, 90.5},    // a thin strip nearly upright
      {{44.1f, 33.9f, 17.7f, 26.3f}, 200.25},
  };
  for (const auto& c : cases) {
    const SDL_Rect b = engine::PaintedBounds(c.dst, c.angle, false);
    const double a = c.angle * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
    const double cx = c.dst.x + c.dst.w / 2.0, cy = c.dst.y + c.dst.h / 2.0;
    int covered = 0, outside = 0;
    for (int y = -20; y < 140; ++y)
      for (int x = -20; x < 140; ++x) {
        // The pixel's centre turned back into the copy's own frame.
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
        if (std::abs(u) >= c.dst.w / 2.0 || std::abs(v) >= c.dst.h / 2.0) continue;
        ++covered;
        const SDL_Point p{x, y};
        outside += !SDL_PointInRect(&p, &b);
      }
    EXPECT_GT(covered, 0) << c.dst.x << "," << c.dst.y << " at " << c.angle;
    EXPECT_EQ(outside, 0) << c.dst.x << "," << c.dst.y << " at " << c.angle;
  }
}

}  // namespace

namespace {

// A picture of one colour on a ground of one colour blends to one pixel wherever a sample falls:
// a row's pixels blended four at a time and those left over one by one must all come out alike,
// each channel within a level of s a / 255 + d (255 - a) / 255, at every alpha and fade.
TEST(TurnedCopy, BlendsEveryPixelOfARowAlike) {
  struct Blend {
    Uint32 argb;
    Uint8 fade;
    Uint32 ground;
  };
  const Blend kBlends[] = {{0xffd04020, 255, 0x102030}, {0x02ffffff, 255, 0x000000},
                           {0x80c0a030, 255, 0x30f060}, {0xfe102030, 255, 0xffffff},
                           {0xff2080f0, 170, 0x804020}, {0x5a40e0b0, 3, 0xe0e0e0},
                           {0xc0ffffff, 254, 0x000000}, {0x7f000000, 129, 0xffffff}};
  for (const Blend& b : kBlends)
    for (const double angle : {9.0, -131.0, 90.5}) {
      SCOPED_TRACE(testing::Message() << std::hex << b.argb << " fade " << int(b.fade) << " on "
                                      << b.ground << std::dec << " at " << angle);
      const Surfaces s(90, 70);
      SDL_FillRect(s.picture, nullptr, b.argb);
      SDL_FillRect(s.one, nullptr, b.ground);
      const SDL_FRect dst{60.4f, 70.7f, 130, 101};
      ASSERT_TRUE(engine::CopyTurned(PixelsOf(s.picture), *s.one, dst, angle,
                                     {255, 255, 255, b.fade}, {0, 0, kSide, kSide}));
      const int a = int(b.argb >> 24) * b.fade / 255;
      Uint32 ideal = 0;
      for (int shift : {0, 8, 16})
        ideal |=
            Uint32((int(b.argb >> shift & 255) * a + int(b.ground >> shift & 255) * (255 - a)) /
                   255)
            << shift;
      int painted = 0, unlike = 0;
      Uint32 first = b.ground;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const Uint32 p = Pixel(s.one, x, y);
          if (p == b.ground) continue;
          if (painted++ == 0) first = p;
          unlike += p != first;
        }
      EXPECT_EQ(unlike, 0) << "of " << painted;
      if (painted > 0) {
        EXPECT_LE(Apart(first, ideal), 1) << std::hex << first << " for " << ideal;
      }
      if (Apart(ideal, b.ground) > 1) {
        EXPECT_GT(painted, 100 * 80);
      }
    }
}

}  // namespace
