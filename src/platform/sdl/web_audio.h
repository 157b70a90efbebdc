// Sound in the browser, mixed by the browser: each clip is decoded by the page's audio context
// (off the main thread) and plays through its own nodes, which the browser's audio thread renders.
// A long task on the page (a room opening) then never leaves the speakers without their next
// buffer, as SDL's script-processor mixing does. Compiled only with emscripten.
#pragma once

#ifdef __EMSCRIPTEN__

#include <memory>

#include "platform/sdl/sdl_audio.h"

namespace engine::web {

// The browser's mixing, or null where the browser cannot decode the clips (no Web Audio, no Ogg
// Vorbis) or the page asks for SDL's own mixing (`?sdlaudio`): the caller then opens SDL_mixer.
std::unique_ptr<WindowAudio> BrowserAudio();

}  // namespace engine::web

#endif
