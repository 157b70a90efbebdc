// The game's words as the window draws them: one face, lines centred under each other, wrapped to
// the width of the text's box. The tests measure with the same pieces what the window shows.
#pragma once

#include <SDL_ttf.h>

#include <string>

namespace engine {

// The text face at a pixel size, wrapped lines centred; null (with SDL's error set) when the font
// cannot be opened. The caller closes it.
TTF_Font* OpenTextFont(int pixelSize);

// `text` in white on a transparent surface, wrapped to `wrap` pixels (0: one line per line of
// the text); null when nothing can be drawn.
SDL_Surface* RenderTextLines(TTF_Font* font, const std::string& text, int wrap);

}  // namespace engine
