// What the game takes from the user's system: the folder where the player's progress is kept
// between launches (the one SDL names for the game: ~/.local/share/littlehouse/ on Linux, the
// app's own files on Android; in a browser the page's storage, IndexedDB, which survives a
// reload), and the languages the user prefers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/progress.h"

namespace engine {

// The folder SDL_GetPrefPath gives the game; empty when there is none.
std::filesystem::path UserDataDir();
// Makes `progress` keep its record there (in a browser: also copies it in from the page's
// storage, which arrives a moment later, and back after every save).
void KeepUserProgress(Progress& progress, Progress::LogFn log);
// The system's (or the browser's) languages, most preferred first ("fr", "pt_BR"...).
std::vector<std::string> PreferredLanguages();

}  // namespace engine
