#pragma once
// The own stream, in three jobs kept apart: capture (the factory's camera and microphone
// deliver on their own threads), encoding (PublishEncoder, on those threads) and sending
// (RtmpWorkThread, which owns the connection and reconnects on its own). This class starts
// and stops them in the right order.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "media/core/audio_fft_data.h"
#include "media/core/capture_source.h"
#include "media/core/media_callback.h"
#include "media/rtmp/publish_encoder.h"
#include "media/rtmp/publish_tap.h"
#include "media/rtmp/rtmp_work_thread.h"

namespace media {

class RtmpPublish {
 public:
  static constexpr int kWidth = PublishEncoder::kWidth;
  static constexpr int kHeight = PublishEncoder::kHeight;
  static constexpr int kFps = PublishEncoder::kFps;

  // `publishBitrateKbps` is the bit rate the login reply gave (120 before login).
  // `capture` starts the camera and microphone (deviceCapture() for the real devices); an
  // empty factory starts none: the owner then calls the two data handlers itself.
  // `tuning` comes from Config.ini's [Video] EncoderTuning; `clock` stamps captured frames
  // and sound. Throws when an encoder cannot be opened.
  RtmpPublish(int publishBitrateKbps, CaptureFactory capture,
              EncoderTuning tuning = EncoderTuning::LowLatency,
              const base::Clock& clock = base::SystemClock::instance());
  ~RtmpPublish();
  RtmpPublish(const RtmpPublish&) = delete;
  RtmpPublish& operator=(const RtmpPublish&) = delete;

  void setServers(std::vector<std::string> servers) { servers_ = std::move(servers); }
  void setStreamName(std::string name) { streamName_ = std::move(name); }
  void setDeviceIndex(int index) { deviceIndex_ = index; }
  void setAudioEnabled(bool on) { audioEnabled_ = on; }
  void setVideoEnabled(bool on) { videoEnabled_ = on; }
  bool audioEnabled() const { return audioEnabled_; }
  bool videoEnabled() const { return videoEnabled_; }
  // Raw blocks and frames before encoding (the own panel's preview and level meter);
  // called on the capture threads. Set before start().
  void setOnAudioData(DataCallback cb) { onAudioData_ = std::move(cb); }
  void setOnVideoData(DataCallback cb) { onVideoData_ = std::move(cb); }
  void setSentObserver(RtmpWorkThread::SentObserver observer) { sentObserver_ = std::move(observer); }
  // The stream as the encoders give it, as an FLV byte stream for FlvRecorder::feed (see
  // PublishTap): every coded frame while publishing runs, whether or not a server takes it.
  // Runs on the capture threads; may be set and cleared at any time from any thread, and
  // once the setter returns the replaced callback is never called again.
  void setOnStreamBytes(DataCallback cb) { tap_.setListener(std::move(cb)); }

  void start();
  // Ends capture first, then the work thread; no callback runs after it returns.
  void stop();
  bool active() const { return active_; }

  // The microphone's spectrum for the own panel's level meter; valid as long as the
  // publisher, silent (not open, no values) while no microphone records.
  const AudioFftData& audioSpectrum() const { return spectrum_; }

  // The two data handlers, called on the capture threads.
  void onVideoFrame(const std::uint8_t* data, std::size_t size);
  void onPcm(const std::uint8_t* data, std::size_t size);

 private:
  std::vector<std::string> servers_;
  std::string streamName_;
  int deviceIndex_ = 0;
  std::atomic<bool> audioEnabled_{true};
  std::atomic<bool> videoEnabled_{true};
  std::atomic<bool> active_{false};
  DataCallback onAudioData_;
  DataCallback onVideoData_;
  RtmpWorkThread::SentObserver sentObserver_;
  CaptureFactory capture_;
  const base::Clock& clock_;
  PublishEncoder encoder_;
  PublishTap tap_;

  // Handlers hold it shared while they touch the encoder and the work thread; start and
  // stop hold it exclusively, so a frame never reaches a work thread being freed.
  std::shared_mutex handlerLock_;
  std::unique_ptr<RtmpWorkThread> work_;
  std::unique_ptr<CaptureSource> camera_;
  std::unique_ptr<CaptureSource> microphone_;  // set on the camera thread once it runs
  mutable std::mutex microphoneLock_;

  class Spectrum final : public AudioFftData {
   public:
    explicit Spectrum(const RtmpPublish& owner) : owner_(owner) {}
    bool fftOpened() const override;
    base::TickMs fftLastDataTick() const override;
    std::vector<float> fftSpectrum() const override;

   private:
    const RtmpPublish& owner_;
  } spectrum_{*this};
};

}  // namespace media
