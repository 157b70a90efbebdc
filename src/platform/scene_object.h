// A node of the scene tree. Owned by its parent (the scene root owns the top level); scripts reach
// other objects through ObjRef handles and hold raw pointers only within one call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/components.h"
#include "platform/handle.h"
#include "platform/motion.h"
#include "platform/types.h"

namespace engine {

class Engine;
class Script;

// Where scene data placed an object, kept so a layout can be recomputed for another screen width.
struct Layout {
  Vec2 pos;              // the centre, from the parent's top-left in the parent's design size
  float anchorX = 0;     // -1 left, 0 centre, +1 right: follows that edge of a stretched parent
  float anchorY = 0;     // -1 top, 0 centre, +1 bottom
  bool stretch = false;  // takes the parent's whole size
  Vec2 size;
};

class SceneObject {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }

  // Show / hide set the own flag; an object is active only while it and every parent are shown.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  SceneObject* Child(std::string_view name) const;
  std::string Path() const;  // names from the scene root joined by '/'

  // Local placement relative to the parent's centre; the world position is in screen pixels.
  Vec3 localPosition;
  Quat rotation;
  Vec2 size;
  Layout layout;
  Vec3 position() const;
  void SetPosition(Vec3 world);
  // Where it is drawn and hit: the world position plus the animator's offset.
  Rect WorldRect() const;
  float DrawScale() const;
  float DrawRotation() const;

  std::optional<Image> image;
  std::optional<Text> text;
  std::optional<Button> button;
  std::optional<Animator> animator;
  std::optional<Trigger2D> trigger;
  std::vector<AudioSource> audio;
  // Only looked at: see motion.h.
  std::optional<Motion> motion;
  std::optional<Burst> burst;
  std::optional<Tally> tally;
  // Every component, listed once: a duplicate takes each through CopyComponent (components.h,
  // motion.h).
  auto components() {
    return std::tie(image, text, button, animator, trigger, audio, motion, burst, tally);
  }
  auto components() const {
    return std::tie(image, text, button, animator, trigger, audio, motion, burst, tally);
  }

  const std::vector<std::unique_ptr<Script>>& scripts() const { return scripts_; }
  Script& AddScript(std::unique_ptr<Script> script);
  template <class T>
  T* GetScript() const {
    for (auto& s : scripts_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Whether its image is drawn now: enabled, with a sprite, and its `shownWhile` holds.
  bool DrawsImage() const;

  // Fits the object to its sprite's native size.
  void SetNativeSize();

  ObjRef ref() const { return ObjRef(table_, id_); }
  bool destroyed() const { return destroyed_; }
  // How often it stopped being active: a routine started before the last time must not act.
  uint32_t deactivations() const { return deactivations_; }
  Engine& engine() const { return engine_; }

 private:
  friend class Engine;
  friend class SceneBuilder;
  friend class AudioRef;

  SceneObject& AdoptChild(std::unique_ptr<SceneObject> child);
  std::unique_ptr<SceneObject> ReleaseChild(SceneObject* child);
  void MarkDestroyed();
  void StopBeingActive();
  // A sound belongs to its audio source's object (audio_source.cpp).
  void PlaySound(AudioSource& source);
  void StopSounds();

  Engine& engine_;
  const ObjectTable* table_;
  ObjectTable::Id id_;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool destroyed_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Script>> scripts_;
  uint32_t deactivations_ = 0;
  bool awake_ = false;  // sounds that start by themselves have started
};

// The first active object under `parent`, other than `image`, showing the sprite `image` shows now;
// null when none does (a hunt's target, by the bubble that shows it).
const SceneObject* FindSameSprite(const SceneObject& image, const SceneObject& parent);

// Tree order: parent before children, children in sibling order. This is also drawing order.
template <class F>
void WalkTree(SceneObject& o, F&& f) {
  f(o);
  for (size_t i = 0; i < o.children().size(); ++i) WalkTree(*o.children()[i], f);
}

}  // namespace engine
