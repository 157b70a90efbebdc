// The renderer's text: rendered at the size it is shown, in the one text font (text_lines.h).
#include <algorithm>
#include <cmath>

#include "platform/sdl/renderer.h"
#include "platform/sdl/text_lines.h"

namespace engine {
namespace {

uint64_t ObjectKey(const SceneObject& o) {
  const ObjectTable::Id id = o.ref().id();
  return (uint64_t{id.index} << 32) | id.generation;
}

}  // namespace

TTF_Font* SceneRenderer::FontOfSize(int pixelSize) {
  if (fontFailed_) return nullptr;
  auto [it, added] = fonts_.try_emplace(pixelSize, nullptr);
  if (added) {
    it->second = OpenTextFont(pixelSize);
    if (!it->second) {
      fontFailed_ = true;
      fonts_.erase(it);
      return nullptr;
    }
  }
  return it->second;
}

// Text is rendered at the size it is shown, so it stays crisp at any window size.
const SceneRenderer::TextTexture* SceneRenderer::TextFor(const Item& item, const Letterbox& box) {
  if (!item.object->text || item.object->text->text.empty()) return nullptr;
  const Text& text = *item.object->text;
  const int pixelSize = std::max(1, static_cast<int>(std::lround(float(text.size) * box.scale)));
  const int wrap = std::max(0, static_cast<int>(item.rect.w));
  TextTexture& t = texts_[ObjectKey(*item.object)];
  if (!t.texture || t.pixelSize != pixelSize || t.wrap != wrap || t.text != text.text) {
    SDL_DestroyTexture(t.texture);
    t = {text.text, pixelSize, wrap, nullptr, 0, 0, 0};
    if (TTF_Font* font = FontOfSize(pixelSize)) {
      if (SDL_Surface* s = RenderTextLines(font, text.text, wrap)) {
        t.w = s->w;
        t.h = s->h;
        t.texture = ToTexture(s);
      }
    }
    if (!t.texture) return nullptr;
  }
  t.lastUsed = frame_;
  return &t;
}

}  // namespace engine
