// Leaving a screen while it sounds, in every room: by its back button (which hides the screen),
// by the way home (which replaces the scene) or by the menu's exit (which quits). Once the click
// has rung out nothing of the screen left behind is heard, and nothing of it starts later. Each
// case is a scripted play made of a moment of the game and a way out of it. A recipe or a hunt
// has no way home of its own: home is on the kitchen screen and the room screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/play/play.h"
#include "support/game_fixture.h"

namespace {

struct Room {
  const char* start;  // play lines that launch the room
  const char* theme;  // the room's theme, which plays on over a back step
  const char* menu;   // the menu button, and the gated exit of its menu
  const char* exit;
};

const Room kHub{"start \"House Scene\"\n", "theme_house", "Hub/MenuButton",
                "Hub/MainMenu/Panel/ExitButton"};
const Room kKitchen{"start \"Kitchen Scene\"\n", "theme_kitchen", "Kitchen/MenuButton",
                    "Kitchen/MainMenu/Panel/ExitButton"};
const Room kBedroom{"seed 42\nstart \"Room Scene\"\n", "theme_bedroom", "MenuButton",
                    "MainMenu/Panel/ExitButton"};
const Room kLivingRoomWide{
    "platform desktop\nscreen 2400 1080\nstart \"House Scene\"\ntap Hub/LivingRoomButton\n"
    "frames 1\nexpect scene \"Living Room Scene\"\n",
    "theme_living_room", "LivingRoom/MenuButton", "LivingRoom/MainMenu/Panel/ExitButton"};
const Room kLivingRoomNarrow{
    "platform desktop\nscreen 1920 1080\nstart \"House Scene\"\ntap Hub/LivingRoomButton\n"
    "frames 1\nexpect scene \"Living Room Scene 1\"\n",
    "theme_living_room", "LivingRoom/MenuButton", "LivingRoom/MainMenu/Panel/ExitButton"};

struct Moment {
  std::string name{};
  const Room* room = nullptr;
  std::string reach{};                // play lines from the room's start to where the moment begins
  double lead = 0;                    // seconds after `reach` at which it is under way
  std::string underway{};             // expectations that hold while it lasts
  std::vector<std::string> sounds{};  // clips of the screen being left, besides the theme
  std::string back{};                 // the screen's back button, if it has one
  std::string home{};                 // the button to another scene, if the screen has one
  std::string homeScene = "House Scene";
  std::string homeTheme = "theme_house";
  bool exit = true;  // false when the moment is over before a held exit can quit
};

constexpr const char* kCakeDone =
    "tap Kitchen/KitchenScreen/CakeEntry\n"
    "drag Kitchen/CakeScreen/Eggs to Kitchen/CakeScreen/Bowl\n"
    "drag Kitchen/CakeScreen/Milk to Kitchen/CakeScreen/Bowl\n"
    "drag Kitchen/CakeScreen/Butter to Kitchen/CakeScreen/Bowl\n"
    "drag Kitchen/CakeScreen/Salt to Kitchen/CakeScreen/Bowl\n"
    "drag Kitchen/CakeScreen/Sugar to Kitchen/CakeScreen/Bowl\n"
    "drag Kitchen/CakeScreen/Flour to Kitchen/CakeScreen/Bowl\n";
constexpr const char* kPancakeDone =
    "tap Kitchen/KitchenScreen/PancakeEntry\n"
    "drag Kitchen/PancakeScreen/Eggs to Kitchen/PancakeScreen/Bowl\n"
    "drag Kitchen/PancakeScreen/Milk to Kitchen/PancakeScreen/Bowl\n"
    "drag Kitchen/PancakeScreen/Butter to Kitchen/PancakeScreen/Bowl\n"
    "drag Kitchen/PancakeScreen/Salt to Kitchen/PancakeScreen/Bowl\n"
    "drag Kitchen/PancakeScreen/Sugar to Kitchen/PancakeScreen/Bowl\n"
    "drag Kitchen/PancakeScreen/Flour to Kitchen/PancakeScreen/Bowl\n";
constexpr const char* kBurgerDone =
    "tap Kitchen/KitchenScreen/BurgerEntry\n"
    "drag Kitchen/BurgerScreen/Meat to Kitchen/BurgerScreen/Plate\n"
    "drag Kitchen/BurgerScreen/Cheese to Kitchen/BurgerScreen/Plate\n"
    "drag Kitchen/BurgerScreen/Tomatoes to Kitchen/BurgerScreen/Plate\n"
    "drag Kitchen/BurgerScreen/Lettuce to Kitchen/BurgerScreen/Plate\n"
    "drag Kitchen/BurgerScreen/Onions to Kitchen/BurgerScreen/Plate\n"
    "drag Kitchen/BurgerScreen/TopBread to Kitchen/BurgerScreen/Plate\n";
constexpr const char* kPizzaDone =
    "tap Kitchen/KitchenScreen/PizzaEntry\n"
    "drag Kitchen/PizzaScreen/Olives to Kitchen/PizzaScreen/PizzaBase\n"
    "drag Kitchen/PizzaScreen/Salami to Kitchen/PizzaScreen/PizzaBase\n"
    "drag Kitchen/PizzaScreen/Pepper to Kitchen/PizzaScreen/PizzaBase\n"
    "drag Kitchen/PizzaScreen/Cheese to Kitchen/PizzaScreen/PizzaBase\n"
    "drag Kitchen/PizzaScreen/Tomatoes to Kitchen/PizzaScreen/PizzaBase\n";
constexpr const char* kTidied =
    "tap LivingRoom/Room/Painting\n"
    "drag LivingRoom/Foreground/FloorBooks to LivingRoom/Room/Bookshelf\n"
    "drag LivingRoom/Foreground/WindowCushion to LivingRoom/Room/Couch\n"
    "drag LivingRoom/Foreground/FloorLamp to LivingRoom/Room/LampTable\n"
    "drag LivingRoom/Foreground/CouchMug to LivingRoom/Room/MugTable\n"
    "drag LivingRoom/Foreground/FloorPens to LivingRoom/Room/Sideboard\n"
    "drag LivingRoom/Foreground/WateringCan to LivingRoom/Room/Plant\n"
    "drag LivingRoom/Foreground/FloorTrash to LivingRoom/Room/Bin\n";
constexpr const char* kApplause = "expect playing clapping\n";

// The first find of a hunt: its applause starts with the tap.
Moment Find(const std::string& name, const std::string& entry, const std::string& screen) {
  return {.name = name,
          .room = &kBedroom,
          .reach = "tap RoomCanvas/" + entry + "\nwait 1.0\ntap match " + screen +
                   "/Popup/CollectibleImg in " + screen + "\n",
          .lead = 0.0,
          .underway = "expect shown " + screen + "/Clap\n" + kApplause,
          .sounds = {"clapping"},
          .back = screen + "/BackButton"};
}

// A recipe's applause, or its blender, some seconds after its last ingredient.
Moment Recipe(const std::string& name, const char* done, const std::string& screen, double lead,
              const std::string& shown, std::vector<std::string> sounds) {
  const std::string applause = shown == "Clap" ? kApplause : "";
  return {.name = name,
          .room = &kKitchen,
          .reach = done,
          .lead = lead,
          .underway = "expect shown Kitchen/" + screen + "/" + shown + "\n" + applause,
          .sounds = std::move(sounds),
          .back = "Kitchen/" + screen + "/BackButton"};
}

// A room's or the hub's own screen, where only its theme plays.
Moment Screen(const std::string& name, const Room& room, const std::string& home) {
  return {.name = name,
          .room = &room,
          .lead = 0.0,
          .underway = std::string("expect playing ") + room.theme + "\n",
          .home = home};
}

std::vector<Moment> Moments() {
  Moment hub = Screen("Hub", kHub, "Hub/KitchenButton");
  hub.homeScene = "Kitchen Scene";
  hub.homeTheme = "theme_kitchen";
  std::vector<Moment> m = {
      hub,
      Screen("KitchenScreen", kKitchen, "Kitchen/KitchenScreen/HouseButton"),
      {.name = "CakeBoom",
       .room = &kKitchen,
       .reach = "tap Kitchen/KitchenScreen/CakeEntry\n"
                "drag Kitchen/CakeScreen/Eggs to Kitchen/CakeScreen/Bowl\n",
       .lead = 0.0,
       .underway = "expect playing boom\n",
       .sounds = {"boom"},
       .back = "Kitchen/CakeScreen/BackButton",
       .exit = false},
      Recipe("CakeBlender", kCakeDone, "CakeScreen", 1.2, "Blender", {"boom", "clapping"}),
      Recipe("CakeApplause", kCakeDone, "CakeScreen", 3.5, "Clap", {"clapping"}),
      Recipe("PancakeBlender", kPancakeDone, "PancakeScreen", 1.2, "Blender", {"boom", "clapping"}),
      Recipe("PancakeApplause", kPancakeDone, "PancakeScreen", 3.5, "Clap", {"clapping"}),
      Recipe("BurgerApplause", kBurgerDone, "BurgerScreen", 1.0, "Clap", {"clapping"}),
      Recipe("PizzaApplause", kPizzaDone, "PizzaScreen", 1.0, "Clap", {"clapping"}),
      Screen("LivingRoom", kLivingRoomWide, "LivingRoom/BackButton"),
      Screen("RoomScreen", kBedroom, "RoomCanvas/BackButton"),
      Find("ClosetApplause", "ClosetButton", "ClosetCanvas"),
      Find("DeskApplause", "DeskButton", "DeskCanvas"),
      Find("SpaceApplause", "WallpaperButton", "WallpaperCanvas"),
      Find("PoolApplause", "WindowButton", "WindowCanvas"),
  };
  for (const Room* room : {&kLivingRoomWide, &kLivingRoomNarrow})
    m.push_back({.name = room == &kLivingRoomWide ? "LivingRoomApplause" : "LivingRoom1Applause",
                 .room = room,
                 .reach = kTidied,
                 .lead = 1.0,
                 .underway = std::string("expect shown LivingRoom/Clap\n") + kApplause,
                 .sounds = {"clapping"},
                 .home = "LivingRoom/BackButton"});
  return m;
}

enum class Way { kBack, kHome, kExit };

struct Case {
  Moment moment;
  Way way;
};

// The last look at the moment, 1.9 s into the exit's hold, is this long after the menu opens.
constexpr double kExitLook = 1.9;

std::string Play(const Case& c) {
  const Moment& m = c.moment;
  const Room& room = *m.room;
  std::ostringstream p;
  p << room.start << m.reach;
  auto silent = [&](bool theme) {
    for (const std::string& s : m.sounds) p << "expect silent " << s << "\n";
    if (theme) p << "expect silent " << room.theme << "\n";
  };
  switch (c.way) {
    case Way::kBack:
      if (m.lead > 0) p << "wait " << m.lead << "\n";
      p << m.underway << "tap " << m.back << "\nexpect running\nexpect playing click\n";
      silent(false);
      p << "expect playing " << room.theme << "\n";
      break;
    case Way::kHome:
      if (m.lead > 0) p << "wait " << m.lead << "\n";
      p << m.underway << "tap " << m.home << "\nexpect scene \"" << m.homeScene
        << "\"\nexpect playing click\n";
      silent(true);
      // The next scene's theme starts in its first frame.
      p << "frames 1\nexpect playing " << m.homeTheme << "\n";
      break;
    case Way::kExit:
      // The menu opens early enough that the moment is still under way at the last look, just
      // before the two-second hold quits the game.
      if (m.lead > kExitLook) p << "wait " << m.lead - kExitLook << "\n";
      p << "tap " << room.menu << "\npress " << room.exit << "\nwait 1.9\nexpect running\n"
        << m.underway << "wait 0.2\nexpect quit\n";
      silent(true);
      return p.str();
  }
  // The click rings out, and nothing of the old screen starts again later (the applause the
  // blender would have led to, say).
  p << "wait 0.5\nexpect silent click\nwait 5\n";
  for (const std::string& s : m.sounds) p << "expect not played " << s << "\n";
  silent(false);
  return p.str();
}

std::string CaseName(const Case& c) {
  const char* way[] = {"Back", "Home", "Exit"};
  return c.moment.name + way[static_cast<int>(c.way)];
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Moment& m : Moments()) {
    if (!m.back.empty()) cases.push_back({m, Way::kBack});
    if (!m.home.empty()) cases.push_back({m, Way::kHome});
    if (m.exit) cases.push_back({m, Way::kExit});
  }
  return cases;
}

// gtest names the case; its bytes would say nothing.
void PrintTo(const Case& c, std::ostream* os) {
  *os << CaseName(c);
}

class LeavingSounds : public ::testing::TestWithParam<Case> {};

TEST_P(LeavingSounds, NothingOfTheOldScreenSoundsAfterTheClick) {
  engine::GameData& game = testing_support::RealGame();
  const std::string play = Play(GetParam());
  engine::PlayOptions options;
  std::ostringstream out;
  game::ResetStatics();
  EXPECT_EQ(engine::RunPlayText(play, GetParam().moment.name + ".play", game.assets, *game.scenes,
                                options, out),
            0)
      << out.str() << "\nthe play:\n"
      << play;
}

std::string CaseTestName(const ::testing::TestParamInfo<Case>& info) {
  return CaseName(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, LeavingSounds, ::testing::ValuesIn(Cases()), CaseTestName);

}  // namespace
