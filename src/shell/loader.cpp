#include "shell/loader.h"

#include "shell/scene_names.h"

namespace game {

void Control::Loading() {
  load_ = engine().LoadSceneAsync(kOpeningHouseScene);
  // Asked at once and then once per frame; ends when the load reports done.
  StartEveryFrame([this] { return load_->done; });
}

}  // namespace game
