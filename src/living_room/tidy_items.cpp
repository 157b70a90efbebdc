#include "living_room/tidy_items.h"

#include "living_room/image_switch.h"
#include "living_room/living_room_controls.h"
#include "platform/engine.h"

namespace game {
namespace {

constexpr std::string_view kTurned = "rotatePainting";

}  // namespace

void TidyItem::Update() {
  if (!*resetFlag_) return;
  *resetFlag_ = false;
  ResetVars();
}

void DraggedItem::Bind(engine::Binder& b) {
  b.Field(first_.name, *first_.object);
  b.Field(second_.name, *second_.object);
  b.Field("correct", correct);
}

engine::ObjRef& DraggedItem::starting() const {
  return *(starts_ == Starts::kFirst ? first_ : second_).object;
}

engine::ObjRef& DraggedItem::tidied() const {
  return *(starts_ == Starts::kFirst ? second_ : first_).object;
}

void DraggedItem::OnTriggerEnter2D(engine::SceneObject& other) {
  if (other.tag() != tag_ || clicked) return;
  correct.Play();
  clicked = true;
  ++LivingRoomControls::itemsCount;
  SetImageEnabled(tidied(), true);
  SetImageEnabled(starting(), false);
  // The child is still holding the copy: it vanishes from under the finger into its place.
  engine().Destroy(other);
}

void DraggedItem::ResetVars() {
  clicked = false;
  SetImageEnabled(starting(), true);
  SetImageEnabled(tidied(), false);
}

void Painting::Bind(engine::Binder& b) {
  b.Field("correct", correct);
  b.Handler("OnClickPainting", &Painting::OnClickPainting);
}

void Painting::Start() {
  restingRotation_ = gameObject().rotation;
}

void Painting::OnClickPainting() {
  if (clicked) return;
  correct.Play();
  ++LivingRoomControls::itemsCount;
  clicked = true;
  if (auto& animator = gameObject().animator) animator->SetBool(kTurned, true);
}

void Painting::ResetVars() {
  clicked = false;
  // Hang it crooked again as the scene first did, or the reset painting would stay straight.
  gameObject().rotation = restingRotation_;
  if (auto& animator = gameObject().animator) animator->SetBool(kTurned, false);
}

}  // namespace game
