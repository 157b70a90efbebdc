// The progress record on disk: what it reads back, what damage it survives and how it behaves
// where it cannot write. Every case ends with the game able to play on.
#include "platform/progress.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Stickers = std::vector<std::string>;

class ProgressFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "littlehouse-progress-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path File() const { return dir_ / engine::Progress::kFileName; }
  void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  std::string ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A launch: a new record kept in the folder, its log lines collected.
  engine::Progress Launch(const fs::path& dir) {
    engine::Progress p;
    p.Keep(dir, [this](std::string_view line) { log_.emplace_back(line); });
    return p;
  }
  engine::Progress Launch() { return Launch(dir_); }
  bool NothingLeftBeside() const {
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename() != engine::Progress::kFileName) return false;
    return true;
  }

  fs::path dir_;
  std::vector<std::string> log_;
};

TEST_F(ProgressFile, WhatIsEarnedIsThereAtTheNextLaunch) {
  {
    engine::Progress first = Launch();
    EXPECT_TRUE(first.stickers().empty());
    first.Earn("cake");
    first.Earn("pool");
    first.Earn("cake");  // once only
  }
  engine::Progress second = Launch();
  EXPECT_EQ(second.stickers(), (Stickers{"cake", "pool"}));
  EXPECT_TRUE(second.Has("pool"));
  EXPECT_FALSE(second.Has("desk"));
  EXPECT_EQ(ReadFile(), engine::Progress::Write({"cake", "pool"}));
  EXPECT_TRUE(NothingLeftBeside());
  EXPECT_TRUE(log_.empty());  // a first launch without a file is not a fault
}

TEST_F(ProgressFile, ClearedProgressStaysCleared) {
  Launch().Earn("living_room");
  Launch().Clear();
  EXPECT_TRUE(Launch().stickers().empty());
  EXPECT_TRUE(log_.empty());
}

TEST_F(ProgressFile, MadeWhenTheFolderIsMissing) {
  Launch(dir_ / "a" / "b").Earn("desk");
  EXPECT_EQ(Launch(dir_ / "a" / "b").stickers(), (Stickers{"desk"}));
}

// Damage of every kind: a fresh record, one log line, and the next achievement saved whole.
TEST_F(ProgressFile, DamagedRecordsStartAfresh) {
  const std::string whole = engine::Progress::Write({"cake", "burger", "space"});
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"header only", "little house progress 1\n"},
      {"another header", "little house progress 2\nsticker cake\nend 1\n"},
      {"no count", "little house progress 1\nsticker cake\n"},
      {"wrong count", "little house progress 1\nsticker cake\nend 2\n"},
      {"count not a number", "little house progress 1\nsticker cake\nend one\n"},
      {"something after the end", whole + "sticker desk\n"},
      {"a stray line", "little house progress 1\nhello\nend 0\n"},
      {"capitals", "little house progress 1\nsticker Cake\nend 1\n"},
      {"a space in a name", "little house progress 1\nsticker ca ke\nend 1\n"},
      {"empty name", "little house progress 1\nsticker \nend 1\n"},
      {"name too long", "little house progress 1\nsticker " + std::string(41, 'a') + "\nend 1\n"},
      {"twice the same", "little house progress 1\nsticker cake\nsticker cake\nend 2\n"},
      {"carriage returns", "little house progress 1\r\nsticker cake\r\nend 1\r\n"},
      {"zero bytes", std::string("little house progress 1\nsticker c\0ke\nend 1\n", 43)},
      {"binary", "\x89PNG\r\n\x1a\n\xff\xfe\x00\x01"},
      {"huge", "little house progress 1\n" + std::string(20000, 'x') + "\nend 0\n"},
  };
  // Cut short at every byte: a power cut in the middle of a write that was not atomic.
  for (size_t n = 0; n < whole.size(); ++n)
    damaged.push_back({"cut at " + std::to_string(n), whole.substr(0, n)});

  for (const auto& [name, text] : damaged) {
    SCOPED_TRACE(name);
    WriteFile(text);
    log_.clear();
    engine::Progress p = Launch();
    EXPECT_TRUE(p.stickers().empty());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("damaged"), std::string::npos) << log_[0];
    p.Earn("pizza");
    EXPECT_EQ(ReadFile(), engine::Progress::Write({"pizza"}));
  }
}

TEST_F(ProgressFile, AFolderWhereTheFileShouldBeIsOneLogLine) {
  fs::create_directory(File());
  engine::Progress p = Launch();
  EXPECT_TRUE(p.stickers().empty());
  EXPECT_EQ(log_.size(), 1u);
  p.Earn("cake");  // cannot replace a folder: noted, and the game plays on
  EXPECT_TRUE(p.Has("cake"));
  EXPECT_EQ(log_.size(), 2u);
}

// Places nothing can be written to, whoever runs the test (root included): the stickers are kept
// for this launch, and the failing saves are one log line.
TEST_F(ProgressFile, AnUnwritablePlacePlaysOn) {
  std::ofstream(dir_ / "plain-file") << "x";
  for (const fs::path& place :
       {fs::path("/proc/littlehouse-progress-test"), dir_ / "plain-file" / "progress"}) {
    SCOPED_TRACE(place.string());
    log_.clear();
    engine::Progress p = Launch(place);
    const size_t atLaunch = log_.size();  // a first launch, or one line on what cannot be read
    EXPECT_LE(atLaunch, 1u);
    p.Earn("cake");
    p.Earn("desk");
    EXPECT_EQ(p.stickers(), (Stickers{"cake", "desk"}));
    ASSERT_EQ(log_.size(), atLaunch + 1);  // the second failure in a row says nothing new
    EXPECT_NE(log_.back().find("cannot save"), std::string::npos) << log_.back();
  }
}

// A full disk: the write of the new record fails part way; the old record is left whole and no
// temporary file is left behind.
TEST_F(ProgressFile, AFullDiskKeepsTheOldRecord) {
  Launch().Earn("cake");
  const std::string before = ReadFile();
  engine::Progress p = Launch();

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = old;
  tiny.rlim_cur = 8;  // bytes: fewer than the record's first line
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  p.Earn("pancake");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);

  EXPECT_TRUE(p.Has("pancake"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("cannot save"), std::string::npos) << log_[0];
  EXPECT_EQ(ReadFile(), before);
  EXPECT_TRUE(NothingLeftBeside());

  // Room again: the next sticker saves everything this launch has earned.
  p.Earn("desk");
  EXPECT_EQ(ReadFile(), engine::Progress::Write({"cake", "pancake", "desk"}));
  EXPECT_EQ(log_.size(), 1u);
}

TEST(ProgressText, ReadsWhatItWrites) {
  for (const Stickers& s : {Stickers{}, Stickers{"cake"}, Stickers{"a", "b_2", "living_room"}})
    EXPECT_EQ(engine::Progress::Read(engine::Progress::Write(s)), s);
}

}  // namespace
