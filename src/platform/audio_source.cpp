// Audio sources, and the rule that a sound belongs to its source's object: it plays only while
// the object is active and stops when the object is hidden (it or a parent), destroyed, or goes
// with its scene. A child must never hear the old screen over the new one.
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/script.h"

namespace engine {
namespace {

// The button click that starts in the same frame as the scene change or the hide it answers
// rings out, so that every tap is heard; it is short, so nothing of the old screen lingers.
constexpr double kRingOutSeconds = 0.5;

bool RingsOut(const AudioSource& a, int64_t frame) {
  return !a.loop && a.clip && a.clip->seconds < kRingOutSeconds && a.startedFrame == frame;
}

}  // namespace

void SceneObject::PlaySound(AudioSource& a) {
  if (!a.clip || !activeInHierarchy()) return;
  a.startedFrame = engine_.frame();
  engine_.audio().Play(a.id, *a.clip, a.loop, a.volume);
}

void SceneObject::StopSounds() {
  for (const AudioSource& a : audio)
    if (!RingsOut(a, engine_.frame())) engine_.audio().Stop(a.id);
}

AudioSource* AudioRef::get() const {
  SceneObject* o = object_.get();
  if (!o || index_ < 0 || index_ >= static_cast<int>(o->audio.size())) return nullptr;
  return &o->audio[static_cast<size_t>(index_)];
}

void AudioRef::Play() const {
  if (AudioSource* a = get()) object_->PlaySound(*a);
}

void AudioRef::Stop() const {
  if (AudioSource* a = get()) object_->engine().audio().Stop(a->id);
}

void AudioRef::SetScheduledEndTime(double t) const {
  if (AudioSource* a = get()) object_->engine().audio().StopAt(a->id, t);
}

bool AudioRef::IsPlaying() const {
  AudioSource* a = get();
  return a && object_->engine().audio().IsPlaying(a->id);
}

}  // namespace engine
