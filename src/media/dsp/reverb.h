#pragma once
// A Freeverb-style room reverb (parallel damped combs into series all-passes, per channel)
// tuned by the four values the settings offer: input gain, mix, reverb time and the
// high-frequency time ratio.

#include <vector>

namespace media {

class Reverb {
 public:
  static constexpr double kDefaultInGainDb = 0;
  static constexpr double kSilentMixDb = -96;
  static constexpr double kDefaultTimeMs = 1200;
  static constexpr double kDefaultHighFreqRatio = 0.1;

  struct Parameters {
    double inGainDb = kDefaultInGainDb;
    double mixDb = kSilentMixDb;  // level of the reverberated sound added to the dry sound
    double timeMs = kDefaultTimeMs;  // time for the tail to fall by 60 dB
    double highFreqRatio = kDefaultHighFreqRatio;  // high-frequency time / reverb time
  };

  Reverb(double sampleRateHz, int channels);

  void setParameters(const Parameters& p);
  const Parameters& parameters() const { return params_; }
  // Interleaved float frames, in place: out = dry + mix × reverb(inGain × dry).
  void process(float* samples, std::size_t frames);
  void reset();

 private:
  struct Comb {
    std::vector<float> line;
    std::size_t pos = 0;
    float feedback = 0;
    float damp = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> line;
    std::size_t pos = 0;
  };
  struct Channel {
    std::vector<Comb> combs;
    std::vector<AllPass> allPasses;
  };
  void retune();
  float run(Channel& ch, float input);

  double sampleRateHz_;
  Parameters params_;
  float inGain_ = 1;
  float wetGain_ = 0;
  std::vector<Channel> channels_;
};

}  // namespace media
