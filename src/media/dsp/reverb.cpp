#include "media/dsp/reverb.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

// Delay lengths at 44.1 kHz, mutually prime so that the combs' echoes do not line up; the
// right channel's lines are a little longer for a wider image.
constexpr int kCombTunings[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassTunings[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kAllPassFeedback = 0.5f;
// The combs sum eight loud copies; this keeps the tail at about the input's level.
constexpr float kCombInputScale = 0.015f;
constexpr float kWetScale = 3.0f;

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

Reverb::Reverb(double sampleRateHz, int channels) : sampleRateHz_(sampleRateHz) {
  const double scale = sampleRateHz / 44100.0;
  channels_.resize(static_cast<std::size_t>(std::max(channels, 1)));
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    const int spread = c % 2 == 1 ? kStereoSpread : 0;
    for (int t : kCombTunings) {
      Comb comb;
      comb.line.assign(static_cast<std::size_t>(std::max(1.0, (t + spread) * scale)), 0.0f);
      channels_[c].combs.push_back(std::move(comb));
    }
    for (int t : kAllPassTunings) {
      AllPass ap;
      ap.line.assign(static_cast<std::size_t>(std::max(1.0, (t + spread) * scale)), 0.0f);
      channels_[c].allPasses.push_back(std::move(ap));
    }
  }
  retune();
}

void Reverb::setParameters(const Parameters& p) {
  params_ = p;
  params_.mixDb = std::clamp(p.mixDb, kSilentMixDb, 0.0);
  params_.timeMs = std::clamp(p.timeMs, 1.0, 3000.0);
  params_.highFreqRatio = std::clamp(p.highFreqRatio, 0.001, 0.999);
  retune();
}

void Reverb::retune() {
  inGain_ = static_cast<float>(dbToGain(params_.inGainDb));
  wetGain_ = params_.mixDb <= kSilentMixDb ? 0.0f : static_cast<float>(dbToGain(params_.mixDb));
  const double timeSamples = params_.timeMs / 1000.0 * sampleRateHz_;
  for (Channel& ch : channels_) {
    for (Comb& comb : ch.combs) {
      // A loop of d samples that loses 60 dB over the reverb time.
      const double g = std::pow(10.0, -3.0 * static_cast<double>(comb.line.size()) / timeSamples);
      // The damping low-pass lets high frequencies die out `highFreqRatio` times as fast:
      // its gain at Nyquist, (1 - d) / (1 + d), makes up the missing loss.
      const double hfLoss = std::pow(g, 1.0 / params_.highFreqRatio - 1.0);
      comb.feedback = static_cast<float>(g);
      comb.damp = static_cast<float>((1.0 - hfLoss) / (1.0 + hfLoss));
    }
  }
}

void Reverb::reset() {
  for (Channel& ch : channels_) {
    for (Comb& comb : ch.combs) {
      std::fill(comb.line.begin(), comb.line.end(), 0.0f);
      comb.store = 0;
    }
    for (AllPass& ap : ch.allPasses) std::fill(ap.line.begin(), ap.line.end(), 0.0f);
  }
}

float Reverb::run(Channel& ch, float input) {
  float out = 0;
  for (Comb& comb : ch.combs) {
    const float delayed = comb.line[comb.pos];
    comb.store = delayed * (1.0f - comb.damp) + comb.store * comb.damp;
    comb.line[comb.pos] = input + comb.store * comb.feedback;
    if (++comb.pos == comb.line.size()) comb.pos = 0;
    out += delayed;
  }
  for (AllPass& ap : ch.allPasses) {
    const float delayed = ap.line[ap.pos];
    ap.line[ap.pos] = out + delayed * kAllPassFeedback;
    if (++ap.pos == ap.line.size()) ap.pos = 0;
    out = delayed - out;
  }
  return out;
}

void Reverb::process(float* samples, std::size_t frames) {
  if (wetGain_ == 0.0f) return;  // silent mix: the sound passes unchanged
  const std::size_t channels = channels_.size();
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < channels; ++c) {
      float& s = samples[f * channels + c];
      const float wet = run(channels_[c], s * inGain_ * kCombInputScale);
      s += wet * kWetScale * wetGain_;
    }
  }
}

}  // namespace media
