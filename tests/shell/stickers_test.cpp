// Every sticker of the hub's shelf, earned by playing the whole game through the real pointer
// path (the game's own autoplay), then seen on the hub of the next launch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/play/play.h"
#include "support/game_fixture.h"

namespace {

TEST(Stickers, TheWholeGameFillsTheShelf) {
  engine::GameData& game = testing_support::RealGame();
  std::ifstream in(game.assetsDir / "autoplay.play");
  std::stringstream play;
  play << in.rdbuf() << "\nstart \"House Scene\"\n";
  const char* stickers[] = {"cake",   "pancake", "burger", "pizza", "living_room",
                            "closet", "desk",    "space",  "pool"};
  for (const char* s : stickers) play << "expect shown Hub/Shelf/" << s << "/Sticker\n";

  engine::Progress progress;
  engine::PlayOptions options;
  options.progress = &progress;
  std::ostringstream out;
  game::ResetStatics();
  EXPECT_EQ(
      engine::RunPlayText(play.str(), "autoplay + shelf", game.assets, *game.scenes, options, out),
      0)
      << out.str();
  EXPECT_EQ(progress.stickers().size(), std::size(stickers));
}

}  // namespace
