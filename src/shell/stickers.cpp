/*
 * Turns what a room shows into earned stickers and the earned stickers into pictures on the shelf.
 * The two scripts meet only in the engine's progress record.
 */
#include "shell/stickers.h"

#include "platform/engine.h"

namespace game {

void StickerWatch::Bind(engine::Binder& b) {
  b.Field("shown", shown);
  b.Field("found", found);
}

bool StickerWatch::Achieved() const {
  // With both lists empty the loops below would pass and earn the sticker at once.
  if (shown.empty() && found.empty()) return false;
  for (const engine::ObjRef& o : shown)
    if (!o || !o->activeSelf()) return false;
  for (const engine::ObjRef& o : found)
    if (!o || !o->button || o->button->interactable) return false;
  return true;
}

void StickerWatch::Update() {
  const bool achieved = Achieved();
  if (achieved && !achieved_) engine().progress().Earn(gameObject().name());
  achieved_ = achieved;
}

void StickerShelf::Update() {
  const engine::Progress& progress = engine().progress();
  // The stored count starts at UINT64_MAX, so a first count of 0 still fills the shelf.
  if (progress.changes() == shownChanges_) return;
  shownChanges_ = progress.changes();
  for (const auto& place : gameObject().children())
    if (!place->children().empty())
      place->children().front()->SetActive(progress.Has(place->name()));
}

}  // namespace game
