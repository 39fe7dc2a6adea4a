#pragma once
// How a media thread is told to stop while it waits: on a time-out (between reconnect
// attempts), in poll() (a TCP connect), or in a blocking socket read or write. Raising it
// wakes every one of those at once, so stopping never waits for a time-out to run out.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace media {

class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Any thread: wakes the waiters, makes the eventfd readable and shuts down the watched
  // sockets so that their blocking reads and writes return at once.
  void raise();
  // Back to the quiet state, for a thread that is started again.
  void reset();
  bool raised() const;

  // Waits up to `timeout`; true when the signal is raised (at once if it already was).
  bool waitFor(std::chrono::milliseconds timeout);

  // Readable once raised: for poll() next to a socket.
  int fd() const { return eventFd_; }

  // A socket a thread blocks on. A socket watched after raise() is shut down right away.
  void watch(int socketFd);
  void unwatch(int socketFd);

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool raised_ = false;
  std::vector<int> watched_;
  int eventFd_ = -1;
};

}  // namespace media
