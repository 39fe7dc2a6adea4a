/*
 * Wraps the camera capture thread and the microphone capture behind CaptureSource. deviceCapture()
 * fills a CaptureFactory with lambdas that construct them, and each source starts in its
 * constructor and stops when destroyed.
 */
#include "media/capture/device_capture.h"

#include "media/audio/audio_capture.h"
#include "media/video/video_capture.h"

namespace media {

namespace {

class CameraSource final : public CaptureSource {
 public:
  CameraSource(int deviceIndex, int width, int height, int fps, DataCallback onFrame,
               std::function<void()> onStarted)
      : thread_(deviceIndex, width, height, fps, std::move(onFrame), std::move(onStarted)) {}

 private:
  VideoCaptureThread thread_;  // its destructor ends the thread and waits for it
};

class MicrophoneSource final : public CaptureSource {
 public:
  // Channels and rate are set before start() so capture opens in 44,100 Hz stereo.
  explicit MicrophoneSource(DataCallback onPcm) {
    capture_.setChannels(kMicrophoneChannels);
    capture_.setFrequency(kMicrophoneSampleRateHz);
    capture_.setOnData(std::move(onPcm));
    capture_.start();
  }
  ~MicrophoneSource() override { capture_.stop(); }
  // The capture object itself serves as the spectrum, valid as long as this source lives.
  const AudioFftData* spectrum() const override { return &capture_; }

 private:
  AudioCapture capture_;
};

}  // namespace

CaptureFactory deviceCapture() {
  CaptureFactory f;
  f.startCamera = [](int deviceIndex, int width, int height, int fps, DataCallback onFrame,
                     std::function<void()> onStarted) -> std::unique_ptr<CaptureSource> {
    return std::make_unique<CameraSource>(deviceIndex, width, height, fps, std::move(onFrame),
                                          std::move(onStarted));
  };
  f.startAudio = [](DataCallback onPcm) -> std::unique_ptr<CaptureSource> {
    return std::make_unique<MicrophoneSource>(std::move(onPcm));
  };
  return f;
}

}  // namespace media
