// The changed areas of a frame, gathered into a few rectangles: every changed pixel still painted,
// none painted twice, and no copy that must be painted whole cut by an area's edge.
#include "platform/sdl/changed_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kW = 400, kH = 300;

// How many of `rects` hold each pixel of the kW x kH field.
std::vector<int> Coverage(const std::vector<SDL_Rect>& rects) {
  std::vector<int> n(size_t{kW} * kH, 0);
  for (const SDL_Rect& r : rects)
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) ++n[size_t(y) * kW + x];
  return n;
}

int64_t AreaOf(const std::vector<SDL_Rect>& rects) {
  int64_t a = 0;
  for (const SDL_Rect& r : rects) a += int64_t{r.w} * r.h;
  return a;
}

TEST(ChangedAreas, CoverEveryChangeOnceAndCutNoWholeCopy) {
  // Small pieces falling (each at its place before and now), two big overlapping areas (a pair of
  // clapping hands), one inside another, and copies painted whole across their edges.
  std::vector<SDL_Rect> confetti;
  for (int i = 0; i < 60; ++i) {
    const int x = (i * 67) % 370, y = (i * 41) % 270;
    confetti.push_back({x, y, 14, 12});
    confetti.push_back({x + 3, y + 4, 14, 12});
  }
  const struct Case {
    const char* what;
    std::vector<SDL_Rect> changed, whole;
    size_t most;
  } cases[] = {
      {"nothing", {}, {}, 16},
      {"one area", {{10, 20, 30, 40}}, {}, 16},
      {"two hands overlapping", {{40, 40, 150, 140}, {150, 60, 150, 140}}, {}, 16},
      {"one inside another", {{40, 40, 150, 140}, {60, 60, 20, 20}}, {}, 16},
      {"corners crossing", {{0, 0, 120, 120}, {100, 100, 120, 120}}, {}, 16},
      {"a whole copy across the overlap",
       {{0, 0, 120, 120}, {100, 100, 120, 120}},
       {{90, 90, 40, 40}},
       16},
      {"a whole copy beside an overlap, across the cut's line",
       {{0, 0, 60, 60}, {40, 40, 200, 200}},
       {{100, 20, 40, 60}},
       16},
      {"confetti, many areas allowed", confetti, {}, 64},
      {"confetti, few areas allowed", confetti, {}, 8},
      {"confetti over whole copies", confetti, {{50, 50, 90, 60}, {200, 120, 70, 90}}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SDL_Rect> rects = c.changed;
    // As the renderer settles them: merged, grown to hold each whole copy they touch, then split.
    for (bool grew = true; grew;) {
      engine::MergeRects(rects, c.most, 256);
      EXPECT_LE(rects.size(), c.most);
      grew = false;
      for (SDL_Rect& r : rects)
        for (const SDL_Rect& w : c.whole) {
          SDL_Rect both;
          if (SDL_IntersectRect(&r, &w, &both) && (both.w != w.w || both.h != w.h)) {
            SDL_UnionRect(&r, &w, &r);
            grew = true;
          }
        }
    }
    const int64_t merged = AreaOf(rects);
    engine::SplitOverlaps(rects, c.whole);
    EXPECT_LE(AreaOf(rects), merged) << "splitting only takes away overlaps";
    const std::vector<int> before = Coverage(c.changed), after = Coverage(rects);
    int twice = 0;
    for (size_t p = 0; p < after.size(); ++p) {
      if (before[p]) {
        ASSERT_GT(after[p], 0) << "pixel " << p % kW << "," << p / kW << " left out";
      }
      twice += after[p] > 1;
    }
    for (const SDL_Rect& r : rects) {
      EXPECT_GT(r.w, 0);
      EXPECT_GT(r.h, 0);
      for (const SDL_Rect& w : c.whole) {
        SDL_Rect both;
        if (SDL_IntersectRect(&r, &w, &both)) {
          EXPECT_TRUE(both.w == w.w && both.h == w.h) << "an area cuts a whole copy";
        }
      }
    }
    // An overlap stays only where cutting it would cut a whole copy.
    if (c.whole.empty()) {
      EXPECT_EQ(twice, 0);
    }
  }
}

// A hundred scattered pieces brought down to 64 areas: each of the 36 merges joins two
// neighbours one above the other (a box 10 x 38, 220 pixels more), nothing bigger.
TEST(ChangedAreas, ScatteredPiecesStayApart) {
  std::vector<SDL_Rect> rects;
  for (int i = 0; i < 100; ++i) rects.push_back({(i % 10) * 40, (i / 10) * 30, 10, 8});
  engine::MergeRects(rects, 64, 64);
  EXPECT_EQ(rects.size(), 64u);
  EXPECT_LE(AreaOf(rects), 100 * 10 * 8 + 36 * 220);
  std::vector<SDL_Rect> pair{{0, 0, 100, 100}, {5, 5, 100, 100}};
  engine::MergeRects(pair, 64, 256);
  ASSERT_EQ(pair.size(), 1u);
  EXPECT_EQ(AreaOf(pair), 105 * 105);
}

}  // namespace
