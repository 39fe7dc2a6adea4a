#pragma once
// One kind of outside helper program (the effect player, GiftPlayer) of which at most one
// runs at a time. start() returns at once: a worker thread of the slot ends the running
// helper (SIGTERM to its process group, SIGKILL after a grace period) and only then starts
// the next one. Requests that pile up meanwhile collapse to the newest: an older one would be
// cut off the moment it started.
//
// A helper is started with fork and exec from an argument list (never a shell) in a process
// group of its own, and with PR_SET_PDEATHSIG, so it dies with the client even when the client
// crashes. The death signal follows the thread that forked, which is why the starts happen on
// the slot's own long-lived worker and not on short-lived threads. Destroying the slot ends
// the running helper. A helper that cannot be started is logged and the slot stays empty.

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "gifts/gift_show_plan.h"

namespace gifts {

class HelperSlot {
 public:
  // Called on the slot's worker thread with one line, prefixed with the slot's name.
  using Log = std::function<void(const std::string&)>;

  HelperSlot(std::string name, Log log);
  ~HelperSlot();
  HelperSlot(const HelperSlot&) = delete;
  HelperSlot& operator=(const HelperSlot&) = delete;

  void start(HelperStart request);
  // The running helper's process id, 0 when none runs (it ended, was ended, or never started).
  pid_t runningPid() const;
  // Requests taken by the worker so far (started or failed), for tests that wait on it.
  int handled() const;

 private:
  void run();
  void endRunning();
  void launch(const HelperStart& request);
  void reapIfEnded();

  std::string name_;
  Log log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<HelperStart> pending_;
  bool stopping_ = false;
  pid_t pid_ = 0;
  int handled_ = 0;
  std::thread worker_;
};

// How long a helper has to end after SIGTERM before it is killed.
inline constexpr int kHelperGraceMs = 1000;

}  // namespace gifts
