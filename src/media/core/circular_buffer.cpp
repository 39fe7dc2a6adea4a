#include "media/core/circular_buffer.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {
// A ring needs at least one free byte to tell full from empty; a tiny start size would
// also make doubling crawl.
constexpr std::size_t kMinSizeBytes = 16;
}  // namespace

CircularBuffer::CircularBuffer(std::size_t sizeBytes)
    : memory_(std::max(sizeBytes, kMinSizeBytes), 0) {}

std::unique_lock<std::mutex> CircularBuffer::guard() {
  return lockEnabled_ ? std::unique_lock<std::mutex>(lock_) : std::unique_lock<std::mutex>();
}

std::size_t CircularBuffer::stored() const {
  return write_ >= read_ ? write_ - read_ : write_ + memory_.size() - read_;
}

void CircularBuffer::grow(std::size_t count) {
  // Keep at least one byte free so that read == write always means empty.
  while (count >= memory_.size() - stored()) {
    const std::size_t oldCapacity = memory_.size();
    memory_.resize(oldCapacity * 2, 0);
    if (write_ < read_) {
      // The wrapped head moves behind the old end so the data is contiguous again.
      std::memcpy(memory_.data() + oldCapacity, memory_.data(), write_);
      std::memset(memory_.data(), 0, write_);
      write_ += oldCapacity;
    }
  }
}

void CircularBuffer::write(const void* data, std::size_t count) {
  if (count == 0 || data == nullptr) return;
  auto g = guard();
  grow(count);
  const auto* src = static_cast<const std::uint8_t*>(data);
  const std::size_t capacity = memory_.size();
  if (write_ + count >= capacity) {
    const std::size_t first = capacity - write_;
    std::memcpy(memory_.data() + write_, src, first);
    std::memcpy(memory_.data(), src + first, count - first);
    write_ = count - first;
  } else {
    std::memcpy(memory_.data() + write_, src, count);
    write_ += count;
  }
}

std::size_t CircularBuffer::peek(void* dest, std::size_t count) {
  auto g = guard();
  if (count == 0 || stored() < count) return 0;
  auto* out = static_cast<std::uint8_t*>(dest);
  const std::size_t first = std::min(count, memory_.size() - read_);
  std::memcpy(out, memory_.data() + read_, first);
  std::memcpy(out + first, memory_.data(), count - first);
  return count;
}

bool CircularBuffer::skip(std::size_t count) {
  auto g = guard();
  if (stored() < count) return false;
  read_ = (read_ + count) % memory_.size();
  return read_ == write_;
}

std::size_t CircularBuffer::count() {
  auto g = guard();
  return stored();
}

std::size_t CircularBuffer::capacity() {
  auto g = guard();
  return memory_.size();
}

}  // namespace media
