#pragma once
// The 8-band equaliser of the sound played from remote microphones: peaking biquads one
// octave wide (12 semitones) at 125 Hz .. 16 kHz, each -15..15 dB, on interleaved float PCM.

#include <array>
#include <vector>

namespace media {

// One peaking filter (the common "audio EQ cookbook" form), one state per channel.
class PeakingEq {
 public:
  PeakingEq(double sampleRateHz, int channels, double centreHz, double bandwidthSemitones);

  void setGain(double gainDb);
  double gain() const { return gainDb_; }
  // Filters `frames` interleaved frames in place.
  void process(float* samples, std::size_t frames);
  void reset();

 private:
  struct State {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  double sampleRateHz_;
  double centreHz_;
  double bandwidthOctaves_;
  double gainDb_ = 0;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  std::vector<State> states_;
};

class Equalizer {
 public:
  static constexpr int kBandCount = 8;
  static constexpr std::array<double, kBandCount> kCentresHz = {125,   250,   500,   1000,
                                                                2000,  4000,  8000,  16000};
  static constexpr double kBandwidthSemitones = 12;
  static constexpr int kMinGainDb = -15;
  static constexpr int kMaxGainDb = 15;

  Equalizer(double sampleRateHz, int channels);

  // Gains outside -15..15 dB are held at the nearest limit; other bands are ignored.
  void setBandGain(int band, int gainDb);
  int bandGain(int band) const;
  void process(float* samples, std::size_t frames);

 private:
  std::vector<PeakingEq> bands_;
  std::array<int, kBandCount> gainsDb_{};
};

}  // namespace media
