// The bedroom's hunts: a bubble shows one of five pictures at a time, in a random order, and the
// child finds and taps it on the screen. Four classes share this one implementation and differ in
// their screen fields, their spawn flag and the scenery copy (if any) placed at every hunt start.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script.h"

namespace game {

// The way back from a hunt screen to the room screen, shared by the back buttons and the end of a
// hunt. The look-ups by tag run while the hunt screen is still shown, so they reach only its own
// scenery copy and buttons; the screen is hidden last.
void ReturnToRoom(engine::Engine& engine, const engine::ObjRef& roomCanvas,
                  std::string_view copyTag, const engine::ObjRef& loading,
                  const engine::ObjRef& huntScreen);

// The tags of the scenery copies that the closet and pool hunts place at every start.
inline constexpr std::string_view kClothesTag = "clothes";
inline constexpr std::string_view kPoolTag = "pool";

class CollectibleHunt : public engine::Script {
 public:
  static constexpr int kCollectibles = 5;

  engine::ObjRef roomCanvas;
  std::vector<engine::ObjRef> buttons;
  std::vector<const engine::Sprite*> collectibles;
  engine::ObjRef popupPanel;
  engine::ObjRef collectibleImg;
  engine::AudioRef clapping;
  engine::ObjRef clap;

  void Bind(engine::Binder& b) override;
  void Update() override;
  void OnClickCollectible(engine::SceneObject* clicked);

 protected:
  // What one member names and owns differently.
  struct Member {
    std::string_view screenName;
    engine::ObjRef* screen;
    std::string_view loadingName;
    engine::ObjRef* loading;
    bool* spawnFlag;
    // The scenery templates copied at hunt start, and the tag the copy is removed by; none for
    // the hunts without scenery.
    std::string_view templatesName = {};
    std::vector<engine::ObjRef>* templates = nullptr;
    std::string_view copyTag = {};
  };
  explicit CollectibleHunt(Member member) : member_(member) {}

  // The member's own hunt start method.
  virtual void StartHunt() = 0;

  // Counter to zero, overlay and popup hidden, a new target order, the first popup in a second.
  void SpawnCollectibles();
  void ResetBoard();
  void DrawTargetOrder();
  // Copies a scenery template under this script's object, keeping its placement, at `sibling`.
  void PlaceCopy(const engine::ObjRef& original, int sibling);

 public:
  // Targets found in the current hunt, 0 to 5 (read by the long-running tests).
  int found() const { return noOfClicks; }

 private:
  engine::RoutineHandle WaitThenPopup(float waitTime);
  engine::RoutineHandle WaitThenPopupInactive(float waitTime);
  engine::RoutineHandle WaitAndExitClap(float waitTime);
  engine::RoutineHandle WaitAndQuit(float waitTime);
  void ShowTarget(int index);

  Member member_;
  std::array<std::string, kCollectibles> collectibleNames;
  std::array<const engine::Sprite*, kCollectibles> collectibleImages{};
  int noOfClicks = 0;
  engine::RoutineHandle routine;
  engine::RoutineHandle routineClap;
  engine::RoutineHandle routinePopup;
  engine::RoutineHandle routinePopupInactive;
};

class ClosetRandomSpawning : public CollectibleHunt {
 public:
  engine::ObjRef closetCanvas;
  engine::ObjRef loadingCloset;
  std::vector<engine::ObjRef> clothes;
  static inline bool spawnCloset = false;

  ClosetRandomSpawning()
      : CollectibleHunt({"closetCanvas", &closetCanvas, "loadingCloset", &loadingCloset,
                         &spawnCloset, "clothes", &clothes, kClothesTag}) {}

 private:
  void StartHunt() override { SpawnClosetCollectibles(); }
  void SpawnClosetCollectibles();
};

class DeskRandomSpawning : public CollectibleHunt {
 public:
  engine::ObjRef deskCanvas;
  engine::ObjRef loadingDesk;
  static inline bool spawnDesk = false;

  DeskRandomSpawning()
      : CollectibleHunt({"deskCanvas", &deskCanvas, "loadingDesk", &loadingDesk, &spawnDesk}) {}

 private:
  void StartHunt() override { SpawnDeskCollectibles(); }
  void SpawnDeskCollectibles() { SpawnCollectibles(); }
};

class SpaceRandomSpawning : public CollectibleHunt {
 public:
  engine::ObjRef spaceCanvas;
  engine::ObjRef loadingSpace;
  static inline bool spawnSpace = false;

  SpaceRandomSpawning()
      : CollectibleHunt({"spaceCanvas", &spaceCanvas, "loadingSpace", &loadingSpace, &spawnSpace}) {
  }

 private:
  void StartHunt() override { SpawnSpaceCollectibles(); }
  void SpawnSpaceCollectibles() { SpawnCollectibles(); }
};

class PoolRandomSpawning : public CollectibleHunt {
 public:
  engine::ObjRef poolCanvas;
  engine::ObjRef loadingPool;
  std::vector<engine::ObjRef> poolsceneTemplates;
  static inline bool spawnPool = false;

  PoolRandomSpawning()
      : CollectibleHunt({"poolCanvas", &poolCanvas, "loadingPool", &loadingPool, &spawnPool,
                         "poolsceneTemplates", &poolsceneTemplates, kPoolTag}) {}

  void Start() override;

 private:
  void StartHunt() override { SpawnPoolTemplate(); }
  void SpawnPoolTemplate();

  int poolsceneTemplatesLength = 0;
  int randTemplate = 0;
};

}  // namespace game
