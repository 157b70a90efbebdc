#include "living_room/tidy_room.h"

#include "living_room/image_switch.h"
#include "shell/scene_menu.h"

namespace game {

void TidyRoom::Bind(engine::Binder& b) {
  b.Field("shine", shine);
  b.Field("max", max);
  b.Field("min", min);
  b.Handler("OnClickMin", &TidyRoom::OnClickMin);
  b.Handler("OnClickMax", &TidyRoom::OnClickMax);
}

void TidyRoom::Start() {
  Shine(5);
}

void TidyRoom::OnClickMin() {
  Show(max);
  SetImageEnabled(min, false);
  // Not cancelled by a tap on the open panel: each opening closes 3 s after its own tap.
  Minimize(3);
}

void TidyRoom::OnClickMax() {
  Collapse();
}

void TidyRoom::Collapse() {
  SetImageEnabled(min, true);
  Hide(max);
}

void TidyRoom::Minimize(float waitTime) {
  routine = StartRoutine(waitTime, [this] { Collapse(); });
}

void TidyRoom::Shine(float waitTime) {
  shineRoutine = StartRoutine(waitTime, [this] {
    Show(shine);
    Unshine(2);
  });
}

void TidyRoom::Unshine(float waitTime) {
  unshineRoutine = StartRoutine(waitTime, [this] {
    Hide(shine);
    Shine(20);
  });
}

}  // namespace game
