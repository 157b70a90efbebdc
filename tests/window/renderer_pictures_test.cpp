// Pictures as the window draws them: an SVG sprite comes from the smallest of the build's
// pre-rendered PNGs at or above its drawn size when they are usable and from the SVG otherwise,
// the build's PNGs are the SVGs' own pixels, a new scene lets go of the textures that neither it
// nor the scene before drew, and its pictures can be decoded over several frames.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/sdl/decode_pool.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/png_rows.h"
#include "platform/sdl/renderer.h"
#include "rasterize/gradient_units.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Sprite;

constexpr int kCanvasW = 1920, kCanvasH = 1080;  // one window pixel per scene pixel

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

void ExpectColour(Rgb got, Rgb want) {
  EXPECT_NEAR(got.r, want.r, 2);
  EXPECT_NEAR(got.g, want.g, 2);
  EXPECT_NEAR(got.b, want.b, 2);
}

class Scenes : public engine::SceneSource {
 public:
  using Builder = std::function<void(engine::Engine&, engine::SceneObject&)>;
  void Add(const std::string& name, Builder b) { builders_[name] = std::move(b); }
  bool Has(std::string_view name) const override { return builders_.count(std::string(name)); }
  bool Build(std::string_view name, engine::Engine& e, engine::SceneObject& root,
             engine::SceneExtras&, std::string*) override {
    builders_.at(std::string(name))(e, root);
    return true;
  }

 private:
  std::map<std::string, Builder> builders_;
};

// A picture of one flat colour centred at (x, y) in the scene, drawn w x h.
engine::SceneObject& Show(engine::Engine& e, engine::SceneObject& root, const Sprite* sprite,
                          float x, float y, float w, float h) {
  engine::SceneObject& o = e.CreateObject(sprite->name, root);
  o.SetPosition({x, y, 0});
  o.size = {w, h};
  o.image.emplace();
  o.image->sprite = sprite;
  return o;
}

class RendererPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    dir_ = fs::temp_directory_path() /
           ("littlehouse_pictures_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sprites");
    fs::create_directories(dir_ / "pictures");
    canvas_ = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(canvas_, nullptr);
    sdl_ = SDL_CreateSoftwareRenderer(canvas_);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    engine_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(canvas_);
    fs::remove_all(dir_);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }

  // An SVG sprite of one colour; `picture`, if given, is its pre-rendered PNG in another colour
  // and possibly another size, so a drawn pixel tells which of the two was used.
  const Sprite* AddSvg(const std::string& name, int w, int h, Rgb svg) {
    const fs::path file = dir_ / "sprites" / (name + ".svg");
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w
                        << "\" height=\"" << h << "\"><rect width=\"" << w << "\" height=\"" << h
                        << "\" fill=\"rgb(" << svg.r << "," << svg.g << "," << svg.b
                        << ")\"/></svg>";
    return &assets_.AddSprite({name, w, h, file, {}});
  }
  fs::path AddPicture(const std::string& file, int w, int h, Rgb colour, Uint8 alpha = 255) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, Uint8(colour.r), Uint8(colour.g), Uint8(colour.b), alpha));
    const fs::path path = dir_ / "pictures" / file;
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return path;
  }
  // The build's three pictures of an SVG of design size w x h, in colours of their own.
  void AddPictures(const std::string& name, int w, int h, Rgb half, Rgb one, Rgb twice) {
    AddPicture(name + "@0.5x.png", w / 2, h / 2, half);
    AddPicture(name + ".png", w, h, one);
    AddPicture(name + "@2x.png", w * 2, h * 2, twice);
  }
  void AddPictures(const std::string& name, int w, int h, Rgb colour) {
    AddPictures(name, w, h, colour, colour, colour);
  }

  void Open(const std::string& scene) {
    if (!engine_) engine_ = std::make_unique<engine::Engine>(runtime_, assets_, scenes_);
    std::string error;
    ASSERT_TRUE(engine_->OpenScene(scene, &error)) << error;
  }
  void Draw(engine::SceneRenderer& r) {
    const engine::Letterbox box = engine::Letterbox::Fit(
        engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
    r.Collect(*engine_, box);
    r.Draw(box);
    SDL_RenderFlush(sdl_);
  }
  Rgb Pixel(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(canvas_->pixels) + y * canvas_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // A 300x300 picture (blue as an SVG; its design-size picture `one`, the doubled one `twice`),
  // alone at the scene's centre, drawn once at that size; to be drawn at others.
  engine::SceneObject* DrawnOnceAtItsSize(engine::SceneRenderer& r, Rgb one, Rgb twice) {
    const Sprite* tile = AddSvg("tile", 300, 300, kBlue);
    AddPictures("tile", 300, 300, one, one, twice);
    engine::SceneObject* shown = nullptr;
    scenes_.Add("grow", [&](engine::Engine& e, engine::SceneObject& root) {
      shown = &Show(e, root, tile, 960, 540, 300, 300);
    });
    Open("grow");
    Draw(r);
    return shown;
  }
  // That picture drawn a frame at each size: the textures made by then, and its colour at its
  // centre and just inside its right edge.
  struct Grown {
    float size;
    size_t textures;
    Rgb drawn;
  };
  void DrawGrowing(engine::SceneRenderer& r, engine::SceneObject& shown,
                   std::initializer_list<Grown> frames) {
    int i = 0;
    for (const Grown& f : frames) {
      SCOPED_TRACE(i++);
      shown.size = {f.size, f.size};
      Draw(r);
      EXPECT_EQ(r.spriteTextureCount(), f.textures);
      ExpectColour(Pixel(960, 540), f.drawn);
      ExpectColour(Pixel(960 + int(f.size) / 2 - 2, 540), f.drawn);
    }
  }
  // The colour drawn at the centre of a one-sprite scene.
  Rgb DrawnColour(const Sprite* sprite, float w, float h, const fs::path& pictures) {
    scenes_.Add("one", [&](engine::Engine& e, engine::SceneObject& root) {
      Show(e, root, sprite, 960, 540, w, h);
    });
    Open("one");
    engine::SceneRenderer r(sdl_, pictures);
    Draw(r);
    return Pixel(960, 540);
  }

  fs::path dir_;
  SDL_Surface* canvas_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  engine::AssetCatalog assets_;
  Scenes scenes_;
  engine::HeadlessRuntime runtime_;
  std::unique_ptr<engine::Engine> engine_;
};

// The smallest picture at or above the drawn size; past the largest, the largest, never the SVG.
TEST_F(RendererPictures, AnSvgIsDrawnFromTheSmallestPictureThatCoversItsDrawnSize) {
  const struct {
    float w, h;
    Rgb want;
  } cases[] = {{150, 75, kRed},   {200, 100, kRed},  {201, 100, kGreen}, {400, 200, kGreen},
               {400, 201, kBlue}, {800, 400, kBlue}, {1600, 800, kBlue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
    const std::string name = "box" + std::to_string(int(c.w)) + "_" + std::to_string(int(c.h));
    const Sprite* box = AddSvg(name, 400, 200, {255, 255, 255});
    AddPictures(name, 400, 200, kRed, kGreen, kBlue);
    ExpectColour(DrawnColour(box, c.w, c.h, dir_ / "pictures"), c.want);
  }
}

TEST_F(RendererPictures, WithoutPicturesTheSvgIsRasterized) {
  const Sprite* box = AddSvg("box", 400, 200, kBlue);
  ExpectColour(DrawnColour(box, 200, 100, {}), kBlue);
}

TEST_F(RendererPictures, AMissingPictureFallsBackToTheSvg) {
  const Sprite* box = AddSvg("box", 400, 200, kBlue);
  AddPictures("other", 400, 200, kRed);
  AddPicture("box.png", 400, 200, kRed);  // the other two sizes are missing
  ExpectColour(DrawnColour(box, 400, 200, dir_ / "pictures"), kBlue);
}

// An SVG edited after the build: its old pictures must not be shown.
TEST_F(RendererPictures, APictureOlderThanItsSvgIsNotUsed) {
  const Sprite* box = AddSvg("box", 400, 200, kBlue);
  AddPictures("box", 400, 200, kRed);
  const fs::path png = dir_ / "pictures" / "box@2x.png";
  fs::last_write_time(png, fs::last_write_time(box->file) - std::chrono::hours(1));
  ExpectColour(DrawnColour(box, 200, 100, dir_ / "pictures"), kBlue);
}

TEST_F(RendererPictures, APictureOfAnotherSizeIsNotUsed) {
  const Sprite* box = AddSvg("box", 400, 200, kBlue);
  AddPictures("box", 400, 200, kRed);
  AddPicture("box@0.5x.png", 150, 100, kRed);
  ExpectColour(DrawnColour(box, 200, 100, dir_ / "pictures"), kBlue);
}

// A picture file that cannot be decoded (not a PNG, or cut short) is named in the log, and the
// SVG is drawn instead.
TEST_F(RendererPictures, ABrokenPictureIsNamedAndItsSvgDrawn) {
  struct Log {
    static void Keep(void* lines, int, SDL_LogPriority, const char* message) {
      static_cast<std::string*>(lines)->append(message).append("\n");
    }
  };
  SDL_LogOutputFunction before = nullptr;
  void* beforeData = nullptr;
  SDL_LogGetOutputFunction(&before, &beforeData);
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut short" : "not a PNG");
    const std::string name = cut ? "cut" : "garbage";
    const Sprite* box = AddSvg(name, 400, 200, kBlue);
    AddPictures(name, 400, 200, kRed);
    const fs::path png = dir_ / "pictures" / (name + ".png");
    if (cut)
      fs::resize_file(png, fs::file_size(png) / 2);
    else
      std::ofstream(png, std::ios::binary) << "not a picture at all";
    std::string log;
    SDL_LogSetOutputFunction(&Log::Keep, &log);
    const Rgb drawn = DrawnColour(box, 400, 200, dir_ / "pictures");
    SDL_LogSetOutputFunction(before, beforeData);
    ExpectColour(drawn, kBlue);
    EXPECT_NE(log.find(png.string()), std::string::npos) << log;
  }
}

// A small picture of one colour (a veil) is drawn as a filled rectangle, tinted as a texture is.
TEST_F(RendererPictures, APlainColourPictureIsDrawnInItsTint) {
  const fs::path veil = AddPicture("veil.png", 4, 4, {255, 255, 255});
  const Sprite* sprite = &assets_.AddSprite({"veil", 4, 4, veil, {}});
  scenes_.Add("veiled", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, sprite, 960, 540, 1920, 1080).image->tint = Color{0, 0, 255, 255};
    Show(e, root, sprite, 960, 540, 400, 400).image->tint = Color{255, 0, 0, 128};
  });
  Open("veiled");
  engine::SceneRenderer r(sdl_, {});
  Draw(r);
  ExpectColour(Pixel(10, 10), kBlue);
  ExpectColour(Pixel(960, 540), {128, 0, 127});
}

// A frame leaves nothing of the one before: where the first picture paints the whole scene
// opaquely the ground under it may be skipped, but not under a translucent one, one that falls a
// pixel short, or one that fades.
TEST_F(RendererPictures, EveryFramePaintsEveryPixel) {
  struct Case {
    const char* name;
    Uint8 alpha, tintAlpha;
    float x, w;
  };
  for (const Case& c :
       {Case{"opaque", 255, 255, 960, 1920}, Case{"translucent", 128, 255, 960, 1920},
        Case{"short", 255, 255, 960.5f, 1919.4f}, Case{"fading", 255, 128, 960, 1920}}) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("bg_") + c.name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, 64, 36, c.alpha == 255 ? 24 : 32,
        c.alpha == 255 ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
    // Not one plain colour, so that it is drawn as a picture.
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, c.alpha));
    const SDL_Rect corner{0, 0, 8, 8};
    SDL_FillRect(s, &corner, SDL_MapRGBA(s->format, 0, 255, 0, c.alpha));
    const fs::path file = dir_ / "pictures" / (name + ".png");
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    const Sprite* bg = &assets_.AddSprite({name, 64, 36, file, {}});
    scenes_.Add(name, [&](engine::Engine& e, engine::SceneObject& root) {
      Show(e, root, bg, c.x, 540, c.w, 1080).image->tint = Color{255, 255, 255, c.tintAlpha};
    });
    Open(name);
    engine::SceneRenderer r(sdl_, {});
    for (int frame = 0; frame < 2; ++frame) {
      SDL_FillRect(canvas_, nullptr, SDL_MapRGBA(canvas_->format, 255, 0, 255, 255));
      Draw(r);
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1919, 1079}, std::pair{960, 540}}) {
        const Rgb p = Pixel(x, y);
        EXPECT_FALSE(p.r > 200 && p.g < 50 && p.b > 200) << x << "," << y;
      }
    }
  }
}

// With the software renderer a picture at rest gets a texture of its drawn size; pictures coming
// to rest at a new size together get theirs one a frame at most, decoded on the threads and drawn
// from the old ones meanwhile (the loop waits for them: a hang ends at the timeout).
TEST_F(RendererPictures, PicturesComingToRestAtANewSizeAreRefitOneAFrame) {
  std::vector<const Sprite*> sprites;
  for (int i = 0; i < 3; ++i) {
    sprites.push_back(AddSvg("s" + std::to_string(i), 300, 300, kBlue));
    AddPictures("s" + std::to_string(i), 300, 300, kRed);
  }
  std::vector<engine::SceneObject*> shown;
  scenes_.Add("three", [&](engine::Engine& e, engine::SceneObject& root) {
    for (int i = 0; i < 3; ++i)
      shown.push_back(&Show(e, root, sprites[i], 400 + 500 * float(i), 540, 300, 300));
  });
  Open("three");
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), 3u);
  for (engine::SceneObject* o : shown) o->size = {250, 250};
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), 3u);  // the first frame at the new size is not yet at rest
  for (size_t frame = 1, before = 3; before < 6; ++frame) {
    SCOPED_TRACE(frame);
    Draw(r);
    const size_t now = r.spriteTextureCount();
    EXPECT_LE(now, before + 1);
    for (int i = 0; i < 3; ++i) ExpectColour(Pixel(400 + 500 * i, 540), kRed);
    ASSERT_GE(now, before);
    before = now;
  }
}

// One picture shown at several sizes at once (a hunt's find in its place and in its slot) rests
// at each: a texture of each size, made once, not one a size step off rescaled every frame.
TEST_F(RendererPictures, APictureShownAtTwoSizesAtOnceRestsAtEach) {
  const Sprite* sprite = AddSvg("s", 300, 300, kBlue);
  AddPictures("s", 300, 300, kRed);
  scenes_.Add("twice", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, sprite, 400, 540, 250, 250);
    Show(e, root, sprite, 1200, 540, 130, 130);
  });
  Open("twice");
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  Draw(r);  // the second size decodes aside, drawn from the first meanwhile
  for (int frame = 1; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    r.RedrawAll();
    Draw(r);
    EXPECT_EQ(r.spriteTextureCount(), 2u);
    ExpectColour(Pixel(400, 540), kRed);
    ExpectColour(Pixel(1200, 540), kRed);
  }
}

// Many new pictures in one frame, each where its object is.
TEST_F(RendererPictures, EveryPictureOfANewSceneIsDrawnInItsPlace) {
  std::vector<const Sprite*> sprites;
  for (int i = 0; i < 12; ++i) {
    const Rgb colour = i % 3 == 0 ? kRed : i % 3 == 1 ? kGreen : kBlue;
    sprites.push_back(AddSvg("s" + std::to_string(i), 300, 300, kBlue));
    AddPictures("s" + std::to_string(i), 300, 300, colour);
  }
  scenes_.Add("grid", [&](engine::Engine& e, engine::SceneObject& root) {
    for (int i = 0; i < 12; ++i)
      Show(e, root, sprites[i], 160 + 320 * float(i % 6), 270 + 540 * float(i / 6), 200, 200);
  });
  Open("grid");
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  Draw(r);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    ExpectColour(Pixel(160 + 320 * (i % 6), 270 + 540 * (i / 6)), i % 3 == 0   ? kRed
                                                                  : i % 3 == 1 ? kGreen
                                                                               : kBlue);
  }
}

// A big picture asked for ahead (before the window opened) at the size the window then draws it
// is drawn from that decoding; asked for at another size (the window came out another size), it
// is decoded again for the size drawn. Each decoding ahead is waited for and its file then
// painted another colour, so the colour drawn tells which decoding was used.
TEST_F(RendererPictures, APictureAskedAheadIsDrawnFromThatDecodingOnlyAtTheSizeItWasAskedFor) {
  const struct {
    int aheadW, aheadH;
    Rgb want;
  } cases[] = {{kCanvasW, kCanvasH, kRed}, {1280, 720, kGreen}, {3840, 2160, kGreen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.aheadW) + "x" + std::to_string(c.aheadH));
    const std::string name = "title" + std::to_string(c.aheadW);
    const Sprite* title = AddSvg(name, 1200, 600, kBlue);
    AddPictures(name, 1200, 600, kRed);
    scenes_.Add(name, [&](engine::Engine& e, engine::SceneObject& root) {
      Show(e, root, title, 960, 540, 1200, 600);
    });
    Open(name);
    engine::DecodePool pool(2);
    std::vector<std::unique_ptr<engine::PictureLoad>> ahead = engine::SceneRenderer::AskAhead(
        *engine_,
        engine::Letterbox::Fit(engine_->sceneWidth(), engine_->sceneHeight(), float(c.aheadW),
                               float(c.aheadH)),
        dir_ / "pictures", pool);
    ASSERT_EQ(ahead.size(), 1u);
    EXPECT_TRUE(ahead[0]->Step(~Uint64{0}));
    AddPictures(name, 1200, 600, kGreen);
    engine::SceneRenderer r(sdl_, dir_ / "pictures", &pool);
    r.Adopt(std::move(ahead));
    Draw(r);
    ExpectColour(Pixel(960, 540), c.want);
    ExpectColour(Pixel(960 + 600 - 1, 540 + 300 - 1), c.want);  // drawn 1200x600 all the same
    EXPECT_EQ(r.spriteTextureCount(), 1u);
  }
}

// A picture standing turned (by the scene, not by motion) is turned as it decodes and then only
// blended: the very pixels of SDL's own turned copy with its filter, opaque or with alpha, at whole
// and fractional places, tinted or not, blended by the game onto a canvas of the window's format or
// by SDL. Near the canvas's corner SDL turns it as ever. The reference canvas is the same scene
// without the picture, then SDL's turned copy of the picture.
TEST_F(RendererPictures, APictureStandingTurnedPaintsTheSamePixelsAsSdlsTurnedCopy) {
  constexpr int kW = 200, kH = 120;
  // Colour across, alpha in bands from clear to opaque, so that every blend step shows; opaque
  // pictures are written without alpha, as the build writes them.
  const auto picture = [](int w, int h, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, w, h, opaque ? 24 : 32, opaque ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Uint32 p = SDL_MapRGBA(s->format, Uint8(x * 255 / w), Uint8(y * 255 / h), 140,
                                     Uint8(std::min(255, (x + 2 * y) % 160 * 2)));
        std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    &p, s->format->BytesPerPixel);
      }
    return s;
  };
  const struct {
    float x, y, degrees;
    Color tint;
    bool opaque, gameBlends;
  } cases[] = {{960, 540, 12, {}, true, true},
               {700.3f, 400.7f, -33.5f, {}, false, true},
               {1201.6f, 611.2f, 97, {200, 180, 90, 160}, false, true},
               {700.3f, 400.7f, 12, {200, 180, 90, 160}, true, false},
               {kW / 2 + 1.5f, kH / 2 + 3.2f, 12, {}, true, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.degrees) +
                 (c.opaque ? " opaque" : " with alpha") +
                 (c.gameBlends ? ", blended by the game" : ", by SDL"));
    const std::string name = "card" + std::to_string(n++);
    const Sprite* card = AddSvg(name, kW, kH, kBlue);
    for (const auto& [file, scale] :
         {std::pair{name + "@0.5x.png", 1}, {name + ".png", 2}, {name + "@2x.png", 4}}) {
      SDL_Surface* s = picture(kW * scale / 2, kH * scale / 2, c.opaque);
      ASSERT_EQ(IMG_SavePNG(s, (dir_ / "pictures" / file).c_str()), 0) << IMG_GetError();
      SDL_FreeSurface(s);
    }
    engine::SceneObject* shown = nullptr;
    scenes_.Add(name, [&](engine::Engine& e, engine::SceneObject& root) {
      shown = &Show(e, root, card, c.x, c.y, kW, kH);
      shown->rotation = engine::Quat::FromZDegrees(c.degrees);
      shown->image->tint = c.tint;
    });
    Open(name);
    const engine::Letterbox box = engine::Letterbox::Fit(
        engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
    SDL_Surface* canvas[2];
    SDL_Renderer* sdl[2];
    for (int i = 0; i < 2; ++i) {
      canvas[i] = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_RGB888);
      sdl[i] = SDL_CreateSoftwareRenderer(canvas[i]);
      ASSERT_NE(sdl[i], nullptr) << SDL_GetError();
      engine::SceneRenderer r(sdl[i], dir_ / "pictures");
      if (c.gameBlends) r.SetCanvas(canvas[i]);
      shown->SetActive(i == 0);
      r.Collect(*engine_, box);
      r.Draw(box);
      SDL_RenderFlush(sdl[i]);
      if (i == 0) {
        EXPECT_EQ(r.turnedPictureCount(), 1u);
      }
    }
    // SDL's turned copy of the picture the renderer draws it from (its own pixels, at its size).
    SDL_Surface* pixels = picture(kW, kH, c.opaque);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl[1], pixels);
    ASSERT_NE(tex, nullptr) << SDL_GetError();
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(tex, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetTextureAlphaMod(tex, c.tint.a);
    const SDL_FRect dst{c.x - kW / 2.0f, c.y - kH / 2.0f, float(kW), float(kH)};
    SDL_RenderCopyExF(sdl[1], tex, nullptr, &dst, -c.degrees, nullptr, SDL_FLIP_NONE);
    SDL_RenderFlush(sdl[1]);
    int differ = 0;
    for (int y = 0; y < kCanvasH; ++y) {
      const auto* a = static_cast<const Uint32*>(canvas[0]->pixels) + y * canvas[0]->pitch / 4;
      const auto* b = static_cast<const Uint32*>(canvas[1]->pixels) + y * canvas[1]->pitch / 4;
      for (int x = 0; x < kCanvasW; ++x) differ += (a[x] & 0xffffff) != (b[x] & 0xffffff);
    }
    // The turned copy painted something: the middle of the picture is inked.
    const auto* mid =
        static_cast<const Uint32*>(canvas[1]->pixels) + int(c.y) * canvas[1]->pitch / 4 + int(c.x);
    const auto* ground = static_cast<const Uint32*>(canvas[1]->pixels) + kCanvasW - 1;
    EXPECT_EQ(differ, 0);
    EXPECT_NE(*mid & 0xffffff, *ground & 0xffffff);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pixels);
    for (int i = 0; i < 2; ++i) {
      SDL_DestroyRenderer(sdl[i]);
      SDL_FreeSurface(canvas[i]);
    }
  }
}

// The scene before stays (a room's way back to the hub), a scene left two scenes ago keeps no
// textures, even when nothing is drawn afterwards (an idle game draws no frames); emoji glyphs,
// small and shared by every room, stay.
TEST_F(RendererPictures, ANewSceneFreesTheTexturesNeitherItNorTheSceneBeforeDraws) {
  const Sprite* a = AddSvg("a", 400, 200, kBlue);
  const Sprite* b = AddSvg("b", 400, 200, kGreen);
  const Sprite* c = AddSvg("c", 400, 200, kRed);
  const Sprite* star = &assets_.AddSprite({"star", 160, 160, {}, "\u2B50"});
  scenes_.Add("first", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, a, 400, 400, 200, 100);
    Show(e, root, b, 1400, 400, 200, 100);
    Show(e, root, star, 960, 800, 160, 160);
  });
  scenes_.Add("second", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, b, 960, 540, 200, 100);
  });
  scenes_.Add("third", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, c, 960, 540, 200, 100);
  });
  engine::SceneRenderer r(sdl_, {});
  Open("first");
  Draw(r);
  const size_t glyphs = r.spriteTextureCount() - 2;  // none without the emoji font
  Open("second");
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), 2 + glyphs);
  ExpectColour(Pixel(960, 540), kGreen);
  Open("third");
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), 2 + glyphs);  // b and c
  ExpectColour(Pixel(960, 540), kRed);
}

// Textures left by the scene before last are freed a little at a time: what the first frame
// did not free goes in the frames and spare time after it (Preload, as an idle window calls it),
// with no frame drawn. With no time to spare each call frees one.
TEST_F(RendererPictures, WhatTheSceneBeforeLastLeftIsFreedALittleAtATime) {
  constexpr int kMany = 12;
  std::vector<const Sprite*> many;
  for (int i = 0; i < kMany; ++i) many.push_back(AddSvg("m" + std::to_string(i), 60, 60, kBlue));
  const Sprite* b = AddSvg("b", 400, 200, kGreen);
  const Sprite* c = AddSvg("c", 400, 200, kRed);
  scenes_.Add("many", [&](engine::Engine& e, engine::SceneObject& root) {
    for (int i = 0; i < kMany; ++i) Show(e, root, many[i], 60 + 140 * float(i), 100, 60, 60);
    Show(e, root, b, 960, 540, 200, 100);
  });
  scenes_.Add("second", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, b, 960, 540, 200, 100);
  });
  scenes_.Add("third", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, c, 960, 540, 200, 100);
    Show(e, root, b, 960, 800, 200, 100);
  });
  engine::SceneRenderer r(sdl_, {});
  r.SetFreeingBudget(0);
  Open("many");
  Draw(r);
  ASSERT_EQ(r.spriteTextureCount(), size_t{kMany} + 1);
  Open("second");
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), size_t{kMany} + 1);  // the scene before stays
  Open("third");
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), size_t{kMany} + 1);  // one of the many gone, c made
  ExpectColour(Pixel(960, 540), kRed);
  const engine::Letterbox box = engine::Letterbox::Fit(
      engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
  for (int left = kMany - 1; left > 0; --left) {
    EXPECT_TRUE(r.Preload(*engine_, box));
    EXPECT_EQ(r.spriteTextureCount(), size_t(left) + 1);
  }
  EXPECT_FALSE(r.Preload(*engine_, box));  // nothing left to free, nothing to preload
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), 2u);  // b, drawn in every scene, and c
}

// With a decode budget, a new scene's first frame gives the frame back until its pictures are
// decoded, and then draws them all. Each picture file is a pipe that holds its decoder until the
// test writes the picture into it, so the frames before cannot have them.
TEST_F(RendererPictures, WithADecodeBudgetANewSceneIsDecodedOverSeveralFrames) {
  std::vector<const Sprite*> sprites;
  std::vector<std::string> bytes;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "s" + std::to_string(i);
    sprites.push_back(AddSvg(name, 300, 300, kBlue));
    AddPictures(name, 300, 300, kRed);
    const fs::path png = dir_ / "pictures" / (name + ".png");
    std::ifstream in(png, std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(png);
    ASSERT_EQ(mkfifo(png.c_str(), 0600), 0);
  }
  scenes_.Add("four", [&](engine::Engine& e, engine::SceneObject& root) {
    for (int i = 0; i < 4; ++i) Show(e, root, sprites[i], 240 + 480 * float(i), 540, 300, 300);
  });
  Open("four");
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  r.SetDecodeBudget(0.001);
  const engine::Letterbox box = engine::Letterbox::Fit(
      engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
  for (int frame = 0; frame < 3; ++frame) {
    r.Collect(*engine_, box);
    EXPECT_FALSE(r.Draw(box));
  }
  // Written in the order asked for, which is the order the decoders open them in.
  std::thread writer([&] {
    for (int i = 0; i < 4; ++i)
      std::ofstream(dir_ / "pictures" / ("s" + std::to_string(i) + ".png"), std::ios::binary)
          << bytes[size_t(i)];
  });
  bool drawn = false;
  while (!drawn) {  // the decoders run on: a hang ends at the timeout
    r.Collect(*engine_, box);
    drawn = r.Draw(box);
  }
  writer.join();
  SDL_RenderFlush(sdl_);
  for (int i = 0; i < 4; ++i) ExpectColour(Pixel(240 + 480 * i, 540), kRed);
}

// A hidden image marked `preload` is decoded before it shows, from its SVG one a call, from the
// build's pictures on the decoding threads (asked for, then taken on a later call: the loop
// waits for them, a hang ending at the timeout); showing it then decodes nothing.
TEST_F(RendererPictures, AHiddenPreloadedPictureIsDecodedBeforeItShows) {
  for (const bool pictures : {false, true}) {
    SCOPED_TRACE(pictures ? "from pictures" : "from the SVG");
    const std::string tag = pictures ? "_p" : "";
    const Sprite* seen = AddSvg("seen" + tag, 300, 300, kBlue);
    const Sprite* clap = AddSvg("clap" + tag, 300, 300, kGreen);
    const Sprite* other = AddSvg("other" + tag, 300, 300, kRed);
    if (pictures)
      for (const char* name : {"seen", "clap", "other"}) AddPictures(name + tag, 300, 300, kRed);
    scenes_.Add("hidden" + tag, [&](engine::Engine& e, engine::SceneObject& root) {
      Show(e, root, seen, 300, 540, 300, 300);
      Show(e, root, clap, 960, 540, 300, 300).image->preload = true;
      Show(e, root, other, 1500, 540, 300, 300);
      root.children()[1]->SetActive(false);
      root.children()[2]->SetActive(false);
    });
    Open("hidden" + tag);
    engine::SceneRenderer r(sdl_, pictures ? dir_ / "pictures" : fs::path());
    Draw(r);
    const engine::Letterbox box = engine::Letterbox::Fit(
        engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
    EXPECT_EQ(r.spriteTextureCount(), 1u);
    EXPECT_TRUE(r.Preload(*engine_, box));
    if (pictures)
      while (r.Preload(*engine_, box)) {
      }
    else
      EXPECT_FALSE(r.Preload(*engine_, box));
    EXPECT_EQ(r.spriteTextureCount(), 2u);
    engine_->root().children()[1]->SetActive(true);
    Draw(r);
    EXPECT_EQ(r.spriteTextureCount(), 2u);
    ExpectColour(Pixel(960, 540), pictures ? kRed : kGreen);
  }
}

// Decoded ahead at a size between the steps of the ones made while a picture changes size (the
// clap's confetti at 1280x720), and shown moving (its sway): the preloaded texture is the one
// drawn, no other decoded in the frame that shows it or the ones after.
TEST_F(RendererPictures, APreloadedPictureShownMovingAtASizeBetweenStepsDecodesNothing) {
  const Sprite* seen = AddSvg("seen", 300, 300, kBlue);
  const Sprite* clap = AddSvg("clap", 300, 300, kGreen);
  for (const char* name : {"seen", "clap"}) AddPictures(name, 300, 300, kRed);
  engine::SceneObject* confetti = nullptr;
  scenes_.Add("between", [&](engine::Engine& e, engine::SceneObject& root) {
    Show(e, root, seen, 300, 540, 300, 300);
    confetti = &Show(e, root, clap, 960, 540, 250, 250);
    confetti->image->preload = true;
    confetti->SetActive(false);
  });
  Open("between");
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  Draw(r);
  const engine::Letterbox box = engine::Letterbox::Fit(
      engine_->sceneWidth(), engine_->sceneHeight(), float(kCanvasW), float(kCanvasH));
  while (r.Preload(*engine_, box)) {
  }
  ASSERT_EQ(r.spriteTextureCount(), 2u);
  confetti->SetActive(true);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    confetti->SetPosition({960, 540 + 4 * float(frame), 0});
    Draw(r);
    EXPECT_EQ(r.spriteTextureCount(), 2u);
    ExpectColour(Pixel(960, 540), kRed);
  }
}

// A picture growing in: a frame that draws it at a size step it has no texture for draws it from
// the nearest one it has while that step decodes aside, and the next frame at that step takes it;
// where it comes to rest it is refit.
TEST_F(RendererPictures, APictureGrowingDecodesNothingInTheFrameThatFirstDrawsASizeStep) {
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  engine::SceneObject* shown = DrawnOnceAtItsSize(r, kRed, kRed);
  ASSERT_EQ(r.spriteTextureCount(), 1u);
  // 310 and 320 lie in the size step above 300; 340 as well, and there it rests.
  DrawGrowing(r, *shown,
              {{310, 1, kRed},
               {320, 2, kRed},
               {340, 2, kRed},
               {340, 2, kRed},
               {340, 3, kRed},
               {340, 3, kRed}});
}

// Pictures shown anew together outside a scene's opening, more than decode at once: each is
// drawn in the frame that first shows it.
TEST_F(RendererPictures, ManyPicturesShownAnewAreAllDrawnInTheirFirstFrame) {
  constexpr int kShown = 40;
  std::vector<engine::SceneObject*> shown;
  for (int i = 0; i < kShown; ++i) {
    AddSvg("dot" + std::to_string(i), 40, 40, kBlue);
    AddPictures("dot" + std::to_string(i), 40, 40, kGreen);
  }
  scenes_.Add("many", [&](engine::Engine& e, engine::SceneObject& root) {
    for (int i = 0; i < kShown; ++i) {
      const Sprite* dot = assets_.FindSprite("dot" + std::to_string(i));
      shown.push_back(
          &Show(e, root, dot, 100 + 80 * float(i % 20), 300 + 200 * float(i / 20), 40, 40));
      shown.back()->SetActive(false);
    }
  });
  Open("many");
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  Draw(r);
  ASSERT_EQ(r.spriteTextureCount(), 0u);
  for (engine::SceneObject* o : shown) o->SetActive(true);
  Draw(r);
  EXPECT_EQ(r.spriteTextureCount(), size_t{kShown});
  for (int i = 0; i < kShown; ++i) {
    SCOPED_TRACE(i);
    ExpectColour(Pixel(100 + 80 * (i % 20), 300 + 200 * (i / 20)), kGreen);
  }
}

// Growing by a size step every frame, each frame draws from the step asked for in the frame
// before (waited for, made now), not from the texture it first had, while its own step decodes.
TEST_F(RendererPictures, APictureGrowingEveryFrameDrawsAFrameBehindItsSize) {
  engine::SceneRenderer r(sdl_, dir_ / "pictures");
  // Drawn at 300 from the design-size picture, above it from the doubled one.
  engine::SceneObject* shown = DrawnOnceAtItsSize(r, kGreen, kRed);
  ASSERT_EQ(r.spriteTextureCount(), 1u);
  // Each size lies a step above the one before.
  DrawGrowing(r, *shown, {{360, 1, kGreen}, {430, 2, kRed}, {520, 3, kRed}});
}

#ifdef LITTLEHOUSE_PICTURES_DIR
// Rows of two RGBA32 pictures of the same size that differ.
int DifferentRows(const SDL_Surface* a, const SDL_Surface* b) {
  int n = 0;
  for (int y = 0; y < a->h; ++y)
    n += std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                     static_cast<const Uint8*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0;
  return n;
}

// What the build made: every SVG sprite's pictures at half, once and twice the SVG's size, the
// design size with the pixels of the SVG as the rasterizer reads it (gradients mended).
TEST(BuiltPictures, EverySvgSpriteHasItsPicturesWithItsPixels) {
  const fs::path sprites = fs::path(LITTLEHOUSE_ASSETS_DIR) / "sprites";
  const fs::path pictures = LITTLEHOUSE_PICTURES_DIR;
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(sprites)) {
    if (entry.path().extension() != ".svg") continue;
    const fs::path svg = entry.path();
    SCOPED_TRACE(svg.filename().string());
    std::ifstream in(svg, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mended = rasterize::GradientFractionsAsPercent(text);
    SDL_RWops* rw = SDL_RWFromConstMem(mended.data(), int(mended.size()));
    SDL_Surface* fromSvg = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(fromSvg, nullptr) << IMG_GetError();
    const int w = fromSvg->w, h = fromSvg->h;
    for (const auto& [suffix, factor] : {std::pair{"@0.5x", 0.5f}, {"@2x", 2.0f}}) {
      SDL_Surface* other = IMG_Load((pictures / (svg.stem().string() + suffix + ".png")).c_str());
      ASSERT_NE(other, nullptr) << suffix << ": " << IMG_GetError();
      EXPECT_EQ(other->w, std::max(1, int(float(w) * factor + 0.5f))) << suffix;
      EXPECT_EQ(other->h, std::max(1, int(float(h) * factor + 0.5f))) << suffix;
      SDL_FreeSurface(other);
    }
    SDL_Surface* fromPng = IMG_Load((pictures / (svg.stem().string() + ".png")).c_str());
    ASSERT_NE(fromPng, nullptr) << IMG_GetError();
    SDL_Surface* a = SDL_ConvertSurfaceFormat(fromSvg, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(fromPng, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(fromSvg);
    SDL_FreeSurface(fromPng);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    EXPECT_EQ(DifferentRows(a, b), 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The window's own decoder, a few rows a call, gives SDL_image's pixels for every kind of PNG the
// build writes (RGB, palette, RGBA).
TEST(BuiltPictures, DecodedAFewRowsAtATimeTheyAreSdlImagesPixels) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(LITTLEHOUSE_PICTURES_DIR)) {
    const fs::path png = entry.path();
    if (png.extension() != ".png" || png.stem().string().find('@') != std::string::npos) continue;
    SCOPED_TRACE(png.filename().string());
    engine::PngRows rows(png.string());
    int calls = 1;
    while (!rows.Step(0)) ++calls;
    SDL_Surface* decoded = rows.Take();
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(decoded, nullptr);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A picture without alpha in its format is one SDL_image finds opaque.
    const bool opaque = !SDL_ISPIXELFORMAT_ALPHA(decoded->format->format);
    SDL_Surface* a = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* b = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    EXPECT_GE(calls, a->h / 16);
    EXPECT_EQ(DifferentRows(a, b), 0);
    for (int y = 0; opaque && y < b->h; ++y)
      for (int x = 0; x < b->w; ++x)
        ASSERT_EQ(static_cast<const Uint8*>(b->pixels)[y * b->pitch + 4 * x + 3], 255);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}
#endif

}  // namespace
