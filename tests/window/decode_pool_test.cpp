// The picture decoders' threads: every job gets the picture its own work made, a job dropped
// before it begins is never decoded, and closing with work queued finishes what is under way and
// drops the rest, each job answered.
#include "platform/sdl/decode_pool.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/png_rows.h"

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

}  // namespace
