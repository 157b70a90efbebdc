// A few threads that decode pictures, so that the backgrounds a new scene shows decode side by
// side while the window's thread waits for them or goes on drawing. The textures are still made
// on the window's thread: an SDL renderer is not to be used from another.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class DecodePool {
 public:
  // The work of one picture, run on a worker: the picture, or null with `error` said.
  using Work = std::function<SDL_Surface*(std::string& error)>;

  // One picture asked for; shared by the asker and the pool, so either may let go first.
  class Job {
   public:
    ~Job();
    // Waits until the picture is done or the performance counter passes `until`; true when
    // done (a job dropped unstarted counts as done, without a picture).
    bool Wait(Uint64 until);
    // The picture once Wait returned true, which the caller then owns; null on failure, with
    // error() saying why.
    SDL_Surface* Take();
    const std::string& error() const { return error_; }
    // Not wanted any more: a job not yet begun is never decoded.
    void Drop();

   private:
    friend class DecodePool;
    explicit Job(Work work) : work_(std::move(work)) {}
    Work work_;
    std::mutex mutex_;
    std::condition_variable doneSignal_;
    bool done_ = false, dropped_ = false;
    SDL_Surface* surface_ = nullptr;
    std::string error_;
  };

  // Half the cores, two to eight: a room's backgrounds decode side by side, and the window's
  // thread and the sound keep theirs.
  static int DefaultThreads();
  explicit DecodePool(int threads = DefaultThreads());
  // Jobs not begun are dropped, those under way finish, and the workers are joined.
  ~DecodePool();
  DecodePool(const DecodePool&) = delete;
  DecodePool& operator=(const DecodePool&) = delete;

  // Queued behind the jobs asked for before it.
  std::shared_ptr<Job> Start(Work work);
  // Queued ahead of them: a share of a picture already under way (png_bands.h).
  std::shared_ptr<Job> StartNext(Work work);
  // `piece` for 0 to `pieces` - 1, each once, by this thread and those of the pool's that come to
  // help (ahead of its queue); returns when all are done, false when any failed. A helper that
  // comes when every piece is taken has nothing to do: this thread waits only for pieces under way.
  bool Share(int pieces, const std::function<bool(int)>& piece);
  int threads() const { return int(workers_.size()); }

 private:
  std::shared_ptr<Job> Queue(Work work, bool first);
  void Serve();
  static void Finish(Job& job, SDL_Surface* surface, std::string error);

  std::mutex mutex_;
  std::condition_variable workSignal_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace engine
