#pragma once
// The real devices for a publisher: the camera at the device index (V4L2 devices, then the
// synthetic camera) on its capture thread, and the default recording device (44,100 Hz
// stereo).

#include "media/core/capture_source.h"

namespace media {

inline constexpr int kMicrophoneSampleRateHz = 44100;
inline constexpr int kMicrophoneChannels = 2;

CaptureFactory deviceCapture();

}  // namespace media
