/*
 * Generates a sine tone on a worker thread that the constructor starts and the destructor stops.
 * Every 50 ms it fills one stereo block of 2205 frames and hands it to the callback with the lock
 * released, then sleeps until the next 50 ms mark unless stop is signalled.
 */
#include "tone_source.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace roomcli {

ToneSource::ToneSource(double frequencyHz, media::DataCallback onPcm)
    : frequencyHz_(frequencyHz), onPcm_(std::move(onPcm)), thread_([this] { run(); }) {}

ToneSource::~ToneSource() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ToneSource::run() {
  std::vector<std::int16_t> block(static_cast<std::size_t>(kBlockFrames) * 2);
  std::uint64_t frame = 0;
  auto next = std::chrono::steady_clock::now();
  std::unique_lock guard(lock_);
  while (!stop_) {
    for (int i = 0; i < kBlockFrames; ++i, ++frame) {
      const double t = static_cast<double>(frame) / kRateHz;
      const auto sample = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * frequencyHz_ * t));
      block[2 * static_cast<std::size_t>(i)] = sample;
      block[2 * static_cast<std::size_t>(i) + 1] = sample;
    }
    guard.unlock();
    onPcm_(reinterpret_cast<const std::uint8_t*>(block.data()), block.size() * sizeof(std::int16_t));
    guard.lock();
    next += std::chrono::milliseconds(50);
    // Waiting on an absolute deadline that advances by 50 ms keeps the average pace at real time
    // even when the callback takes a while.
    wake_.wait_until(guard, next, [this] { return stop_; });
  }
}

}  // namespace roomcli
