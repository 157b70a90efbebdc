/*
 * Opens the one font face and renders wrapped text with it; centring is a setting of the font,
 * made as it opens, so RenderTextLines centres only with a font prepared that way.
 */
#include "platform/sdl/text_lines.h"

namespace engine {

namespace {
constexpr const char* kTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}  // namespace

TTF_Font* OpenTextFont(int pixelSize) {
  TTF_Font* font = TTF_OpenFont(kTextFont, pixelSize);
  if (!font) {
    SDL_Log("Cannot open the font %s: %s", kTextFont, TTF_GetError());
    return nullptr;
  }
  TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  return font;
}

SDL_Surface* RenderTextLines(TTF_Font* font, const std::string& text, int wrap) {
  // The caller frees the surface.
  return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, Uint32(wrap));
}

}  // namespace engine
