// Scripted play: a text file of commands and expectations played against the real scenes on the
// headless runtime, one command per line:
//   start "SCENE"   screen W H   platform android|desktop   seed N
//   tap PATH   tap match IMAGE in PARENT   press PATH|X Y   move PATH|X Y   release
//   drag PATH to PATH   hold PATH SECONDS (pressed, held that long, released)
//   wait SECONDS   frames N
//   expect shown|hidden|active|gone PATH   expect count TAG N   expect sprite PATH NAME
//   expect text PATH "TEXT"   expect image PATH on|off   expect interactable PATH yes|no
//   expect anim PATH PARAM true|false
//   expect scene "NAME"   expect volume 0|1   expect played|not played CLIP
//   expect playing|silent CLIP   expect log "LINE"   expect log containing "TEXT"
//   expect quit   expect running
// Paths are object names from the scene root joined by '/', quoted when they hold spaces.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/progress.h"
#include "platform/scene_files.h"
#include "platform/scene_object.h"
#include "platform/script_registry.h"

namespace engine {
// A scripted-play file bigger than this is a mistake, not a script.
inline constexpr size_t kMaxPlayFileBytes = 1 << 20;
}  // namespace engine

namespace engine {

struct PlayOptions {
  bool trace = false;  // print every show/hide, sound, scene load, log line and quit
  // The record every `start` opens with, so a second `start` is the game launched again; the
  // player's own, in memory, when none is given.
  Progress* progress = nullptr;
  // Scenes loaded as in a browser (HeadlessRuntime::BuildScenesInParts).
  bool scenesInParts = false;
};

// 0 when every expectation holds; 1 at the first that fails (with file, line, what was expected
// and what was seen); 2 when the file cannot be read or a line is not a command.
// Pieces both players of these files share (the headless runner and the window's autopilot).
// Splits a line into words; "..." keeps spaces inside one word; '#' ends the line. False when a
// quote is not closed.
bool SplitPlayLine(const std::string& line, std::vector<std::string>* words);
// `tap match IMAGE in PARENT` finds its object with FindSameSprite (scene_object.h).

// The scene files bring the script registry they build with, duplicates included.
int RunPlayFile(const std::string& file, const AssetCatalog& assets, SceneFiles& scenes,
                const PlayOptions& options, std::ostream& out);
int RunPlayText(const std::string& text, const std::string& fileName, const AssetCatalog& assets,
                SceneFiles& scenes, const PlayOptions& options, std::ostream& out);

}  // namespace engine
