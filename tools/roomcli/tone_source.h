#pragma once
// A microphone for bots: a steady sine tone as 16-bit stereo at 44,100 Hz, delivered in
// 50 ms blocks on its own thread at the pace of real time, until it is destroyed.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "media/core/capture_source.h"

namespace roomcli {

class ToneSource final : public media::CaptureSource {
 public:
  static constexpr int kRateHz = 44100;
  static constexpr int kBlockFrames = kRateHz / 20;

  ToneSource(double frequencyHz, media::DataCallback onPcm);
  ~ToneSource() override;
  ToneSource(const ToneSource&) = delete;
  ToneSource& operator=(const ToneSource&) = delete;

 private:
  void run();

  double frequencyHz_;
  media::DataCallback onPcm_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace roomcli
