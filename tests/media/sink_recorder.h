#pragma once
// What the null sink's monitor records, for the audio tests: every sample a capture hands
// over, kept until the test takes it. The capture outlives the recorder (tests declare it
// first) and its stream may still deliver, so the recorder takes its hook back as it goes.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/audio/audio_capture.h"

namespace media::test {

class SinkRecorder {
 public:
  explicit SinkRecorder(AudioCapture& capture) : capture_(capture) {
    capture.setOnData([this](const std::uint8_t* data, std::size_t size) {
      std::lock_guard<std::mutex> hold(lock_);
      const auto* s = reinterpret_cast<const std::int16_t*>(data);
      samples_.insert(samples_.end(), s, s + size / 2);
    });
  }
  ~SinkRecorder() { capture_.setOnData(nullptr); }
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  void clear() {
    std::lock_guard<std::mutex> hold(lock_);
    samples_.clear();
  }
  std::size_t size() {
    std::lock_guard<std::mutex> hold(lock_);
    return samples_.size();
  }
  std::vector<std::int16_t> take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(samples_);
  }

 private:
  AudioCapture& capture_;
  std::mutex lock_;
  std::vector<std::int16_t> samples_;
};

}  // namespace media::test
