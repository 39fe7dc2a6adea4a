/*
 * Tests the DSP blocks on synthetic signals. Equalizer band gains are measured as the level change
 * of a sine at a band's centre and two octaves away. Reverb is fed an impulse or a short burst and
 * judged by the energy of its tail, and Spectrum is fed a sine placed on one bin. sine builds
 * interleaved buffers, while levelDb and energy measure the results. Several checks compare floats
 * exactly to prove that untouched sound passes bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "media/dsp/equalizer.h"
#include "media/dsp/reverb.h"
#include "media/dsp/spectrum.h"

namespace media {
namespace {

constexpr double kRate = 44100;

// Each frame's value is copied to every channel at index f * channels + c, so all channels are
// identical.
std::vector<float> sine(double freqHz, std::size_t frames, int channels, double amplitude = 0.25) {
  std::vector<float> out(frames * channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const float v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * freqHz * f / kRate));
    for (int c = 0; c < channels; ++c) out[f * channels + c] = v;
  }
  return out;
}

// RMS level in dB of the frames after `skip` (the filter's settling time).
double levelDb(const std::vector<float>& s, std::size_t skip) {
  double sum = 0;
  for (std::size_t i = skip; i < s.size(); ++i) sum += double(s[i]) * s[i];
  // Mean of squares over the kept samples: a 0.25 sine gives 0.03125, about -15 dB.
  return 10 * std::log10(sum / double(s.size() - skip));
}

double eqChangeDb(int band, int gainDb, double freqHz) {
  Equalizer eq(kRate, 2);
  eq.setBandGain(band, gainDb);
  std::vector<float> in = sine(freqHz, 44100, 2);
  std::vector<float> out = in;
  eq.process(out.data(), out.size() / 2);
  // The skip counts interleaved stereo samples: 8820 is 4410 frames, the first 0.1 s at 44.1 kHz.
  return levelDb(out, 8820) - levelDb(in, 8820);
}

struct EqCase {
  int band;
  int gainDb;
  double atCentreDb;
  double farHz;  // two octaves away from the centre
};

class EqBandTest : public ::testing::TestWithParam<EqCase> {};

TEST_P(EqBandTest, RaisesItsCentreAndLeavesTwoOctavesAwayNearlyAlone) {
  const EqCase c = GetParam();
  const double centre = Equalizer::kCentresHz[c.band];
  EXPECT_NEAR(eqChangeDb(c.band, c.gainDb, centre), c.atCentreDb, 0.5);
  EXPECT_LT(std::fabs(eqChangeDb(c.band, c.gainDb, c.farHz)), 1.5) << "at " << c.farHz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Bands, EqBandTest,
                         ::testing::Values(EqCase{3, 10, 10, 4000}, EqCase{3, -10, -10, 250},
                                           EqCase{0, 10, 10, 500}, EqCase{5, 15, 15, 1000},
                                           EqCase{6, -15, -15, 2000}));

TEST(EqualizerTest, TopBandWorksNearNyquist) {
  EXPECT_NEAR(eqChangeDb(7, 10, 16000), 10, 1.0);
  EXPECT_LT(std::fabs(eqChangeDb(7, 10, 4000)), 1.5);
}

// Gains are clamped to -15..15 dB, so 40 becomes 15 and -99 becomes -15. Bands 8 and -1 are
// ignored and read back as 0.
TEST(EqualizerTest, GainsAreHeldToTheirRangeAndUnknownBandsIgnored) {
  Equalizer eq(kRate, 2);
  eq.setBandGain(2, 40);
  eq.setBandGain(4, -99);
  eq.setBandGain(8, 5);
  eq.setBandGain(-1, 5);
  EXPECT_EQ(eq.bandGain(2), 15);
  EXPECT_EQ(eq.bandGain(4), -15);
  EXPECT_EQ(eq.bandGain(8), 0);
  EXPECT_EQ(eq.bandGain(-1), 0);
}

TEST(EqualizerTest, FlatBandsLeaveTheSoundUntouched) {
  Equalizer eq(kRate, 2);
  eq.setBandGain(3, 6);
  eq.setBandGain(3, 0);
  std::vector<float> in = sine(1000, 4410, 2);
  std::vector<float> out = in;
  eq.process(out.data(), out.size() / 2);
  // Exact equality: a band set back to 0 dB must leave the samples bit for bit as they came, not
  // merely close.
  EXPECT_EQ(in, out);
}

// Energy of the frames [from, to) of channel 0.
double energy(const std::vector<float>& s, int channels, double fromSec, double toSec) {
  double sum = 0;
  // Seconds convert to frame numbers by truncation, and f * channels reads only the first channel
  // of each frame.
  for (auto f = std::size_t(fromSec * kRate); f < std::size_t(toSec * kRate); ++f) {
    sum += double(s[f * channels]) * s[f * channels];
  }
  return sum;
}

std::vector<float> impulseThrough(Reverb& reverb, double seconds) {
  std::vector<float> s(std::size_t(seconds * kRate) * 2, 0.0f);
  // A unit impulse in both channels of frame 0 with silence after it. Processed in place, the
  // buffer becomes the impulse response, dry impulse included.
  s[0] = s[1] = 1.0f;
  reverb.process(s.data(), s.size() / 2);
  return s;
}

TEST(ReverbTest, AnImpulseLeavesADecayingTail) {
  Reverb reverb(kRate, 2);
  reverb.setParameters({.mixDb = 0});
  const std::vector<float> out = impulseThrough(reverb, 1.5);
  const double early = energy(out, 2, 0.05, 0.25);
  const double late = energy(out, 2, 1.2, 1.4);
  EXPECT_GT(early, 1e-4);
  EXPECT_GT(late, 0.0);
  // 1,200 ms for 60 dB: about 50 dB between these two windows.
  EXPECT_GT(10 * std::log10(early / late), 30);
  // Every sample must be finite, so the feedback never runs away to infinity or NaN.
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

TEST(ReverbTest, SilentMixPassesTheDrySoundUnchanged) {
  Reverb reverb(kRate, 2);  // the mix starts silent
  std::vector<float> in = sine(440, 4410, 2);
  std::vector<float> out = in;
  reverb.process(out.data(), out.size() / 2);
  EXPECT_EQ(in, out);
}

TEST(ReverbTest, MixScalesOnlyTheWetTail) {
  Reverb loud(kRate, 2);
  loud.setParameters({.mixDb = 0});
  Reverb quiet(kRate, 2);
  quiet.setParameters({.mixDb = -20});
  const std::vector<float> a = impulseThrough(loud, 0.5);
  const std::vector<float> b = impulseThrough(quiet, 0.5);
  EXPECT_FLOAT_EQ(a[0], b[0]) << "the dry impulse itself is not scaled";
  // A 20 dB lower mix means a hundredfold less tail energy: 10 * log10(100) = 20, within 0.5.
  EXPECT_NEAR(10 * std::log10(energy(a, 2, 0.05, 0.4) / energy(b, 2, 0.05, 0.4)), 20, 0.5);
}

TEST(ReverbTest, HighFrequenciesDieFasterThanLowOnes) {
  auto tailDb = [](double freqHz) {
    Reverb reverb(kRate, 1);
    reverb.setParameters({.mixDb = 0});
    std::vector<float> s(std::size_t(1.0 * kRate), 0.0f);
    const std::vector<float> burst = sine(freqHz, std::size_t(0.1 * kRate), 1);
    std::copy(burst.begin(), burst.end(), s.begin());
    reverb.process(s.data(), s.size());
    // Tail energy from 0.4 to 0.6 s against 0.1 to 0.2 s, just after the burst ends. A more
    // negative result means faster decay.
    return 10 * std::log10(energy(s, 1, 0.4, 0.6) / energy(s, 1, 0.1, 0.2));
  };
  EXPECT_LT(tailDb(8000), tailDb(200) - 10);
}

TEST(SpectrumTest, ASineLandsInItsBin) {
  Spectrum spectrum;
  EXPECT_TRUE(spectrum.magnitudes().empty());
  for (int bin : {3, 10, 40, 100}) {
    // A frequency of bin * kRate / kFftSize puts the sine exactly on that bin's centre.
    const double freq = bin * kRate / Spectrum::kFftSize;
    std::vector<std::int16_t> pcm(1024 * 2);
    for (std::size_t f = 0; f < 1024; ++f) {
      const auto v = std::int16_t(32767 * std::sin(2 * std::numbers::pi * freq * f / kRate));
      pcm[2 * f] = pcm[2 * f + 1] = v;
    }
    spectrum.push(pcm.data(), 1024, 2);
    const std::vector<float> m = spectrum.magnitudes();
    ASSERT_EQ(m.size(), Spectrum::kBins);
    const auto peak = std::max_element(m.begin(), m.end()) - m.begin();
    EXPECT_EQ(peak, bin);
    EXPECT_NEAR(m[bin], 0.5, 0.02) << "a full-scale sine";
  }
  // clear returns the spectrum to its state before any push, with no magnitudes.
  spectrum.clear();
  EXPECT_TRUE(spectrum.magnitudes().empty());
}

TEST(SpectrumTest, SilenceGivesZeros) {
  Spectrum spectrum;
  std::vector<float> silence(512, 0.0f);
  spectrum.pushFloat(silence.data(), 256, 2);
  const std::vector<float> m = spectrum.magnitudes();
  ASSERT_EQ(m.size(), Spectrum::kBins);
  for (float v : m) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace media
