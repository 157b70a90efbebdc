// The renderer's textures freed once no longer drawn: after a switch what the scene before last
// left goes a little at a time, so no one frame pays for a whole room's.
#include "platform/sdl/renderer.h"

namespace engine {

bool SceneRenderer::Forget(uint64_t before, bool glyphs, Uint64 until) {
  bool done = true, late = false;
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    auto& sizes = it->second.sizes;
    // A picture that failed is tried again in the next scene (in a browser it may still have been
    // downloading), not on every frame.
    const bool retry = !glyphs && it->second.failed && sizes.empty();
    if (!glyphs && !it->first->emoji.empty() && !retry) {
      ++it;
      continue;
    }
    for (size_t i = 0; i < sizes.size();) {
      if (sizes[i].lastUsed >= before) {
        ++i;
        continue;
      }
      if (late) {  // one more to free, in another call
        done = false;
        break;
      }
      SDL_DestroyTexture(sizes[i].texture);
      if (sizes[i].turned) SDL_DestroyTexture(sizes[i].turned);
      sizes.erase(sizes.begin() + ptrdiff_t(i));
      late = until != kToTheEnd && SDL_GetPerformanceCounter() > until;
    }
    it = sizes.empty() && (!it->second.failed || retry) ? sprites_.erase(it) : std::next(it);
    if (!done) return false;
  }
  std::erase_if(texts_, [&](auto& kv) {
    if (kv.second.lastUsed >= before) return false;
    SDL_DestroyTexture(kv.second.texture);
    return true;
  });
  return true;
}

void SceneRenderer::FreeLeftOver() {
  leftOver_ = !Forget(
      leftBefore_, false,
      SDL_GetPerformanceCounter() + Uint64(freeingBudget_ * double(SDL_GetPerformanceFrequency())));
}

}  // namespace engine
