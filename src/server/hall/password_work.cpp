/*
 * `runHashJob` turns one job into an outcome with the same id and catches every exception into
 * `failed`, so the caller never sees a throw from it. `InlinePasswordWork` runs each job inside
 * `submit` and holds the outcomes until `takeDone` hands them over and empties the list.
 */
#include "server/hall/password_work.h"

#include <exception>

namespace server {

HashOutcome runHashJob(const PasswordHasher& hasher, const HashJob& job) {
  HashOutcome outcome;
  outcome.id = job.id;
  try {
    if (job.kind == HashJob::Kind::Verify) {
      // Only Verify checks; every other kind, Invalid included, takes the hash branch.
      outcome.matched = hasher.verify(job.digest, job.stored);
    } else {
      outcome.made = hasher.hash(job.digest);
    }
  } catch (const std::exception&) {
    outcome.failed = true;
  }
  return outcome;
}

bool InlinePasswordWork::submit(HashJob job) {
  // It never refuses, so callers that shed on a full queue never shed here.
  done_.push_back(runHashJob(hasher_, job));
  return true;
}

std::vector<HashOutcome> InlinePasswordWork::takeDone() {
  std::vector<HashOutcome> out;
  out.swap(done_);
  return out;
}

}  // namespace server
