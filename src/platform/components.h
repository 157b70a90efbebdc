// The components a scene object may carry. Their look and wiring come from scene data; scripts
// only flip their switches.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets.h"
#include "platform/handle.h"
#include "platform/types.h"

namespace engine {

class Script;
class SceneObject;

struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct Image {
  const Sprite* sprite = nullptr;
  bool enabled = true;  // a disabled image is not drawn and catches nothing
  bool catchesPointer = false;
  bool copiesCatchPointer = false;  // duplicates catch nothing unless the scene data says so
  Color tint;
  bool preload = false;  // decoded while hidden, so that showing it costs no frame
  // The smallest box, centred on the picture, that catches the pointer: a small picture is still
  // a finger's width to hit.
  Vec2 reach{};
  // Drawn only while another object shows its image (or, with a parameter, while that object's
  // animator has it true): a tick beside a thing that is done. Drawing only; scripts never see it.
  bool conditional = false;
  ObjRef shownWhile{};
  std::string shownWhileParam{};
};

// A line of text drawn with the game's font (a note for the parent on the instructions panels).
struct Text {
  std::string text;
  int size = 40;
  Color color{60, 40, 30, 255};
};

// A tap handler bound in scene data: a method of a script on some object, maybe with an argument.
struct TapBinding {
  ObjRef target;
  int scriptIndex = -1;
  std::function<void(Script&, SceneObject*)> call;
  ObjRef argument;
  std::string description;  // "Path:Method", for traces and errors
};

struct Button {
  bool interactable = true;
  std::optional<TapBinding> onTap;
};

// Named boolean parameters; each state of the animation is scene data: the first state whose
// conditions all hold is shown, reached through a short tween.
struct AnimatorState {
  std::vector<std::pair<std::string, bool>> when;
  const Sprite* sprite = nullptr;
  std::optional<float> rotation;  // degrees about z
  std::optional<float> scale;
  std::optional<Vec2> offset;
};

class Animator {
 public:
  std::vector<std::pair<std::string, bool>> params;
  std::vector<AnimatorState> states;
  float tweenSeconds = 0.25f;

  bool GetBool(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool HasParam(std::string_view name) const;

  // Engine side: which state applies now, and the tween's progress.
  const AnimatorState* Current() const;
  bool dirty = true;      // parameters changed since the tween last started
  float progress = 1.0f;  // 0..1 along the running tween
  float fromRotation = 0, fromScale = 1;
  Vec2 fromOffset;
  float rotation = 0, scale = 1;  // what is shown now
  Vec2 offset;
};

struct AudioSource {
  std::string name;
  const Clip* clip = nullptr;
  bool loop = false;
  float volume = 1.0f;
  bool playOnStart = false;
  uint64_t id = 0;            // identity towards the audio device
  int64_t startedFrame = -1;  // the engine frame of the last Play
};

struct Trigger2D {
  Vec2 size;  // centred on the object; zero means the object's own size
};

// How a duplicate takes a component from its original: a plain copy, unless its type has an
// overload here. A new component is copied by being listed in SceneObject::components().
class Engine;
template <class T>
void CopyComponent(T& to, const T& from, Engine&) {
  to = from;
}
// A component that keeps playing state (motion, bursts) starts afresh in a copy, as if never seen.
template <class T>
requires requires(T& t) {
  t.Restart();
}
void CopyComponent(std::optional<T>& to, const std::optional<T>& from, Engine&) {
  to = from;
  if (to) to->Restart();
}
// Copies catch the pointer only where the scene data says copies do.
void CopyComponent(std::optional<Image>& to, const std::optional<Image>& from, Engine& engine);
// Each copied sound is a source of its own towards the audio device.
void CopyComponent(std::vector<AudioSource>& to, const std::vector<AudioSource>& from,
                   Engine& engine);

}  // namespace engine
