/*
 * Runs picture decoding on worker threads that take jobs from one shared queue. A job goes from
 * the queue to a worker, which runs its work outside both locks and stores the surface or error in
 * the job, where the asker waits for it and takes it. The pool's mutex guards the queue and the
 * stop flag, and each job's own mutex guards its result. Work that is itself running on a worker
 * may split into pieces, since the splitting thread does pieces too.
 */
#include "platform/sdl/decode_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace engine {

#ifndef __EMSCRIPTEN__  // the browser decodes on threads of its own (png_rows_web.cpp)

DecodePool::Job::~Job() {
  // Frees only a picture nobody took: Take() leaves null here, which SDL ignores.
  SDL_FreeSurface(surface_);
}

bool DecodePool::Job::Wait(Uint64 until) {
  std::unique_lock lock(mutex_);
  if (done_) return true;
  if (until == ~Uint64{0}) {
    doneSignal_.wait(lock, [&] { return done_; });
    return true;
  }
  const Uint64 now = SDL_GetPerformanceCounter();
  // A deadline already past makes this a poll, and keeps the unsigned subtraction below from
  // wrapping.
  if (until <= now) return false;
  const auto left =
      std::chrono::duration<double>(double(until - now) / double(SDL_GetPerformanceFrequency()));
  return doneSignal_.wait_for(lock, left, [&] { return done_; });
}

SDL_Surface* DecodePool::Job::Take() {
  std::lock_guard lock(mutex_);
  if (!done_) return nullptr;
  SDL_Surface* s = surface_;
  surface_ = nullptr;
  return s;
}

void DecodePool::Job::Drop() {
  std::lock_guard lock(mutex_);
  dropped_ = true;
}

int DecodePool::DefaultThreads() {
  // An unknown core count is reported as 0 and gives 2 threads; 6 cores give 3, and 32 give 8.
  return std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 8);
}

DecodePool::DecodePool(int threads) {
  workers_.reserve(size_t(threads));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Serve(); });
}

DecodePool::~DecodePool() {
  std::deque<std::shared_ptr<Job>> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Emptied under the lock, so each queued job is finished either here or by a worker, and no
    // asker is left waiting.
    left.swap(queue_);
  }
  workSignal_.notify_all();
  for (const auto& job : left) Finish(*job, nullptr, "not decoded: the window closed");
  for (std::thread& t : workers_) t.join();
}

std::shared_ptr<DecodePool::Job> DecodePool::Start(Work work) {
  return Queue(std::move(work), false);
}

std::shared_ptr<DecodePool::Job> DecodePool::StartNext(Work work) {
  return Queue(std::move(work), true);
}

std::shared_ptr<DecodePool::Job> DecodePool::Queue(Work work, bool first) {
  std::shared_ptr<Job> job(new Job(std::move(work)));
  {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      // Asked for by a worker as the pool closes: answered like the queued ones.
      lock.unlock();
      Finish(*job, nullptr, "not decoded: the window closed");
      return job;
    }
    if (first)
      queue_.push_front(job);
    else
      queue_.push_back(job);
  }
  workSignal_.notify_one();
  return job;
}

bool DecodePool::Share(int pieces, const std::function<bool(int)>& piece) {
  // Shared with the helpers, which may come after this returns; `piece` is called only for a
  // piece not yet done, so only before.
  struct Pieces {
    void Help() {
      // The atomic counter hands each index to one thread; a failed piece does not stop the rest.
      for (int i; (i = next++) < count;) {
        const bool ok = (*piece)(i);
        {
          std::lock_guard lock(mutex);
          ++done;
          failed = failed || !ok;
        }
        doneSignal.notify_all();
      }
    }
    const std::function<bool(int)>* piece;
    int count;
    std::atomic<int> next = 0;
    std::mutex mutex;
    std::condition_variable doneSignal;
    int done = 0;
    bool failed = false;
  };
  auto shared = std::make_shared<Pieces>();
  shared->piece = &piece;
  shared->count = pieces;
  // One fewer than the threads, as the caller works too: 8 pieces on 4 threads queue 3 helpers.
  for (int i = 0; i < std::min(pieces, threads()) - 1; ++i)
    StartNext([shared](std::string&) -> SDL_Surface* {
      shared->Help();
      return nullptr;
    });
  shared->Help();
  std::unique_lock lock(shared->mutex);
  shared->doneSignal.wait(lock, [&] { return shared->done == pieces; });
  return !shared->failed;
}

void DecodePool::Serve() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      workSignal_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    bool dropped;
    {
      std::lock_guard lock(job->mutex_);
      // Read once, before the work begins: a later Drop() does not stop it.
      dropped = job->dropped_;
    }
    std::string error;
    SDL_Surface* surface = dropped ? nullptr : job->work_(error);
    Finish(*job, surface, std::move(error));
  }
}

void DecodePool::Finish(Job& job, SDL_Surface* surface, std::string error) {
  {
    std::lock_guard lock(job.mutex_);
    job.surface_ = surface;
    job.error_ = std::move(error);
    job.done_ = true;
    job.work_ = nullptr;  // what it holds goes with the worker's turn, not with the asker
  }
  job.doneSignal_.notify_all();
}

#endif

}  // namespace engine
