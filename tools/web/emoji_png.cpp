// Renders every emoji sprite of the game to a PNG, as the desktop renderer draws it (same font,
// same point size), for the browser build, which cannot draw colour emoji through FreeType.
//   emoji_png SPRITES_DIR OUT_DIR     writes OUT_DIR/<sprite name>.png
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/assets.h"

namespace {
// The same as the renderer's (src/platform/sdl/renderer.cpp).
constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int kEmojiPointSize = 109;
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: emoji_png SPRITES_DIR OUT_DIR\n", stderr);
    return 2;
  }
  engine::AssetCatalog catalog;
  std::string error;
  // No sounds are needed, and the pictures' folder holds none: it stands for the folder of clips,
  // so nothing is made (or left behind) for them.
  if (!catalog.Load(argv[1], argv[1], &error)) {
    std::fprintf(stderr, "emoji_png: %s\n", error.c_str());
    return 1;
  }
  if (SDL_Init(0) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "emoji_png: %s\n", SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_OpenFont(kEmojiFont, kEmojiPointSize);
  if (!font) {
    std::fprintf(stderr, "emoji_png: cannot open %s: %s\n", kEmojiFont, TTF_GetError());
    return 1;
  }
  std::filesystem::create_directories(argv[2]);
  int written = 0;
  for (const auto& [name, sprite] : catalog.sprites()) {
    if (sprite.emoji.empty()) continue;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, sprite.emoji.c_str(), {255, 255, 255, 255});
    const std::string file = (std::filesystem::path(argv[2]) / (name + ".png")).string();
    if (!s || IMG_SavePNG(s, file.c_str()) != 0) {
      std::fprintf(stderr, "emoji_png: cannot render %s: %s\n", name.c_str(), SDL_GetError());
      return 1;
    }
    SDL_FreeSurface(s);
    ++written;
  }
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  std::printf("emoji_png: %d pictures\n", written);
  return 0;
}
