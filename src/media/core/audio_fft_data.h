#pragma once
// What an audio source lends to a video view so that the view can draw a level meter:
// whether it is open, when sound last flowed, and its current spectrum.

#include <vector>

#include "base/clock.h"

namespace media {

// Implemented by AudioCapture (the own microphone) and AudioPlay (a remote one). All three
// calls are safe from any thread; the view calls them from the user-interface thread.
class AudioFftData {
 public:
  virtual ~AudioFftData() = default;
  virtual bool fftOpened() const = 0;
  // Tick of the last audio block recorded or pushed; meaningful once sound has flowed.
  virtual base::TickMs fftLastDataTick() const = 0;
  // 128 magnitudes of a 256-sample FFT of the newest sound; empty while no sound flows.
  virtual std::vector<float> fftSpectrum() const = 0;
};

}  // namespace media
