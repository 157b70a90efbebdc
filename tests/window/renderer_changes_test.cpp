// Drawing only what changed leaves the very pixels a whole frame would: a renderer painting only
// the changes and one painting every frame draw the same scene through a sequence of moves, and
// after each the two canvases are compared pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/sdl/inked_parts.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/renderer.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::SceneObject;
using engine::Sprite;

// A 16:9 scene in a taller window: bars above and below, and a scale that is not whole.
constexpr int kCanvasW = 1280, kCanvasH = 760;

// Takes any name and builds whatever `build` holds at that moment. `build` must be set before
// OpenScene, as calling an empty std::function throws.
class OneScene : public engine::SceneSource {
 public:
  std::function<void(engine::Engine&, SceneObject&)> build;
  bool Has(std::string_view) const override { return true; }
  bool Build(std::string_view, engine::Engine& e, SceneObject& root, engine::SceneExtras&,
             std::string*) override {
    build(e, root);
    return true;
  }
};

// Colours that change from pixel to pixel, and translucent edges, so that a picture drawn a
// pixel off or sampled differently shows.
// `sprinkled`: clear but for a few patches, as the clap's confetti.
SDL_Surface* Pattern(int w, int h, bool translucent, bool sprinkled = false) {
  // The caller owns the surface and frees it. RGBA32 puts the bytes in the order R, G, B, A on any
  // machine, so the pixels can be written byte by byte.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The left and top fifths only: 60 columns and 40 rows of a 300x200 picture.
      const bool edge = x < w / 5 || y < h / 5;
      // A grid of 8 by 4 cells. In a 160x120 picture each is 20x30, so the patch at cell (1, 1)
      // spans x 20 to 39 and y 30 to 59.
      const int cx = x * 8 / w, cy = y * 4 / h;
      const bool patch = ((cx == 1 && cy == 1) || (cx == 5 && cy == 2) || (cx == 3 && cy == 3)) &&
                         (x + y) % 37 < 20;
      auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = Uint8(x * 255 / w);
      p[1] = Uint8(y * 255 / h);
      // Blue differs by 7 from one column to the next and by 13 from one row to the next (modulo
      // 256), so a shift of one pixel shows even where red and green, stretched over a big
      // picture, stay the same.
      p[2] = Uint8((x * 7 + y * 13) % 256);
      // `sprinkled` wins over `translucent`. Its patches have alpha 40 to 239, never opaque, so
      // ink blended twice or left from an earlier frame changes the result.
      p[3] = sprinkled             ? (patch ? Uint8(40 + x % 200) : 0)
             : translucent && edge ? Uint8(60 + (x + y) % 120)
                                   : 255;
    }
  return s;
}

// Holds two canvases fed from one engine and one scene, so that a difference between them can come
// only from how each was painted. The scene renderers are made in the test itself, once its
// picture files exist.
class RendererChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // No SDL subsystem is needed, as the software renderers draw into surfaces in memory. A failed
    // ASSERT here skips the test body but still runs TearDown, which must cope with what was not
    // made.
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    // The process id keeps test processes running at once apart; remove_all clears what an earlier
    // process of the same id may have left.
    dir_ = fs::temp_directory_path() / ("littlehouse_changes_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pictures");
    for (Canvas& c : canvases_) {
      // The pixel format an X11 window of 24 bits gives the software renderer.
      c.surface = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_RGB888);
      ASSERT_NE(c.surface, nullptr);
      // Whatever no frame paints stays magenta.
      SDL_FillRect(c.surface, nullptr, SDL_MapRGB(c.surface->format, 255, 0, 255));
      // The renderer writes straight into the surface, so the surface has to outlive it.
      c.sdl = SDL_CreateSoftwareRenderer(c.surface);
      ASSERT_NE(c.sdl, nullptr) << SDL_GetError();
    }
  }
  void TearDown() override {
    engine_.reset();
    for (Canvas& c : canvases_) {
      // SDL_DestroyRenderer frees the textures made with it, so the scene renderer that uses them
      // goes first, then the SDL renderer, then the surface it draws into.
      c.scene.reset();
      if (c.sdl) SDL_DestroyRenderer(c.sdl);
      SDL_FreeSurface(c.surface);
    }
    fs::remove_all(dir_);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }

  const Sprite* AddPng(const std::string& name, int w, int h, bool translucent,
                       bool sprinkled = false) {
    const fs::path file = dir_ / (name + ".png");
    SDL_Surface* s = Pattern(w, h, translucent, sprinkled);
    EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    // The pointer is kept while more sprites are added, so the test relies on the catalog not
    // moving the ones it has.
    return &assets_.AddSprite({name, w, h, file, {}});
  }
  // An SVG with the build's pictures of it, so that at rest it is drawn at exactly its size.
  const Sprite* AddSvg(const std::string& name, int w, int h, bool sprinkled = false) {
    const fs::path file = dir_ / (name + ".svg");
    // The temporary stream closes at the end of this statement, so the SVG is on disk before its
    // pictures are written. A picture older than its SVG would not be used.
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w
                        << "\" height=\"" << h << "\"><rect width=\"" << w << "\" height=\"" << h
                        << "\" fill=\"#3070c0\"/></svg>";
    // The scale counts halves, to stay in whole numbers: a 240x160 sprite gets pictures of 120x80,
    // 240x160 and 480x320.
    for (const auto& [suffix, scale] : {std::pair{"@0.5x", 1}, std::pair{"", 2}, {"@2x", 4}}) {
      SDL_Surface* s = Pattern(w * scale / 2, h * scale / 2, false, sprinkled);
      const fs::path png = dir_ / "pictures" / (name + suffix + ".png");
      EXPECT_EQ(IMG_SavePNG(s, png.c_str()), 0) << IMG_GetError();
      SDL_FreeSurface(s);
    }
    return &assets_.AddSprite({name, w, h, file, {}});
  }

  // (x, y) is the centre, in scene units. Without a sprite the object gets no image, as for the
  // label, which is given text instead. It creates through engine_, so engine_ must be set before
  // a scene is opened.
  SceneObject& Show(SceneObject& parent, const std::string& name, const Sprite* sprite, float x,
                    float y, float w, float h) {
    SceneObject& o = engine_->CreateObject(name, parent);
    o.SetPosition({x, y, 0});
    o.size = {w, h};
    if (sprite) {
      o.image.emplace();
      o.image->sprite = sprite;
    }
    return o;
  }

  // Both canvases draw the scene as it is now.
  void DrawBoth() {
    // For a scene of 1920x1080 the width decides: 1280 / 1920 = 0.667 is less than 760 / 1080 =
    // 0.704. The scene is drawn 1280x720, with bars of 20 pixels above and below.
    const engine::Letterbox box = engine::Letterbox::Fit(
        engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
    for (Canvas& c : canvases_) {
      c.scene->Collect(*engine_, box);
      c.scene->Draw(box);
      // SDL queues drawing commands; without the flush the surface could be read before they are
      // carried out.
      SDL_RenderFlush(c.sdl);
    }
  }
  // The first pixel where the canvases differ, or "" when none does.
  std::string FirstDifference() const {
    const SDL_Surface* a = canvases_[0].surface;
    const SDL_Surface* b = canvases_[1].surface;
    for (int y = 0; y < kCanvasH; ++y) {
      // The pitch is in bytes and the pointer steps in pixels of four.
      const auto* ra = static_cast<const Uint32*>(a->pixels) + y * a->pitch / 4;
      const auto* rb = static_cast<const Uint32*>(b->pixels) + y * b->pitch / 4;
      // Equal rows, nearly all of them when the test passes, are dismissed in one comparison; the
      // pixels are searched only in a row that differs.
      if (std::memcmp(ra, rb, size_t(kCanvasW) * 4) == 0) continue;
      for (int x = 0; x < kCanvasW; ++x)
        if (ra[x] != rb[x]) {
          char at[96];
          // Masked to the 24 colour bits, as the top byte of RGB888 holds none.
          std::snprintf(at, sizeof at, "(%d, %d): %06x painting changes, %06x painting all", x, y,
                        unsigned(ra[x] & 0xffffff), unsigned(rb[x] & 0xffffff));
          return at;
        }
    }
    return "";
  }

  struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    // Empty until the test makes it, after the picture files are written and the scene is open.
    std::optional<engine::SceneRenderer> scene;
  };
  Canvas canvases_[2];  // [0] paints only what changed, [1] everything
  fs::path dir_;
  engine::AssetCatalog assets_;
  OneScene scenes_;
  engine::HeadlessRuntime runtime_;
  // Made from runtime_, assets_ and scenes_, which are declared before it and so are destroyed
  // after it.
  std::unique_ptr<engine::Engine> engine_;
};

// The moves build on each other: each starts from the scene and the canvas the one before left, so
// adding, dropping or reordering one changes what the later ones test. Anything wrongly left
// unpainted stays on the first canvas and shows up as a difference.
TEST_F(RendererChanges, EveryFrameMatchesAWholeFrame) {
  const Sprite* backdrop = AddSvg("backdrop", 1920, 1080);
  const Sprite* sheet = AddPng("sheet", 300, 200, true);  // always copied at another size
  const Sprite* ball = AddPng("ball", 90, 90, true);
  const Sprite* card = AddSvg("card", 240, 160);
  const Sprite* veil = AddPng("veil", 40, 30, false);
  const Sprite* confetti = AddSvg("confetti", 1920, 1080, true);
  // Mostly clear: where it changes is only where its ink goes.
  const Sprite* piece = AddPng("piece", 160, 120, false, true);
  // Filled in by the scene's builder. The objects belong to the open scene, so the pointers hold
  // only while it stays open.
  struct Things {
    SceneObject *sheet, *ball, *card, *label, *veil, *edge, *confetti, *piece;
    std::vector<SceneObject*> shower;  // many small pieces, more areas than are painted apart
  } t{};
  // Moves right by 0.4 of `by` and down by `by` plus 0, 1 or 2, so the pieces do not fall in step:
  // for 7.3 that is 2.92 across and 7.3, 8.3 or 9.3 down.
  const auto fall = [&](float by) {
    for (size_t i = 0; i < t.shower.size(); ++i) {
      const engine::Vec3 at = t.shower[i]->position();
      t.shower[i]->SetPosition({at.x + by * 0.4f, at.y + by + float(i % 3), 0});
    }
  };
  // Runs inside OpenScene. The order of creation is the drawing order: the sheet is child 1, after
  // the backdrop, and the move that puts it below the others again relies on that index.
  scenes_.build = [&](engine::Engine&, SceneObject& root) {
    Show(root, "backdrop", backdrop, 960, 540, 1920, 1080);
    t.sheet = &Show(root, "sheet", sheet, 700, 500, 600, 400);
    t.card = &Show(root, "card", card, 1300, 400, 240, 160);
    t.ball = &Show(root, "ball", ball, 500, 300, 90, 90);
    t.label = &Show(root, "label", nullptr, 1300, 800, 500, 120);
    t.label->text.emplace();
    t.label->text->text = "Hello";
    t.label->text->size = 60;
    t.veil = &Show(root, "veil", veil, 1000, 700, 400, 300);
    t.veil->SetActive(false);
    // Reaches to 1940 and 1100, 20 units over the right and bottom edges of the scene, where the
    // bars must stay unpainted.
    t.edge = &Show(root, "edge", ball, 1880, 1040, 120, 120);  // past the scene's corner
    // Larger than the scene by 90 units at each side and 60 above and below, so it still covers
    // the scene when it sways by 5.3.
    t.confetti = &Show(root, "confetti", confetti, 960, 540, 2100, 1200);
    t.confetti->SetActive(false);
    t.piece = &Show(root, "piece", piece, 400, 700, 160, 120);
    for (int i = 0; i < 90; ++i) {
      // The steps of 173 and 97 wrap round to scatter the pieces in a fixed way, the same in every
      // run: piece 1 is at (233, 177), piece 11 at (163, 247).
      SceneObject& p = Show(root, "speck", ball, float(60 + (i * 173) % 1800),
                            float(80 + (i * 97) % 900), 22, 18);
      p.SetActive(false);
      t.shower.push_back(&p);
    }
  };
  engine_ = std::make_unique<engine::Engine>(runtime_, assets_, scenes_);
  std::string error;
  ASSERT_TRUE(engine_->OpenScene("one", &error)) << error;
  for (Canvas& c : canvases_) {
    c.scene.emplace(c.sdl, dir_ / "pictures");
    c.scene->SetCanvas(c.surface);
  }
  // The one setting in which the two renderers differ.
  canvases_[0].scene->DrawChangesOnly(true);
  DrawBoth();
  // Stops here on a difference, as the moves below would only repeat it.
  ASSERT_EQ(FirstDifference(), "");
  EXPECT_TRUE(canvases_[0].scene->drewAll()) << "the first frame paints everything";

  // Each entry changes the scene once, before both canvases draw it. The empty ones draw another
  // frame of an unchanged scene.
  const struct Move {
    const char* what;
    std::function<void()> apply;
  } moves[] = {
      {"nothing", [&] {}},
      {"a picture moving over one drawn scaled",
       [&] {
         // The fractional place does not fall on whole canvas pixels. The ball leaves part of the
         // sheet uncovered and covers another, so a scaled picture has to be repainted in pieces
         // without a seam.
         t.ball->SetPosition({610.4f, 333.7f, 0});
       }},
      {"and moving on",
       [&] {
         t.ball->SetPosition({655.9f, 352.2f, 0});
       }},
      {"and back",
       [&] {
         t.ball->SetPosition({500, 300, 0});
       }},
      {"a picture fading",
       [&] {
         // Now translucent, the card needs the backdrop painted again under it, or its own opaque
         // pixels of the frame before would show through.
         t.card->image->tint = Color{255, 255, 255, 140};
       }},
      {"and coming back",
       [&] {
         t.card->image->tint = Color{255, 255, 255, 255};
       }},
      {"a tint",
       [&] {
         t.card->image->tint = Color{255, 180, 120, 255};
       }},
      {"a picture turning", [&] { t.card->rotation = engine::Quat::FromZDegrees(17); }},
      {"turning on", [&] { t.card->rotation = engine::Quat::FromZDegrees(-33.5f); }},
      {"and standing straight", [&] { t.card->rotation = {}; }},
      {"a picture turned by its motion",
       [&] {
         t.card->motion.emplace();
         t.card->motion->pose.rotation = 14;
       }},
      {"turning on and moving",
       [&] {
         // The pose lists offset, scale, rotation and opacity; the fifth value is 1 in every pose
         // here.
         t.card->motion->pose = {{7.3f, -4.6f}, 1, -9.5f, 1, 1};
       }},
      {"growing and fading as it turns",
       [&] {
         t.card->motion->pose = {{}, 1.13f, 23, 0.7f, 1};
       }},
      {"growing in straight and faded by its motion",
       [&] {
         // Shrunk to 132x88 from 271x181, it uncovers a wide border where the backdrop has to come
         // back.
         t.card->motion->pose = {{}, 0.55f, 0, 0.6f, 1};
       }},
      {"and on",
       [&] {
         t.card->motion->pose = {{-4.7f, 2.3f}, 0.87f, 0, 0.9f, 1};
       }},
      // Still drawn from the texture of the size before, clipped where the ball changes.
      {"a picture moving over a corner of it",
       [&] {
         // The card, offset and scaled by 0.87, has its upper left corner at about (1191, 333);
         // the ball spans 1146 to 1236 by 290 to 380 and so lies across it.
         t.ball->SetPosition({1190.6f, 335.2f, 0});
       }},
      {"and away",
       [&] {
         t.ball->SetPosition({500, 300, 0});
       }},
      {"one always scaled, turned by its motion",
       [&] {
         t.sheet->motion.emplace();
         t.sheet->motion->pose = {{}, 1, -6, 1, 1};
       }},
      {"and grown by it, not turned",
       [&] {
         t.sheet->motion->pose = {{}, 1.1f, 0, 0.8f, 1};
       }},
      {"and at rest again",
       [&] {
         t.card->motion.reset();
         t.sheet->motion.reset();
       }},
      {"a picture growing",
       [&] {
         // Changes the size itself, not the motion's scale. The empty move after it draws a second
         // frame at this size, as the first one does not yet count as at rest.
         t.card->size = {300, 200};
       }},
      {"at rest at its new size", [] {}},
      {"and shrinking back",
       [&] {
         t.card->size = {240, 160};
       }},
      {"at rest again", [] {}},
      {"a mostly clear picture moving",
       [&] {
         t.piece->SetPosition({430.6f, 690.2f, 0});
       }},
      {"and turned by its motion, over the ball",
       [&] {
         t.piece->motion.emplace();
         // The offset takes the piece from (430.6, 690.2) to (500.6, 310.2), nearly the centre of
         // the ball.
         t.piece->motion->pose = {{70, -380}, 1, 38, 1, 1};
       }},
      {"turning on, grown and faded",
       [&] {
         t.piece->motion->pose = {{65.2f, -371.7f}, 1.3f, -71, 0.6f, 1};
       }},
      {"and at rest", [&] { t.piece->motion.reset(); }},
      {"a plain veil appearing", [&] { t.veil->SetActive(true); }},
      {"and fading",
       [&] {
         t.veil->image->tint = Color{255, 255, 255, 90};
       }},
      {"and going", [&] { t.veil->SetActive(false); }},
      {"a picture going", [&] { t.ball->SetActive(false); }},
      {"and coming back", [&] { t.ball->SetActive(true); }},
      {"the scaled one moving under the others",
       [&] {
         t.sheet->SetPosition({760.3f, 520.6f, 0});
       }},
      {"words changing", [&] { t.label->text->text = "Hello again"; }},
      {"words in another colour",
       [&] {
         t.label->text->color = Color{200, 30, 30, 255};
       }},
      {"and turned", [&] { t.label->rotation = engine::Quat::FromZDegrees(8); }},
      {"a picture moving past the scene's edge",
       [&] {
         // Its left and top edges are now at 1870 and 1010, so a corner of 50x70 units is still
         // inside the scene.
         t.edge->SetPosition({1930, 1070, 0});
       }},
      {"and back in",
       [&] {
         t.edge->SetPosition({1700, 980, 0});
       }},
      {"drawn above the others", [&] { t.sheet->SetSiblingIndex(6); }},
      {"and below them again", [&] { t.sheet->SetSiblingIndex(1); }},
      {"a shower of small pictures, some over the one always scaled",
       [&] {
         for (SceneObject* p : t.shower) p->SetActive(true);
       }},
      {"falling", [&] { fall(7.3f); }},
      {"and on, turned by their motion",
       [&] {
         fall(5.6f);
         // Every second piece turns, so turned and straight ones are drawn in one frame. The
         // angles wrap at 90: piece 2 turns by 14, piece 14 by 8.
         for (size_t i = 0; i < t.shower.size(); i += 2) {
           t.shower[i]->motion.emplace();
           t.shower[i]->motion->pose = {{}, 1, float(i * 7 % 90), 1, 1};
         }
       }},
      {"and gone",
       [&] {
         for (SceneObject* p : t.shower) p->SetActive(false);
       }},
      {"a big, mostly clear layer appearing", [&] { t.confetti->SetActive(true); }},
      {"at rest", [] {}},
      {"and swaying",
       [&] {
         // The layer covers the whole scene, yet this move too must not count as drawing
         // everything: its ink lies in 3 of 32 cells, and only what the ink touches has changed.
         t.confetti->SetPosition({960, 545.3f, 0});
       }},
      {"a picture moving under it",
       [&] {
         t.ball->SetPosition({610.4f, 333.7f, 0});
       }},
      {"it fading",
       [&] {
         t.confetti->image->tint = Color{255, 255, 255, 120};
       }},
      {"and going", [&] { t.confetti->SetActive(false); }},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.apply();
    DrawBoth();
    // Does not stop at a difference, so one run shows every move that goes wrong, each named by
    // the trace.
    EXPECT_EQ(FirstDifference(), "");
    EXPECT_FALSE(canvases_[0].scene->drewAll()) << "a small change paints only itself";
  }
  // Past half the scene, it is all painted.
  t.sheet->size = {1800, 1000};
  // Around (760.3, 520.6) the sheet now reaches to x 1660 and from y 21 to 1021, about 80% of a
  // 1920x1080 scene.
  DrawBoth();
  EXPECT_EQ(FirstDifference(), "");
  EXPECT_TRUE(canvases_[0].scene->drewAll());
  // Nothing in the scene changes after this, so a whole frame can come only from the request.
  canvases_[0].scene->RedrawAll();
  DrawBoth();
  EXPECT_TRUE(canvases_[0].scene->drewAll());
}

// A big, mostly clear picture is copied part by part: every pixel with any ink lies in exactly one
// part (one in two would be blended twice), and a clear tile in none.
TEST(InkedParts, CoverEveryInkedPixelOnceAndNoClearTile) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, 0x00ffffff);  // clear, but not black
  // With tiles of 64 these try the edges: the square at (63, 63) touches four tiles, the one at
  // (250, 150) reaches into the last column, 44 wide, and the last row, 8 high, and the line at x
  // 70 crosses from one row of tiles into the next.
  const SDL_Rect ink[] = {{0, 0, 1, 1},       {63, 63, 2, 2},  {64, 10, 60, 5},
                          {250, 150, 50, 50}, {70, 70, 1, 60}, {299, 0, 1, 1}};
  // Alpha 1 of 255: the faintest ink still counts.
  for (const SDL_Rect& r : ink) SDL_FillRect(s, &r, 0x01000000);
  const std::vector<SDL_Rect> parts = engine::InkedParts(s);
  // An empty list means that the picture is copied whole, so it would be a wrong answer here.
  ASSERT_FALSE(parts.empty());
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const SDL_Point p{x, y};
      int in = 0;
      // SDL_PointInRect leaves out the right and bottom edges, so parts that merely touch do not
      // both count a pixel.
      for (const SDL_Rect& r : parts) in += SDL_PointInRect(&p, &r);
      // The top byte of ARGB8888 is alpha. Clear pixels may lie in a part next to ink, but in no
      // more than one.
      const bool inked = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24;
      if (inked)
        EXPECT_EQ(in, 1) << x << "," << y;
      else
        EXPECT_LE(in, 1) << x << "," << y;
    }
  // The tile from (128, 64) to (192, 128) holds no ink.
  const SDL_Rect clear{128, 64, 64, 64};
  for (const SDL_Rect& r : parts) EXPECT_FALSE(SDL_HasIntersection(&r, &clear));
  // Mostly inked, it is copied whole.
  SDL_FillRect(s, nullptr, 0xff000000);
  EXPECT_TRUE(engine::InkedParts(s).empty());
  SDL_FreeSurface(s);
}

}  // namespace
