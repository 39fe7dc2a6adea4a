#include "media/dsp/equalizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace media {

PeakingEq::PeakingEq(double sampleRateHz, int channels, double centreHz,
                     double bandwidthSemitones)
    : sampleRateHz_(sampleRateHz),
      centreHz_(centreHz),
      bandwidthOctaves_(bandwidthSemitones / 12.0),
      states_(static_cast<std::size_t>(std::max(channels, 1))) {
  setGain(0);
}

void PeakingEq::setGain(double gainDb) {
  gainDb_ = gainDb;
  // Amplitude from decibels over 40, the square root of the linear gain: 6 dB gives a ≈ 1.41.
  const double a = std::pow(10.0, gainDb / 40.0);
  // A centre at or above Nyquist would fold over; keep it just below.
  const double centre = std::min(centreHz_, sampleRateHz_ * 0.499);
  const double w0 = 2 * std::numbers::pi * centre / sampleRateHz_;
  const double sinW0 = std::sin(w0);
  // Converts the octave bandwidth into the filter's width; for one octave at 1 kHz and 48 kHz, w0
  // ≈ 0.131 and alpha ≈ 0.046.
  const double alpha =
      sinW0 * std::sinh(std::numbers::ln2 / 2 * bandwidthOctaves_ * w0 / sinW0);
  const double a0 = 1 + alpha / a;
  b0_ = (1 + alpha * a) / a0;
  b1_ = -2 * std::cos(w0) / a0;
  b2_ = (1 - alpha * a) / a0;
  // In a peaking filter the cosine term is the same on the feed-forward and feedback sides, so a1
  // reuses b1.
  a1_ = b1_;
  a2_ = (1 - alpha / a) / a0;
}

void PeakingEq::process(float* samples, std::size_t frames) {
  // A skipped filter keeps its old history, which is why setBandGain clears it when a band leaves
  // 0 dB.
  if (gainDb_ == 0) return;  // a 0 dB band is the identity: save the work
  const std::size_t channels = states_.size();
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < channels; ++c) {
      State& s = states_[c];
      float& sample = samples[f * channels + c];
      const double x = sample;
      const double y = b0_ * x + b1_ * s.x1 + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
      s.x2 = s.x1;
      s.x1 = x;
      s.y2 = s.y1;
      s.y1 = y;
      sample = static_cast<float>(y);
    }
  }
}

void PeakingEq::reset() { std::fill(states_.begin(), states_.end(), State{}); }

Equalizer::Equalizer(double sampleRateHz, int channels) {
  bands_.reserve(kBandCount);
  for (double centre : kCentresHz) {
    bands_.emplace_back(sampleRateHz, channels, centre, kBandwidthSemitones);
  }
}

void Equalizer::setBandGain(int band, int gainDb) {
  if (band < 0 || band >= kBandCount) return;
  const int clamped = std::clamp(gainDb, kMinGainDb, kMaxGainDb);
  // A band at 0 dB stopped updating its history; clearing it keeps new sound from being filtered
  // against stale samples.
  if (gainsDb_[band] == 0 && clamped != 0) bands_[band].reset();
  gainsDb_[band] = clamped;
  bands_[band].setGain(clamped);
}

int Equalizer::bandGain(int band) const {
  return band >= 0 && band < kBandCount ? gainsDb_[band] : 0;
}

void Equalizer::process(float* samples, std::size_t frames) {
  for (PeakingEq& band : bands_) band.process(samples, frames);
}

}  // namespace media
