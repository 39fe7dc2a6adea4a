#pragma once
// A growable byte ring with peek/skip reading: the publisher's packet queue, the AAC
// encoder's sample queue and the player's byte queue all sit on it.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace media {

class CircularBuffer {
 public:
  explicit CircularBuffer(std::size_t sizeBytes);

  // True after construction: every call then takes the buffer's own lock. Owners that
  // already serialise access under a lock of their own switch it off right away.
  void setLockEnabled(bool on) { lockEnabled_ = on; }
  bool lockEnabled() const { return lockEnabled_; }

  // Appends `count` bytes, doubling the storage until they fit.
  void write(const void* data, std::size_t count);
  // Copies exactly `count` bytes from the oldest data without consuming them; returns
  // `count`, or 0 (copying nothing) when fewer are stored or `count` is 0.
  std::size_t peek(void* dest, std::size_t count);
  // Drops `count` bytes. False and no change when fewer are stored; otherwise true
  // exactly when the buffer is empty afterwards.
  bool skip(std::size_t count);
  std::size_t count();
  std::size_t capacity();

 private:
  std::unique_lock<std::mutex> guard();
  std::size_t stored() const;
  void grow(std::size_t count);

  std::vector<std::uint8_t> memory_;
  std::size_t read_ = 0;
  std::size_t write_ = 0;
  bool lockEnabled_ = true;
  std::mutex lock_;
};

}  // namespace media
