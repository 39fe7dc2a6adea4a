/*
 * Implements the stop signal with one mutex guarding the raised flag and the watched sockets, a
 * condition variable for timed waiters and a non-blocking eventfd for poll(). raise() sets the
 * flag, shuts the sockets down and writes the eventfd under the lock, then wakes the waiters.
 * reset() clears the flag and drains the eventfd, so a restarted thread starts from a quiet
 * signal.
 */
#include "media/core/stop_signal.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace media {

StopSignal::StopSignal() : eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (eventFd_ < 0) throw std::runtime_error("eventfd for a media thread cannot be made");
}

StopSignal::~StopSignal() { ::close(eventFd_); }

void StopSignal::raise() {
  {
    std::lock_guard<std::mutex> g(lock_);
    // A second raise does nothing, so the eventfd counter is written at most once between resets.
    if (raised_) return;
    raised_ = true;
    for (int fd : watched_) ::shutdown(fd, SHUT_RDWR);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(eventFd_, &one, sizeof one);
  }
  changed_.notify_all();
}

void StopSignal::reset() {
  std::lock_guard<std::mutex> g(lock_);
  raised_ = false;
  std::uint64_t count = 0;
  // Reading an eventfd returns its counter and sets it to zero, so poll() stops reporting it
  // readable; with EFD_NONBLOCK the read simply fails when nothing was raised.
  [[maybe_unused]] const ssize_t n = ::read(eventFd_, &count, sizeof count);
}

bool StopSignal::raised() const {
  std::lock_guard<std::mutex> g(lock_);
  return raised_;
}

bool StopSignal::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, timeout, [this] { return raised_; });
}

void StopSignal::watch(int socketFd) {
  std::lock_guard<std::mutex> g(lock_);
  // Taking the lock closes the gap with raise(): a socket added here is either in the list raise()
  // walks or sees raised_ already true.
  if (raised_) ::shutdown(socketFd, SHUT_RDWR);
  watched_.push_back(socketFd);
}

void StopSignal::unwatch(int socketFd) {
  std::lock_guard<std::mutex> g(lock_);
  watched_.erase(std::remove(watched_.begin(), watched_.end(), socketFd), watched_.end());
}

}  // namespace media
