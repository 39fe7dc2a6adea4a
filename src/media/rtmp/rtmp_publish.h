#pragma once
// The own stream: camera frames and microphone blocks are encoded to H.264 and AAC on
// the threads that deliver them and queued for the work thread, which sends them as a
// live RTMP stream and reconnects on its own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "media/aac_encoder.h"
#include "media/audio_fft_data.h"
#include "media/circular_buffer.h"
#include "media/media_callback.h"
#include "media/rtmp_work_thread.h"
#include "media/x264_encoder.h"

namespace media {

// Something that delivers data on a thread of its own until it is destroyed.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // The recorded sound's spectrum, for a microphone that has one.
  virtual const AudioFftData* spectrum() const { return nullptr; }
};

// How the publisher gets its camera and microphone. The camera is started with the
// device index, size, frame rate, the frame callback and a notification once it runs;
// the microphone with its block callback.
struct CaptureFactory {
  std::function<std::unique_ptr<CaptureSource>(int deviceIndex, int width, int height, int fps,
                                               DataCallback onFrame,
                                               std::function<void()> onStarted)>
      startCamera;
  std::function<std::unique_ptr<CaptureSource>(DataCallback onPcm)> startAudio;
};

// The real devices: the camera at the device index (V4L2 devices, then the synthetic
// camera) on its capture thread, and the default recording device (44,100 Hz stereo),
// which starts once the camera runs.
CaptureFactory deviceCapture();

class RtmpPublish {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr int kFps = 15;
  static constexpr std::size_t kFrameBytes = kWidth * kHeight * 3;
  static constexpr int kSampleRateHz = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kAacBitRatePerChannel = 16000;
  static constexpr std::size_t kPcmRingBytes = 88200;

  // `publishBitrateKbps` is the bit rate the login reply gave (120 before login). An
  // empty factory starts no capture: the owner then calls the two data handlers itself.
  // Throws when an encoder cannot be opened.
  explicit RtmpPublish(int publishBitrateKbps = 120, CaptureFactory capture = deviceCapture());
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

  // Handlers hold it shared while they touch the encoders and the work thread; start and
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

  std::mutex videoLock_;  // the encoder and its SPS/PPS copies (one camera thread)
  X264Encoder video_;
  std::vector<std::uint8_t> videoOut_;
  std::vector<std::uint8_t> sps_, pps_;
  bool badSizeLogged_ = false;

  std::mutex audioLock_;  // the AAC encoder and the PCM ring (one recording thread)
  AacEncoder audio_;
  CircularBuffer pcmRing_{kPcmRingBytes};
  std::vector<std::int16_t> pcmChunk_;
  std::vector<std::vector<std::uint8_t>> aacFrames_;
};

}  // namespace media
