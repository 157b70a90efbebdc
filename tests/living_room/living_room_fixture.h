// The real living room on the headless runtime, with the room's paths and a few moves a child
// makes in it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "living_room/living_room_controls.h"
#include "living_room/tidy_items.h"
#include "support/game_fixture.h"

namespace living_room_test {

inline const std::string kRoom = "LivingRoom/Room/";
inline const std::string kLoose = "LivingRoom/Foreground/";
inline const std::string kPainting = "LivingRoom/Room/Painting";
inline const std::string kClap = "LivingRoom/Clap";

// One dragged item as the scene wires it.
struct Dragged {
  const char* script;
  const char* place;     // under kRoom: the drop target that carries the script
  const char* loose;     // under kLoose: what the child drags
  const char* starting;  // the untidy picture, a full path
  const char* tidied;    // the thing in its place, a full path
  bool* flag;
};
inline void PrintTo(const Dragged& d, std::ostream* os) {
  *os << d.script;
}

inline const std::vector<Dragged>& DraggedItems() {
  static const std::vector<Dragged> items = {
      {"Books", "Bookshelf", "FloorBooks", "LivingRoom/Foreground/FloorBooks",
       "LivingRoom/Room/Bookshelf/ShelfBooks", &game::Books::resetVars},
      {"Cushion", "Couch", "WindowCushion", "LivingRoom/Foreground/WindowCushion",
       "LivingRoom/Room/Couch/CouchCushion", &game::Cushion::resetVars},
      {"Lamp", "LampTable", "FloorLamp", "LivingRoom/Foreground/FloorLamp",
       "LivingRoom/Room/LampTable/TableLamp", &game::Lamp::resetVars},
      {"Mug", "MugTable", "CouchMug", "LivingRoom/Foreground/CouchMug",
       "LivingRoom/Room/MugTable/TableMug", &game::Mug::resetVars},
      {"Pens", "Sideboard", "FloorPens", "LivingRoom/Foreground/FloorPens",
       "LivingRoom/Room/Sideboard/CounterPens", &game::Pens::resetVars},
      {"Plant", "Plant", "WateringCan", "LivingRoom/Room/Plant/WiltedPlant",
       "LivingRoom/Room/Plant/HealthyPlant", &game::Plant::resetVars},
      {"Trash", "Bin", "FloorTrash", "LivingRoom/Foreground/FloorTrash",
       "LivingRoom/Room/Bin/BinTrash", &game::Trash::resetVars},
  };
  return items;
}

class LivingRoomTest : public testing_support::GameTest {
 protected:
  void OpenRoom(const std::string& scene = "Living Room Scene 1") { Open(scene); }

  bool ImageOn(const std::string& path) { return Obj(path).image->enabled; }
  bool Untidy(const Dragged& d) { return ImageOn(d.starting) && !ImageOn(d.tidied); }
  bool Tidied(const Dragged& d) { return !ImageOn(d.starting) && ImageOn(d.tidied); }
  float PaintingAngle() { return Obj(kPainting).DrawRotation(); }

  // Drag copies live in the foreground after the seven loose things.
  std::vector<engine::SceneObject*> Copies() {
    std::vector<engine::SceneObject*> copies;
    const auto& children = Obj("LivingRoom/Foreground").children();
    for (size_t i = 7; i < children.size(); ++i)
      if (!children[i]->destroyed()) copies.push_back(children[i].get());
    return copies;
  }

  // Presses on a loose thing and carries its copy straight onto a place, still holding it; the
  // copy lands there in the frame after the move.
  void HoldOver(const std::string& loose, const std::string& place) {
    Press(kLoose + loose);
    MoveTo(Centre(Obj(kRoom + place)));
    Frames(1);
  }
  void Tidy(const Dragged& d) {
    HoldOver(d.loose, d.place);
    Release();
  }
  void TidyAllDragged() {
    for (const Dragged& d : DraggedItems()) Tidy(d);
  }
};

}  // namespace living_room_test
