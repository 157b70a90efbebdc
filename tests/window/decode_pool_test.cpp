// The picture decoders' threads: every job gets the picture its own work made, a job dropped
// before it begins is never decoded, and closing with work queued finishes what is under way and
// drops the rest, each job answered. Big pictures decoded a band per thread come out as one
// thread decodes them whole, and a broken band is said, not drawn.
#include "platform/sdl/decode_pool.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/picture_scales.h"
#include "platform/sdl/pictures.h"
#include "platform/sdl/png_bands.h"
#include "platform/sdl/png_rows.h"
#include "platform/sdl/shrink_bands.h"

namespace {

namespace fs = std::filesystem;
using engine::DecodePool;

SDL_Surface* Decode(const std::string& file, std::string& error) {
  engine::PngRows rows(file);
  rows.Step(~Uint64{0});
  SDL_Surface* s = rows.Take();
  if (!s) error = file;
  return s;
}

SDL_Surface* Whole(const std::string& file) {
  std::string error;
  return Decode(file, error);
}

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                    static_cast<const Uint8*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
      return false;
  return true;
}

// A job whose work waits until let go, so that the one worker is busy while others queue.
struct Blocker {
  std::promise<void> begun, release;
  std::shared_ptr<DecodePool::Job> Start(DecodePool& pool) {
    std::shared_future<void> go = release.get_future().share();
    return pool.Start([this, go](std::string&) {
      begun.set_value();
      go.wait();
      return SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_BGRA32);
    });
  }
};

#ifdef LITTLEHOUSE_PICTURES_DIR
// The build's pictures all asked for at once, decoded side by side: each as a decoding of its
// file alone on this thread makes it.
TEST(DecodePool, EveryPictureComesBackAsADecodingOfItsFileAloneMakesIt) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(LITTLEHOUSE_PICTURES_DIR))
    if (entry.path().extension() == ".png" &&
        entry.path().stem().string().find('@') == std::string::npos)
      files.push_back(entry.path().string());
  ASSERT_FALSE(files.empty());
  DecodePool pool(4);
  std::vector<std::shared_ptr<DecodePool::Job>> jobs;
  for (const std::string& f : files)
    jobs.push_back(pool.Start([f](std::string& error) { return Decode(f, error); }));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    ASSERT_TRUE(jobs[i]->Wait(~Uint64{0}));
    SDL_Surface* threaded = jobs[i]->Take();
    std::string error;
    SDL_Surface* alone = Decode(files[i], error);
    ASSERT_NE(threaded, nullptr) << jobs[i]->error();
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(SamePixels(threaded, alone));
    SDL_FreeSurface(threaded);
    SDL_FreeSurface(alone);
  }
}
#endif

TEST(DecodePool, AJobDroppedBeforeItBeginsIsNeverDecoded) {
  DecodePool pool(1);
  Blocker blocker;
  const auto busy = blocker.Start(pool);
  blocker.begun.get_future().wait();
  std::atomic<int> ran = 0;
  const auto dropped = pool.Start([&](std::string&) {
    ++ran;
    return SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_BGRA32);
  });
  dropped->Drop();
  blocker.release.set_value();
  EXPECT_TRUE(dropped->Wait(~Uint64{0}));
  EXPECT_EQ(dropped->Take(), nullptr);
  EXPECT_EQ(ran, 0);
  ASSERT_TRUE(busy->Wait(~Uint64{0}));
  SDL_FreeSurface(busy->Take());
}

// Asked for a picture still queued, a wait with a passed deadline returns at once.
TEST(DecodePool, AWaitPastItsDeadlineDoesNotWait) {
  DecodePool pool(1);
  Blocker blocker;
  const auto busy = blocker.Start(pool);
  const auto queued = pool.Start([](std::string& error) {
    error = "never";
    return nullptr;
  });
  EXPECT_FALSE(queued->Wait(SDL_GetPerformanceCounter()));
  EXPECT_EQ(queued->Take(), nullptr);
  blocker.release.set_value();
  EXPECT_TRUE(queued->Wait(~Uint64{0}));
  EXPECT_EQ(queued->error(), "never");
  ASSERT_TRUE(busy->Wait(~Uint64{0}));
  SDL_FreeSurface(busy->Take());
}

TEST(DecodePool, ClosingFinishesTheJobUnderWayAndDropsTheQueuedOnes) {
  auto pool = std::make_unique<DecodePool>(1);
  Blocker blocker;
  const auto busy = blocker.Start(*pool);
  blocker.begun.get_future().wait();
  std::atomic<int> ran = 0;
  std::vector<std::shared_ptr<DecodePool::Job>> queued;
  for (int i = 0; i < 3; ++i)
    queued.push_back(pool->Start([&](std::string&) {
      ++ran;
      return SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_BGRA32);
    }));
  std::thread closing([&] { pool.reset(); });
  // The queued jobs are answered as the pool closes, before the busy one is let go.
  for (const auto& job : queued) {
    EXPECT_TRUE(job->Wait(~Uint64{0}));
    EXPECT_EQ(job->Take(), nullptr);
    EXPECT_FALSE(job->error().empty());
  }
  blocker.release.set_value();
  closing.join();
  EXPECT_EQ(ran, 0);
  ASSERT_TRUE(busy->Wait(~Uint64{0}));
  SDL_Surface* s = busy->Take();
  EXPECT_NE(s, nullptr);
  SDL_FreeSurface(s);
}

#ifdef LITTLEHOUSE_PICTURES_DIR
// Every picture the build made, at every size, read as the build wrote it (in bands on four
// threads, or a small one in one band) as libpng decodes it whole; every big one (a background,
// 2560x1440 or more) is in bands.
TEST(PngBands, EveryBuiltPictureDecodesInBandsAsWhole) {
  engine::DecodePool pool(4);
  int checked = 0;
  std::vector<std::string> files;
  for (const auto& svg : fs::directory_iterator(fs::path(LITTLEHOUSE_ASSETS_DIR) / "sprites"))
    if (svg.path().extension() == ".svg")
      for (const engine::PictureScale& scale : engine::kPictureScales)
        files.push_back(
            (fs::path(LITTLEHOUSE_PICTURES_DIR) / engine::PictureFile(svg.path().stem(), scale))
                .string());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    bool banded = false;
    std::string error;
    SDL_Surface* bands = engine::DecodeBands(pool, file, banded, error);
    SDL_Surface* whole = Whole(file);
    ASSERT_NE(whole, nullptr);
    if (whole->w * whole->h >= 2560 * 1440) {
      EXPECT_TRUE(banded);
    }
    ASSERT_NE(bands, nullptr) << error;
    EXPECT_TRUE(SamePixels(bands, whole));
    checked += banded;
    SDL_FreeSurface(bands);
    SDL_FreeSurface(whole);
  }
  EXPECT_GT(checked, 0);
}

// The most one channel of two pictures of the same size differs by.
int Farthest(const SDL_Surface* a, const SDL_Surface* b) {
  int most = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < 4 * a->w; ++x)
      most = std::max(most, std::abs(int(static_cast<const Uint8*>(a->pixels)[y * a->pitch + x]) -
                                     int(static_cast<const Uint8*>(b->pixels)[y * b->pitch + x])));
  return most;
}

// A big picture made smaller on four threads is the same as on one, and close to what SDL's own
// filter makes of it (the same places sampled); shrunk to less than half it is SDL's.
TEST(ShrunkInBands, ThreadsMakeWhatOneThreadMakesAndSdlsFilterNearly) {
  const std::string file = (fs::path(LITTLEHOUSE_PICTURES_DIR) / "clap_confetti@2x.png").string();
  SDL_Surface* picture = Whole(file);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->w, 5120);
  const auto copy = [&] { return SDL_DuplicateSurface(picture); };
  engine::DecodePool pool(4);
  struct Size {
    int w, h;
    bool sdls;  // left to SDL's filter
  };
  for (const Size size : {Size{3840, 2160, false},
                          {2561, 1441, false},
                          {5119, 2879, false},
                          {4000, 1500, false},
                          {2000, 1125, true}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    SDL_Surface* threads = engine::ShrunkInBands(pool, copy(), size.w, size.h);
    SDL_Surface* one = engine::ShrunkInBands(copy(), size.w, size.h);
    SDL_Surface* sdl = engine::ShrunkTo(copy(), size.w, size.h);
    ASSERT_NE(threads, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(sdl, nullptr);
    ASSERT_EQ(threads->w, size.w);
    ASSERT_EQ(threads->h, size.h);
    EXPECT_TRUE(SamePixels(threads, one));
    if (size.sdls)
      EXPECT_TRUE(SamePixels(threads, sdl));
    else  // SDL adds up a rounded step, some 0.1 pixel off by a line's end at most
      EXPECT_LE(Farthest(threads, sdl), 24);
    for (SDL_Surface* s : {threads, one, sdl}) SDL_FreeSurface(s);
  }
  SDL_FreeSurface(picture);
}

// A background decoded for a 3840x2160 window is made smaller from its file's rows, never whole
// at its own size: the same pixels as made smaller once decoded, at any size it shrinks to on the
// way (a palette picture from its entries, the others from their colours). A file not of the size
// asked for is decoded as it is, for the caller to say so, and one wanted at its own size is not
// copied.
TEST(ShrunkInBands, ADecodingMadeSmallerOnTheWayIsTheSameAsShrunkAfter) {
  engine::DecodePool pool(4);
  // Palette pictures: opaque, with alpha, the busiest background; and an RGB one.
  for (const char* name :
       {"kitchen_bg@2x.png", "clap_confetti@2x.png", "space_bg@2x.png", "house_bg.png"}) {
    SCOPED_TRACE(name);
    const std::string file = (fs::path(LITTLEHOUSE_PICTURES_DIR) / name).string();
    SDL_Surface* whole = Whole(file);
    ASSERT_NE(whole, nullptr);
    const int fw = whole->w, fh = whole->h;
    // Three quarters (a 3840x2160 window's), just over half, just under the whole, and a
    // different share each way.
    for (const auto& [w, h] : {std::pair{fw * 3 / 4, fh * 3 / 4},
                               {fw / 2 + 1, fh / 2 + 1},
                               {fw - 1, fh - 1},
                               {fw * 25 / 32, fh * 13 / 25}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      const engine::PictureFit fit{fw, fh, w, h};
      bool fitted = false;
      std::string error;
      SDL_Surface* onTheWay = engine::DecodePicture(pool, file, &fit, fitted, error);
      SDL_Surface* after = engine::ShrunkInBands(SDL_DuplicateSurface(whole), fit.w, fit.h);
      ASSERT_NE(onTheWay, nullptr) << error;
      ASSERT_NE(after, nullptr);
      EXPECT_TRUE(fitted);
      EXPECT_TRUE(SamePixels(onTheWay, after));
      SDL_FreeSurface(onTheWay);
      SDL_FreeSurface(after);
    }
    SDL_FreeSurface(whole);

    // Not of the size asked for, or wanted at its own size.
    for (const engine::PictureFit other :
         {engine::PictureFit{fw / 2, fh / 2, fw / 3, fh / 3}, engine::PictureFit{fw, fh, fw, fh}}) {
      bool fitted = true;
      std::string error;
      SDL_Surface* as = engine::DecodePicture(pool, file, &other, fitted, error);
      ASSERT_NE(as, nullptr) << error;
      EXPECT_FALSE(fitted);
      EXPECT_EQ(as->w, fw);
      SDL_FreeSurface(as);
    }
  }
}

// A copy of a built background, spoiled in a way of its own.
class BrokenBands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("littlehouse_bands_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::ifstream in(fs::path(LITTLEHOUSE_PICTURES_DIR) / "house_bg.png", std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bytes_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Where the data of the file's `n`th chunk of that type begins, and its length.
  size_t Chunk(const char* type, int n, size_t& length) const {
    for (size_t at = 8; at + 12 <= bytes_.size();) {
      length = size_t(Uint8(bytes_[at])) << 24 | size_t(Uint8(bytes_[at + 1])) << 16 |
               size_t(Uint8(bytes_[at + 2])) << 8 | size_t(Uint8(bytes_[at + 3]));
      if (bytes_.compare(at + 4, 4, type) == 0 && n-- == 0) return at + 8;
      at += length + 12;
    }
    ADD_FAILURE() << "no " << type;
    return 0;
  }
  std::string Write() const {
    const fs::path file = dir_ / "house_bg.png";
    std::ofstream(file, std::ios::binary) << bytes_;
    return file.string();
  }
  fs::path dir_;
  std::string bytes_;
  engine::DecodePool pool_{3};
};

// A band that does not inflate: the picture is not made, and the file is named.
TEST_F(BrokenBands, ABandThatCannotBeDecodedFailsThePicture) {
  size_t length = 0;
  const size_t second = Chunk("IDAT", 1, length);
  ASSERT_GT(length, 0u);
  bytes_[second] = char(0xff);  // a final block of the reserved type
  const std::string file = Write();
  bool banded = false;
  std::string error;
  EXPECT_EQ(engine::DecodeBands(pool_, file, banded, error), nullptr);
  EXPECT_TRUE(banded);
  EXPECT_NE(error.find(file), std::string::npos) << error;
}

// A file whose bands do not add up (cut short, or its band rows not what its chunks hold) is
// left to the whole-file decoder, which reads what it can as any other PNG.
TEST_F(BrokenBands, BandsThatDoNotAddUpAreLeftToTheWholeDecoder) {
  const std::string original = Write();
  SDL_Surface* good = Whole(original);
  ASSERT_NE(good, nullptr);
  size_t length = 0;
  const size_t rows = Chunk("baND", 0, length);
  ASSERT_EQ(length, 4u);
  const size_t header = Chunk("IHDR", 0, length);
  bytes_.replace(rows, 4, bytes_, header + 4, 4);  // one band of every row
  const std::string other = Write();
  bool banded = true;
  std::string error;
  EXPECT_EQ(engine::DecodeBands(pool_, other, banded, error), nullptr);
  EXPECT_FALSE(banded);
  SDL_Surface* whole = Whole(other);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(SamePixels(whole, good));
  SDL_FreeSurface(whole);
  SDL_FreeSurface(good);

  bytes_.resize(Chunk("IDAT", 2, length) + length / 2);
  const std::string cut = Write();
  banded = true;
  EXPECT_EQ(engine::DecodeBands(pool_, cut, banded, error), nullptr);
  EXPECT_FALSE(banded);
  EXPECT_EQ(Whole(cut), nullptr);
}

// A PNG another program wrote (libpng's filtered rows) is not the build's: it is decoded whole,
// with the same pixels.
TEST_F(BrokenBands, AnotherWritersFileIsDecodedWhole) {
  SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormat(0, 61, 37, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(drawn, nullptr);
  for (int y = 0; y < drawn->h; ++y)
    for (int x = 0; x < drawn->w; ++x) {
      const Uint8 p[4] = {Uint8(4 * x), Uint8(6 * y), Uint8(x * y), Uint8(255 - 3 * x)};
      std::memcpy(static_cast<Uint8*>(drawn->pixels) + y * drawn->pitch + 4 * x, p, 4);
    }
  const std::string file = (dir_ / "gradient.png").string();
  ASSERT_EQ(IMG_SavePNG(drawn, file.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(drawn);
  bool banded = true;
  std::string error;
  EXPECT_EQ(engine::DecodeBands(pool_, file, banded, error), nullptr);
  EXPECT_FALSE(banded);
  SDL_Surface* decoded = engine::DecodePicture(pool_, file, error);
  SDL_Surface* whole = Whole(file);
  ASSERT_NE(decoded, nullptr) << error;
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(SamePixels(decoded, whole));
  SDL_FreeSurface(decoded);
  SDL_FreeSurface(whole);
}
#endif

}  // namespace
