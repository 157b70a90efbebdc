#include "platform/sdl/user_data.h"

#include <SDL.h>

#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

std::filesystem::path UserDataDir() {
  char* path = SDL_GetPrefPath("", "littlehouse");
  if (!path) return {};
  std::filesystem::path dir(path);
  SDL_free(path);
  return dir;
}

std::vector<std::string> PreferredLanguages() {
  std::vector<std::string> codes;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* l = locales; l->language; ++l) codes.emplace_back(l->language);
    SDL_free(locales);
  }
  return codes;
}

#ifndef __EMSCRIPTEN__

void KeepUserProgress(Progress& progress, Progress::LogFn log) {
  const std::filesystem::path dir = UserDataDir();
  if (dir.empty()) {
    log(std::string("progress: no folder to keep it in (") + SDL_GetError() +
        "); playing without it");
    return;
  }
  progress.Keep(dir, std::move(log));
}

#else

namespace {
Progress* browserProgress = nullptr;
constexpr const char* kBrowserDir = "/littlehouse";
}  // namespace

// The page's storage is copied in asynchronously; the record is read again when it is there.
extern "C" EMSCRIPTEN_KEEPALIVE void lh_progress_arrived() {
  if (browserProgress) browserProgress->Reload();
}

void KeepUserProgress(Progress& progress, Progress::LogFn log) {
  browserProgress = &progress;
  // The folder is the page's own (kBrowserDir), written out here as the script cannot read it.
  EM_ASM({
    try {
      FS.mkdir('/littlehouse');
      FS.mount(IDBFS, {}, '/littlehouse');
    } catch (e) {
    }
    FS.syncfs(
        true, function(err) { Module.ccall('lh_progress_arrived', null, [], []); });
  });
  progress.afterSave = [] { EM_ASM({ FS.syncfs(false, function(err){}); }); };
  progress.Keep(kBrowserDir, std::move(log));
}

#endif

}  // namespace engine
