// The parents' gate on a button: it answers only a press held for two seconds while a ring fills,
// so a child's taps never get through. The button's own tap binding (left not interactable in the
// scene data, so a tap does nothing) is what a passed gate runs, exactly as a tap would have.
#pragma once

#include "platform/script.h"

namespace game {

class HoldGate : public engine::Script {
 public:
  static constexpr double kHoldSeconds = 2.0;

  // The ring is the button's children, lit one by one in their order as the hold goes on.
  void Start() override;
  void Update() override;
  void OnPointerDown() override;
  void OnPointerUp() override { Cancel(); }
  void OnDisable() override { Cancel(); }

  // Whether `--kiosk` hides every gated button (the web build reads it from the page's address).
  static inline bool kiosk = false;

 private:
  void Cancel();
  void Fill(double fraction);

  bool holding_ = false;
  double heldSince_ = 0;
};

}  // namespace game
