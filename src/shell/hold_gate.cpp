#include "shell/hold_gate.h"

#include <cmath>

#include "platform/engine.h"
#include "shell/scene_menu.h"

namespace game {

void HoldGate::Start() {
  Fill(0);
  if (kiosk) Hide(gameObject().ref());
}

void HoldGate::OnPointerDown() {
  holding_ = true;
  heldSince_ = engine().time();
}

void HoldGate::Update() {
  if (!holding_) return;
  // A finger that slides off the button lets go of the gate.
  if (!engine().pointerHeld(0) || engine().HitTest(engine().pointerPosition().x,
                                                   engine().pointerPosition().y) != &gameObject()) {
    Cancel();
    return;
  }
  const double held = engine().time() - heldSince_;
  // Game time advances in whole steps; a hair under two seconds counts as two.
  if (held + 1e-6 < kHoldSeconds) {
    Fill(held / kHoldSeconds);
    return;
  }
  Cancel();
  if (gameObject().button && gameObject().button->onTap) engine().Call(*gameObject().button->onTap);
}

void HoldGate::Cancel() {
  if (!holding_) return;
  holding_ = false;
  Fill(0);
}

void HoldGate::Fill(double fraction) {
  const auto& ring = gameObject().children();
  const auto lit =
      static_cast<size_t>(std::floor(fraction * static_cast<double>(ring.size()) + 1e-6));
  for (size_t i = 0; i < ring.size(); ++i) ring[i]->SetActive(i < lit);
}

}  // namespace game
