// Helpers for the bedroom's tests: the four hunts as a table, and a way to learn a hunt's target
// order for a seed so a test can tap the next target before the bubble has shown it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "bedroom/collectible_hunt.h"
#include "support/game_fixture.h"

namespace bedroom_test {

struct Hunt {
  const char* screen;   // the hunt screen, top level in "Room Scene"
  const char* entry;    // its button on the room screen
  const char* copyTag;  // the scenery copy's tag, or "" for none
  int copySibling;
  bool* spawnFlag;
};

inline const Hunt kCloset{"ClosetCanvas", "RoomCanvas/ClosetButton", "clothes", 1,
                          &game::ClosetRandomSpawning::spawnCloset};
inline const Hunt kDesk{"DeskCanvas", "RoomCanvas/DeskButton", "", 0,
                        &game::DeskRandomSpawning::spawnDesk};
inline const Hunt kSpace{"WallpaperCanvas", "RoomCanvas/WallpaperButton", "", 0,
                         &game::SpaceRandomSpawning::spawnSpace};
inline const Hunt kPool{"WindowCanvas", "RoomCanvas/WindowButton", "pool", 4,
                        &game::PoolRandomSpawning::spawnPool};
inline const Hunt kAllHunts[] = {kCloset, kDesk, kSpace, kPool};
inline void PrintTo(const Hunt& h, std::ostream* os) {
  *os << h.screen;
}

class BedroomTest : public testing_support::GameTest {
 protected:
  static constexpr int kFramesPerSecond = 60;

  void OpenRoom(uint64_t seed = 1) { Open("Room Scene", seed); }

  std::string Item(const Hunt& h, int k) {
    return std::string(h.screen) + "/Item" + std::to_string(k);
  }
  std::string Path(const Hunt& h, const std::string& child) {
    return std::string(h.screen) + "/" + child;
  }
  game::CollectibleHunt& Script(const Hunt& h) {
    return *Obj(h.screen).GetScript<game::CollectibleHunt>();
  }
  bool Shown(const std::string& path) { return Obj(path).activeSelf(); }
  std::string SpriteOf(const std::string& path) { return Obj(path).image->sprite->name; }
  std::string Target(const Hunt& h) { return SpriteOf(Path(h, "Popup/CollectibleImg")); }
  // The button that shows the bubble's picture.
  int ItemShowingTarget(const Hunt& h) {
    for (int k = 0; k < 5; ++k)
      if (SpriteOf(Item(h, k)) == Target(h)) return k;
    ADD_FAILURE() << "no button shows " << Target(h);
    return 0;
  }
  int Claps() const {
    int n = 0;
    for (const auto& e : runtime.heard())
      n += e.kind == engine::HeardEvent::Kind::kSoundStart && e.what == "clapping";
    return n;
  }

  // Calls the tap handler on each button in turn until one counts (it claps), so that the
  // already found ones are tried too: a target asked for twice would show up here.
  int ProbeNextTarget(const Hunt& h) {
    game::CollectibleHunt& hunt = Script(h);
    for (int k = 0; k < 5; ++k) {
      const int before = Claps();
      hunt.OnClickCollectible(&Obj(Item(h, k)));
      if (Claps() > before) return k;
    }
    ADD_FAILURE() << "no button counted";
    return -1;
  }
  std::vector<int> ProbeOrder(const Hunt& h) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) order.push_back(ProbeNextTarget(h));
    return order;
  }
  // The order of buttons that the first hunt entered after opening with this seed asks for.
  std::vector<int> LearnOrder(const Hunt& h, uint64_t seed) {
    OpenRoom(seed);
    Tap(h.entry);
    return ProbeOrder(h);
  }
  // Learns the order for the seed, then opens the room afresh and enters the same hunt again.
  std::vector<int> EnterWithKnownOrder(const Hunt& h, uint64_t seed) {
    std::vector<int> order = LearnOrder(h, seed);
    OpenRoom(seed);
    Tap(h.entry);
    return order;
  }
};

}  // namespace bedroom_test
