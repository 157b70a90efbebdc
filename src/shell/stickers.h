// The stickers the child collects, kept across launches by the engine's progress record. A
// watch sees an achievement from outside the room's own scripts, in what they leave on screen;
// the hub's shelf shows every sticker earned so far. A sticker is named by its watch's object and
// by its place on the shelf, both in the scene data.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/script.h"

namespace game {

// Earns the sticker named like its object when every `shown` object comes to be shown and every
// `found` button has been taken out of play (a kitchen star shown, the living room's applause, the
// five pictures of a hunt found). Only the moment it is achieved counts: a star still shown after
// the parents cleared the progress does not earn its sticker again.
class StickerWatch : public engine::Script {
 public:
  std::vector<engine::ObjRef> shown;
  std::vector<engine::ObjRef> found;

  void Bind(engine::Binder& b) override;
  void Update() override;

 private:
  bool Achieved() const;
  bool achieved_ = false;
};

// The hub's shelf: each child is the place of the sticker it is named after, and shows the
// sticker (its own first child) once earned.
class StickerShelf : public engine::Script {
 public:
  void Update() override;

 private:
  uint64_t shownChanges_ = UINT64_MAX;
};

}  // namespace game
