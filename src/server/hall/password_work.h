#pragma once
// Password hashing as jobs, so that the thread that dispatches messages never waits for
// PBKDF2. A job goes in with an id; its outcome comes back later with the same id, and the
// dispatcher finishes the login or registration on its own thread. `InlinePasswordWork`
// does the job at once on the caller's thread (unit tests, the fuzz target);
// `PasswordPool` (password_pool.h) does it on worker threads.

#include <cstdint>
#include <string>
#include <vector>

#include "server/hall/password_hash.h"

namespace server {

struct HashJob {
  enum class Kind { Invalid = 0, Verify, Hash };
  std::uint64_t id = 0;
  Kind kind = Kind::Invalid;
  std::string digest;
  PasswordHash stored;  // for Verify
};

struct HashOutcome {
  std::uint64_t id = 0;
  bool matched = false;  // Verify: the digest is the stored password's
  PasswordHash made;     // Hash: the new hash
  bool failed = false;   // the hasher threw (the random source failed)
};

// Runs one job with `hasher`; never throws.
HashOutcome runHashJob(const PasswordHasher& hasher, const HashJob& job);

class PasswordWork {
 public:
  virtual ~PasswordWork() = default;
  // False when the queue is full: the caller sheds the request.
  virtual bool submit(HashJob job) = 0;
  // The outcomes finished since the last call.
  virtual std::vector<HashOutcome> takeDone() = 0;
};

class InlinePasswordWork final : public PasswordWork {
 public:
  explicit InlinePasswordWork(const PasswordHasher& hasher) : hasher_(hasher) {}
  bool submit(HashJob job) override;
  std::vector<HashOutcome> takeDone() override;

 private:
  const PasswordHasher& hasher_;
  std::vector<HashOutcome> done_;
};

}  // namespace server
