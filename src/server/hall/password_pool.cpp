/*
 * Runs password jobs on worker threads. `submit` and `takeDone` on the dispatch side and `work` on
 * each worker share one mutex-guarded queue of jobs and a list of finished outcomes. A worker
 * waits on the condition variable, takes the front job, hashes outside the lock, queues the
 * outcome and calls `onDone_`. The destructor sets `stopping_`, wakes every worker and joins them.
 */
#include "server/hall/password_pool.h"

#include <algorithm>

namespace server {

PasswordPool::PasswordPool(const PasswordHasher& hasher, int threads, std::size_t maxQueued,
                           std::function<void()> onDone)
    : hasher_(hasher), maxQueued_(maxQueued), onDone_(std::move(onDone)) {
  // There is at least one worker even when `threads` is zero or less; `workers_` is declared last,
  // so every member the threads touch exists before they start.
  for (int i = 0; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { work(); });
}

PasswordPool::~PasswordPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool PasswordPool::submit(HashJob job) {
  {
    std::lock_guard guard(lock_);
    // Only queued jobs are counted, not running ones, so up to `maxQueued_` plus the worker count
    // can be in flight.
    if (queue_.size() >= maxQueued_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

std::vector<HashOutcome> PasswordPool::takeDone() {
  std::lock_guard guard(lock_);
  std::vector<HashOutcome> out;
  out.swap(done_);
  return out;
}

void PasswordPool::work() {
  for (;;) {
    HashJob job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
      // Once stopping, a worker returns even with jobs still queued; their outcomes are never
      // made.
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    HashOutcome outcome = runHashJob(hasher_, job);
    {
      std::lock_guard guard(lock_);
      done_.push_back(std::move(outcome));
    }
    // Called after the lock is released, once for each outcome.
    if (onDone_) onDone_();
  }
}

}  // namespace server
