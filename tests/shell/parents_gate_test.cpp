// The parents' gate in every menu, each wired by its own room's controller, on the real scenes: a
// child's quick taps on exit or on clearing the stickers do nothing; a two-second hold quits with
// the menu's click, or clears the record. In kiosk mode neither is there, Escape included, and
// holding where the exit would be quits nothing.
#include <gtest/gtest.h>

#include "shell/hold_gate.h"
#include "support/game_fixture.h"

namespace {

struct Menu {
  const char* scene;
  const char* menu;
};

class ParentsGate : public testing_support::GameTest, public ::testing::WithParamInterface<Menu> {
 protected:
  // Opens the scene and its menu, as Escape (or the Android back key) does.
  void OpenMenu() {
    Open(GetParam().scene);
    eng().PressBack();
    Frames(1);
    ASSERT_TRUE(Obj(GetParam().menu).activeInHierarchy());
  }
  std::string Button(const char* name) const {
    return std::string(GetParam().menu) + "/Panel/" + name;
  }
  // A child's ten quick taps, about six a second.
  void TenTaps(const std::string& button) {
    for (int i = 0; i < 10; ++i) {
      Tap(button);
      Frames(6);
    }
  }
};

TEST_P(ParentsGate, QuickTapsOnExitNeverQuitAndATwoSecondHoldDoes) {
  OpenMenu();
  const std::string exit = Button("ExitButton");
  const size_t before = runtime.heard().size();
  TenTaps(exit);
  EXPECT_FALSE(eng().quitRequested());
  EXPECT_FALSE(StartedSince(before, "click"));

  Press(exit);
  Seconds(1.8);
  EXPECT_FALSE(eng().quitRequested()) << "a hold short of two seconds";
  EXPECT_TRUE(Obj(exit + "/Ring6").activeSelf()) << "the ring fills while held";
  Seconds(0.25);
  EXPECT_TRUE(eng().quitRequested());
  EXPECT_TRUE(StartedSince(before, "click"));
}

TEST_P(ParentsGate, QuickTapsClearNothingAndATwoSecondHoldClearsTheStickers) {
  OpenMenu();
  eng().progress().Earn("cake");
  const std::string clear = Button("ClearProgressButton");
  TenTaps(clear);
  EXPECT_TRUE(eng().progress().Has("cake"));

  Press(clear);
  Seconds(2.05);
  Release();
  EXPECT_FALSE(eng().progress().Has("cake"));
  EXPECT_FALSE(eng().quitRequested());
  EXPECT_TRUE(Obj(GetParam().menu).activeInHierarchy()) << "the menu stays open";
}

TEST_P(ParentsGate, KioskMenusHaveNoExitAndNoClearing) {
  game::HoldGate::kiosk = true;
  OpenMenu();
  EXPECT_TRUE(Obj(Button("FirstButton")).activeInHierarchy());
  EXPECT_FALSE(Obj(Button("ExitButton")).activeSelf());
  EXPECT_FALSE(Obj(Button("ClearProgressButton")).activeSelf());

  eng().progress().Earn("cake");
  for (const char* name : {"ExitButton", "ClearProgressButton"}) {
    const engine::Vec2 where = Centre(Obj(Button(name)));
    runtime.Press(where.x, where.y);
    Seconds(3);
    runtime.Release(where.x, where.y);
    Frames(1);
  }
  EXPECT_FALSE(eng().quitRequested());
  EXPECT_TRUE(eng().progress().Has("cake"));
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, ParentsGate,
                         ::testing::Values(Menu{"House Scene", "Hub/MainMenu"},
                                           Menu{"Kitchen Scene", "Kitchen/MainMenu"},
                                           Menu{"Living Room Scene 1", "LivingRoom/MainMenu"},
                                           Menu{"Living Room Scene", "LivingRoom/MainMenu"},
                                           Menu{"Room Scene", "MainMenu"}),
                         [](const auto& info) {
                           std::string n = info.param.scene;
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace
