// Kiosk mode on the real scenes: every menu opens without its exit, Escape included, and holding
// where the exit would be quits nothing.
#include <gtest/gtest.h>

#include "shell/hold_gate.h"
#include "support/game_fixture.h"

namespace {

struct Menu {
  const char* scene;
  const char* menu;
};

class Kiosk : public testing_support::GameTest, public ::testing::WithParamInterface<Menu> {};

TEST_P(Kiosk, TheBackKeyOpensTheMenuWithoutItsExit) {
  // Set before Open, so that the scene already starts up in kiosk mode.
  game::HoldGate::kiosk = true;
  Open(GetParam().scene);
  eng().PressBack();
  Frames(1);
  const std::string menu = GetParam().menu;
  // With the menu closed the exit checks below would pass without proving anything, so a failure
  // here ends the test.
  ASSERT_TRUE(Obj(menu).activeInHierarchy());
  EXPECT_TRUE(Obj(menu + "/Panel/FirstButton").activeInHierarchy());
  EXPECT_FALSE(Obj(menu + "/Panel/ExitButton").activeSelf());

  // The exit is switched off, so the test presses the spot where it would be, by coordinates.
  // Three seconds there outlasts the two-second hold that quits outside kiosk mode.
  const engine::Vec2 where = Centre(Obj(menu + "/Panel/ExitButton"));
  runtime.Press(where.x, where.y);
  Seconds(3);
  runtime.Release(where.x, where.y);
  Frames(1);
  EXPECT_FALSE(eng().quitRequested());
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, Kiosk,
                         ::testing::Values(Menu{"House Scene", "Hub/MainMenu"},
                                           Menu{"Kitchen Scene", "Kitchen/MainMenu"},
                                           Menu{"Living Room Scene 1", "LivingRoom/MainMenu"},
                                           Menu{"Room Scene", "MainMenu"}));

}  // namespace
