// The password workers: jobs run off the caller's thread, the queue refuses beyond its
// bound, and every outcome comes back with its id and a wake-up.

#include "server/hall/password_pool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

namespace server {
namespace {

// A hasher whose checks wait until the test opens the gate.
class GatedHasher final : public PasswordHasher {
 public:
  PasswordHash hash(std::string_view digest) const override {
    wait();
    return PasswordHash{{1}, std::vector<std::uint8_t>(digest.begin(), digest.end()), 1};
  }
  bool verify(std::string_view digest, const PasswordHash& stored) const override {
    wait();
    return std::string_view(reinterpret_cast<const char*>(stored.hash.data()), stored.hash.size()) == digest;
  }
  void open() {
    {
      std::lock_guard guard(lock_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Waits until `n` checks are inside the hasher.
  void waitForInside(int n) const {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return inside_ >= n; });
  }

 private:
  void wait() const {
    std::unique_lock guard(lock_);
    ++inside_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_; });
  }
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  mutable int inside_ = 0;
  bool open_ = false;
};

TEST(PasswordPool, BoundedQueueAndEveryOutcomeComesBack) {
  GatedHasher hasher;
  std::mutex lock;
  std::condition_variable woken;
  int wakeUps = 0;
  PasswordPool pool(hasher, 2, 3, [&] {
    {
      std::lock_guard guard(lock);
      ++wakeUps;
    }
    woken.notify_all();
  });
  auto job = [](std::uint64_t id, HashJob::Kind kind, std::string digest) {
    HashJob j{id, kind, std::move(digest), {}};
    j.stored.hash = {'a', 'b'};
    return j;
  };
  // Two jobs are taken by the two workers and wait inside the hasher.
  ASSERT_TRUE(pool.submit(job(1, HashJob::Kind::Verify, "ab")));
  ASSERT_TRUE(pool.submit(job(2, HashJob::Kind::Verify, "xx")));
  hasher.waitForInside(2);
  // Three more fill the queue; the next is refused.
  ASSERT_TRUE(pool.submit(job(3, HashJob::Kind::Hash, "cd")));
  ASSERT_TRUE(pool.submit(job(4, HashJob::Kind::Verify, "ab")));
  ASSERT_TRUE(pool.submit(job(5, HashJob::Kind::Verify, "ab")));
  EXPECT_FALSE(pool.submit(job(6, HashJob::Kind::Verify, "ab")));
  EXPECT_TRUE(pool.takeDone().empty());

  hasher.open();
  {
    std::unique_lock guard(lock);
    woken.wait(guard, [&] { return wakeUps == 5; });
  }
  std::set<std::uint64_t> ids;
  for (const HashOutcome& o : pool.takeDone()) {
    ids.insert(o.id);
    EXPECT_FALSE(o.failed);
    if (o.id == 3) {
      EXPECT_EQ(o.made.hash, (std::vector<std::uint8_t>{'c', 'd'}));
    } else {
      EXPECT_EQ(o.matched, o.id != 2) << o.id;
    }
  }
  EXPECT_EQ(ids, (std::set<std::uint64_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace server
