#include "shell/sound_script.h"

namespace game {

void Control::Loading() {
  load_ = engine().LoadSceneAsync("House Scene2");
  // Asked at once and then once per frame; ends when the load reports done.
  StartEveryFrame([this] { return load_->done; });
}

}  // namespace game
