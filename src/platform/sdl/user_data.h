// Where the player's progress is kept between launches: the user's data folder that SDL names
// for the game (~/.local/share/littlehouse/ on Linux, the app's own files on Android), or in a
// browser its storage for the page (IndexedDB), which survives a reload.
#pragma once

#include <filesystem>

#include "platform/progress.h"

namespace engine {

// The folder SDL_GetPrefPath gives the game; empty when there is none.
std::filesystem::path UserDataDir();
// Makes `progress` keep its record there (in a browser: also copies it in from the page's
// storage, which arrives a moment later, and back after every save).
void KeepUserProgress(Progress& progress, Progress::LogFn log);

}  // namespace engine
