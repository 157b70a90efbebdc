// The sprites' size list the browser build ships beside its SVGs: a listed SVG takes the list's
// size without being read, an unlisted one is still read, and a damaged list is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets.h"

namespace {

namespace fs = std::filesystem;

class SpriteSizeList : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("littlehouse_sizes_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  bool Load(std::string* error) { return catalog_.Load(dir_, dir_, error); }

  fs::path dir_;
  engine::AssetCatalog catalog_;
};

TEST_F(SpriteSizeList, ListedSvgTakesItsSizeUnreadAndOthersAreRead) {
  // Not even XML: read, it would fail the load.
  Write("listed.svg", "size-only stand-in");
  Write("read.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="34"/>)");
  // A name listed with no SVG makes no sprite.
  Write(engine::AssetCatalog::kSizeList, "listed 300 200\nghost 5 5\n");
  std::string error;
  ASSERT_TRUE(Load(&error)) << error;
  const engine::Sprite* listed = catalog_.FindSprite("listed");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->width, 300);
  EXPECT_EQ(listed->height, 200);
  EXPECT_EQ(listed->file, dir_ / "listed.svg");
  const engine::Sprite* read = catalog_.FindSprite("read");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->width, 12);
  EXPECT_EQ(read->height, 34);
  EXPECT_EQ(catalog_.FindSprite("ghost"), nullptr);
}

TEST_F(SpriteSizeList, DamagedLineIsRefusedWithItsLineNumber) {
  Write("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)");
  for (const char* bad : {"a 30", "a x 40", "a 30 40 more", "a 0 40", "a 5000 5000", "a -3 4"}) {
    SCOPED_TRACE(bad);
    Write(engine::AssetCatalog::kSizeList, std::string("a 30 40\n") + bad + "\n");
    engine::AssetCatalog catalog;
    std::string error;
    EXPECT_FALSE(catalog.Load(dir_, dir_, &error));
    EXPECT_NE(error.find(std::string(engine::AssetCatalog::kSizeList) + ":2:"), std::string::npos)
        << error;
  }
}

}  // namespace
