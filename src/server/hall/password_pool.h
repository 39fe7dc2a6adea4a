#pragma once
// Password hashing on a few worker threads behind a bounded queue. `submit` and `takeDone`
// are called from the dispatch thread; the workers only hash. `onDone` runs on a worker
// thread after each outcome is queued: it must only wake the dispatch thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/hall/password_work.h"

namespace server {

class PasswordPool final : public PasswordWork {
 public:
  PasswordPool(const PasswordHasher& hasher, int threads, std::size_t maxQueued,
               std::function<void()> onDone);
  ~PasswordPool() override;
  PasswordPool(const PasswordPool&) = delete;
  PasswordPool& operator=(const PasswordPool&) = delete;

  bool submit(HashJob job) override;
  std::vector<HashOutcome> takeDone() override;

 private:
  void work();

  const PasswordHasher& hasher_;
  std::size_t maxQueued_;
  std::function<void()> onDone_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<HashJob> queue_;
  std::vector<HashOutcome> done_;
  std::vector<std::thread> workers_;
};

}  // namespace server
