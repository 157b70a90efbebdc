// The eight things the child tidies in the living room. Seven are dragged to where they belong:
// one implementation over the members' own picture fields and accepted tag. The painting is
// straightened by a tap. Each counts once per visit in LivingRoomControls::itemsCount and goes
// back to untidy when its class's reset flag is raised.
#pragma once

#include <array>
#include <string_view>

#include "platform/script.h"
#include "platform/types.h"
#include "shell/drag_copy.h"

namespace game {

// What the eight share: the success sound, the tidied flag and the reset check.
class TidyItem : public engine::Script {
 public:
  engine::AudioRef correct;

  void Update() override;  // consumes the class's reset flag

 protected:
  explicit TidyItem(bool* resetFlag) : resetFlag_(resetFlag) {}
  virtual void ResetVars() = 0;

  bool clicked = false;  // tidied, by a drop or (the painting) a tap

 private:
  bool* resetFlag_;
};

// A drop target: the copy of the loose thing with the accepted tag puts the thing in its place.
class DraggedItem : public TidyItem {
 public:
  void Bind(engine::Binder& b) override;
  void OnTriggerEnter2D(engine::SceneObject& other) override;

 protected:
  struct Picture {
    std::string_view name;
    engine::ObjRef* object;
  };
  enum class Starts { kFirst, kSecond };  // which of the two pictures is the untidy one
  DraggedItem(Picture first, Picture second, Starts starts, std::string_view tag, bool* resetFlag)
      : TidyItem(resetFlag), first_(first), second_(second), starts_(starts), tag_(tag) {}

  void ResetVars() override;

 private:
  engine::ObjRef& starting() const;
  engine::ObjRef& tidied() const;

  Picture first_;
  Picture second_;
  Starts starts_;
  std::string_view tag_;
};

class Books : public DraggedItem {
 public:
  engine::ObjRef floorBooks;
  engine::ObjRef shelfBooks;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "books";
  Books()
      : DraggedItem({"floorBooks", &floorBooks}, {"shelfBooks", &shelfBooks}, Starts::kFirst, kTag,
                    &resetVars) {}
};

// The cushion starts at the window and belongs on the couch, but names the couch first.
class Cushion : public DraggedItem {
 public:
  engine::ObjRef couchCushion;
  engine::ObjRef windowCushion;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "cushion";
  Cushion()
      : DraggedItem({"couchCushion", &couchCushion}, {"windowCushion", &windowCushion},
                    Starts::kSecond, kTag, &resetVars) {}
};

class Lamp : public DraggedItem {
 public:
  engine::ObjRef floorLamp;
  engine::ObjRef tableLamp;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "lamp";
  Lamp()
      : DraggedItem({"floorLamp", &floorLamp}, {"tableLamp", &tableLamp}, Starts::kFirst, kTag,
                    &resetVars) {}
};

class Mug : public DraggedItem {
 public:
  engine::ObjRef couchMug;
  engine::ObjRef tableMug;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "mug";
  Mug()
      : DraggedItem({"couchMug", &couchMug}, {"tableMug", &tableMug}, Starts::kFirst, kTag,
                    &resetVars) {}
};

class Pens : public DraggedItem {
 public:
  engine::ObjRef floorPens;
  engine::ObjRef counterPens;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "pens";
  Pens()
      : DraggedItem({"floorPens", &floorPens}, {"counterPens", &counterPens}, Starts::kFirst, kTag,
                    &resetVars) {}
};

// The wilted plant is tidied by watering it: the watering can's copy carries "water".
class Plant : public DraggedItem {
 public:
  engine::ObjRef wiltedPlant;
  engine::ObjRef healthyPlant;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "water";
  Plant()
      : DraggedItem({"wiltedPlant", &wiltedPlant}, {"healthyPlant", &healthyPlant}, Starts::kFirst,
                    kTag, &resetVars) {}
};

class Trash : public DraggedItem {
 public:
  engine::ObjRef floorTrash;
  engine::ObjRef trash;
  static inline bool resetVars = false;
  static constexpr std::string_view kTag = "trash";
  Trash()
      : DraggedItem({"floorTrash", &floorTrash}, {"trash", &trash}, Starts::kFirst, kTag,
                    &resetVars) {}
};

// The crooked painting: a tap sets its animator's "rotatePainting", whose state hangs it straight.
class Painting : public TidyItem {
 public:
  static inline bool resetVars = false;
  Painting() : TidyItem(&resetVars) {}

  void Bind(engine::Binder& b) override;
  void Start() override;
  void OnClickPainting();

 protected:
  void ResetVars() override;

 private:
  // The tilt the scene hangs it at; the straightening animation overwrites the object's own.
  engine::Quat restingRotation_;
};

// Every tidy item's reset flag, raised together when the child leaves the room.
inline bool* const kTidyResetFlags[] = {&Painting::resetVars, &Mug::resetVars,     &Lamp::resetVars,
                                        &Books::resetVars,    &Cushion::resetVars, &Pens::resetVars,
                                        &Trash::resetVars,    &Plant::resetVars};

// The loose things the living room's drag copies carry: the tags the seven drop targets accept.
inline constexpr std::array<std::string_view, 7> kLooseThings = {
    Mug::kTag, Pens::kTag, Lamp::kTag, Books::kTag, Cushion::kTag, Trash::kTag, Plant::kTag};

class DraggableObjectsScript : public DragCopy {
 public:
  engine::ObjRef foreground;
  DraggableObjectsScript() : DragCopy("foreground", &foreground, kLooseThings, Release::kAtOnce) {}
};

}  // namespace game
