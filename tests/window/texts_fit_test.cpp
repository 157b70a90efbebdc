// Every text of every scene, in every language, fits its box as the window draws it: wrapped to
// the box's width, its lines stay within the box's height, at the window sizes a tablet or a
// desktop shows (German and Portuguese run long).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/engine.h"
#include "platform/game_data.h"
#include "platform/headless/headless.h"
#include "platform/sdl/text_lines.h"

namespace {

// Window pixels per scene pixel: a 1920-wide window, a 1280x720 or 1280x800 one, a 1024x768
// tablet and a small 800-wide window.
constexpr float kScales[] = {1.0f, 1280.0f / 1920, 1024.0f / 1920, 800.0f / 1920};

struct Placed {
  std::string path, words;
  engine::Rect box;
  int size;
};

std::vector<Placed> TextsOf(engine::GameData& data, const std::string& scene) {
  engine::HeadlessRuntime runtime;
  engine::Engine engine(runtime, data.assets, *data.scenes);
  std::string error;
  EXPECT_TRUE(engine.OpenScene(scene, &error)) << error;
  std::vector<Placed> placed;
  auto visit = [&](auto& self, const engine::SceneObject& o) -> void {
    if (o.text && !o.text->text.empty())
      placed.push_back({o.Path(), o.text->text, o.WorldRect(), o.text->size});
    for (const auto& c : o.children()) self(self, *c);
  };
  visit(visit, engine.root());
  return placed;
}

class TextsFit : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_P(TextsFit, EveryTextStaysInItsBox) {
  engine::GameData data;
  data.assetsDir = LITTLEHOUSE_ASSETS_DIR;
  data.soundsDir = LITTLEHOUSE_SOUNDS_DIR;
  data.language = GetParam();
  game::RegisterScripts(data.registry);
  std::string error;
  ASSERT_TRUE(data.Load(&error)) << error;
  size_t measured = 0;
  for (const std::string& scene : data.scenes->sceneNames()) {
    for (const Placed& t : TextsOf(data, scene)) {
      for (const float scale : kScales) {
        // As the window sizes it: the font in whole pixels, the wrap at the box's drawn width.
        const int pixelSize = std::max(1, static_cast<int>(std::lround(float(t.size) * scale)));
        const int wrap = static_cast<int>(t.box.w * scale);
        TTF_Font* font = engine::OpenTextFont(pixelSize);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        SDL_Surface* lines = engine::RenderTextLines(font, t.words, wrap);
        TTF_CloseFont(font);
        ASSERT_NE(lines, nullptr) << TTF_GetError();
        EXPECT_LE(lines->w, wrap) << scene << ": " << t.path << " at x" << scale;
        EXPECT_LE(float(lines->h), std::ceil(t.box.h * scale))
            << scene << ": " << t.path << " at x" << scale << ": \"" << t.words << "\"";
        SDL_FreeSurface(lines);
        ++measured;
      }
    }
  }
  EXPECT_GT(measured, 0u) << "no text in any scene";
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, TextsFit,
                         ::testing::ValuesIn(engine::Texts::Languages(
                             std::filesystem::path(LITTLEHOUSE_ASSETS_DIR) / "text")),
                         [](const auto& info) { return info.param; });

}  // namespace
