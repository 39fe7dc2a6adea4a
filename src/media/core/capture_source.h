#pragma once
// How a publisher gets its camera and microphone without knowing the devices: the owner
// hands it a factory (real devices, or none when the owner feeds frames itself).

#include <functional>
#include <memory>

#include "media/core/audio_fft_data.h"
#include "media/core/media_callback.h"

namespace media {

// Something that delivers data on a thread of its own until it is destroyed.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // The recorded sound's spectrum, for a microphone that has one.
  virtual const AudioFftData* spectrum() const { return nullptr; }
};

// The camera is started with the device index, size, frame rate, the frame callback and a
// notification once it runs; the microphone with its block callback.
struct CaptureFactory {
  std::function<std::unique_ptr<CaptureSource>(int deviceIndex, int width, int height, int fps,
                                               DataCallback onFrame,
                                               std::function<void()> onStarted)>
      startCamera;
  std::function<std::unique_ptr<CaptureSource>(DataCallback onPcm)> startAudio;
};

}  // namespace media
