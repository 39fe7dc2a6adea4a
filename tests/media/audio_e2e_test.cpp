// Sound through a real PulseAudio null sink: what the players play is recorded from the
// sink's monitor by AudioCapture. Needs the "pulse" CTest fixture (PULSE_SERVER).
#include <gtest/gtest.h>
#include <kiss_fftr.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "media/audio/audio_capture.h"
#include "sink_recorder.h"
#include "media/audio/audio_host.h"
#include "media/audio/audio_play_manage.h"

namespace media {
namespace {

using namespace std::chrono_literals;
// Rate of every tone and of every stream opened here; the FFT bin spacing below is derived from
// it.
constexpr int kRate = 44100;
constexpr int kDefaultDevice = -1;

// Interleaved stereo with both channels equal: 1.5 s gives 66150 frames, so 132300 samples, and
// amplitude 0.3 peaks at about 9830.
std::vector<std::int16_t> tone(double freqHz, double seconds, double amplitude = 0.3) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> pcm(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    pcm[2 * f] = pcm[2 * f + 1] = static_cast<std::int16_t>(
        32767 * amplitude * std::sin(2 * std::numbers::pi * freqHz * f / kRate));
  }
  return pcm;
}

void play(AudioPlay& player, const std::vector<std::int16_t>& pcm) {
  // putData takes bytes, so the sample count is doubled: two bytes per int16 sample.
  player.putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
}

using Recorder = test::SinkRecorder;

// Strength (0..1 of full scale) of the loudest frequency in the newest 16,384 frames, and
// that frequency.
struct Peak {
  double freqHz = 0;
  double level = 0;
};

double levelAt(const std::vector<float>& mags, double freqHz, std::size_t n) {
  // The bin of a frequency is freqHz·n/rate rounded: 440 Hz with n 16384 gives 163.47, so bin 163.
  // It must stay below rate/2, as mags holds only n/2 bins.
  return mags[static_cast<std::size_t>(std::lround(freqHz * n / kRate))];
}

std::vector<float> magnitudes(const std::vector<std::int16_t>& stereo, std::size_t n) {
  std::vector<float> mags;
  // Fewer than n recorded frames give an empty result, which the callers assert against.
  if (stereo.size() / 2 < n) return mags;
  std::vector<kiss_fft_scalar> in(n);
  const std::size_t start = stereo.size() / 2 - n;
  for (std::size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
    // Only the left channel of the newest n frames is used, under a Hann window.
    in[i] = static_cast<float>(stereo[2 * (start + i)] / 32768.0 * window);
  }
  std::vector<kiss_fft_cpx> out(n / 2 + 1);
  kiss_fftr_cfg cfg = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
  kiss_fftr(cfg, in.data(), out.data());
  kiss_fftr_free(cfg);
  mags.resize(n / 2);
  // 2/n makes the one-sided amplitude, and a further 2 undoes the window's mean of 0.5, so a
  // full-scale sine reads about 1 and the 0.3 tone about 0.3.
  for (std::size_t k = 0; k < n / 2; ++k) mags[k] = std::hypot(out[k].r, out[k].i) * 4.0f / n;
  return mags;
}

Peak strongest(const std::vector<std::int16_t>& stereo) {
  // 16384 frames are about 0.37 s of sound, and the bin spacing of 44100/16384 ≈ 2.69 Hz fits the
  // 4 Hz tolerance of the checks.
  constexpr std::size_t kN = 16384;
  const std::vector<float> mags = magnitudes(stereo, kN);
  Peak peak;
  // Bin 0 (the constant offset) is skipped. The strict comparison keeps the lowest of equal bins,
  // and empty magnitudes leave the peak at zero.
  for (std::size_t k = 1; k < mags.size(); ++k) {
    if (mags[k] > peak.level) peak = {double(k) * kRate / kN, mags[k]};
  }
  return peak;
}

// An idle null sink renders in long cycles, so its monitor starts delivering only a while
// after a stream opens: wait for the first recorded blocks before playing.
void waitForSound(Recorder& recorder) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (recorder.size() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GT(recorder.size(), 0u) << "the monitor of the null sink records nothing";
  // Cleared so that only what is recorded after playback starts is analysed.
  recorder.clear();
}

// Waits for a state a stream reaches on its own time; false when it has not by the deadline.
template <typename Predicate>
bool becomes(Predicate done, std::chrono::milliseconds within = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class AudioE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs the pulse fixture";
  }
  AudioPlayManage manage;
};

TEST_F(AudioE2eTest, ToneThroughTheNullSinkIsRecordedAt440Hz) {
  AudioPlay* player = manage.createPlayer(kDefaultDevice);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->ownsDevice());
  AudioCapture capture;
  Recorder recorder(capture);
  ASSERT_TRUE(capture.start());
  ASSERT_TRUE(capture.recording());
  EXPECT_TRUE(capture.opened());
  waitForSound(recorder);

  play(*player, tone(440, 1.5));
  // After 1.2 s of a 1.5 s tone the player is still busy and the recorder holds far more than the
  // 0.37 s the analysis needs.
  std::this_thread::sleep_for(1200ms);
  EXPECT_TRUE(player->playing());
  const std::vector<float> fft = player->getFft();
  ASSERT_EQ(fft.size(), 128u);
  EXPECT_LE(std::max_element(fft.begin(), fft.end()) - fft.begin(), 3)
      << "440 Hz is in the player's meter bins 2..3";

  const Peak peak = strongest(recorder.take());
  EXPECT_NEAR(peak.freqHz, 440, 4);
  EXPECT_GT(peak.level, 0.1) << "the tone arrives at about its level";
  EXPECT_FALSE(capture.getFft().empty());
  capture.stop();
  EXPECT_FALSE(capture.opened());
  EXPECT_TRUE(capture.getFft().empty());
  manage.freePlayer(player);
}

TEST_F(AudioE2eTest, SecondPlayerSharesTheOutputAndClosingItLeavesTheFirstPlaying) {
  AudioPlay* first = manage.createPlayer(kDefaultDevice);
  AudioPlay* second = manage.createPlayer(kDefaultDevice);
  AudioCapture capture;
  Recorder recorder(capture);
  capture.start();
  waitForSound(recorder);
  EXPECT_TRUE(first->ownsDevice());
  EXPECT_FALSE(second->ownsDevice());
  play(*first, tone(440, 2.0, 0.2));
  play(*second, tone(1000, 2.0, 0.2));
  // 700 ms is enough for the 16384 newest frames to hold both tones.
  std::this_thread::sleep_for(700ms);
  {
    const std::vector<float> mags = magnitudes(recorder.take(), 16384);
    ASSERT_FALSE(mags.empty());
    // Each 0.2 amplitude tone reads near 0.2 in its own bin; 0.05 leaves room for mixing and
    // windowing loss.
    EXPECT_GT(levelAt(mags, 440, 16384), 0.05);
    EXPECT_GT(levelAt(mags, 1000, 16384), 0.05) << "both players are heard";
  }
  manage.freePlayer(second);
  // Cleared after freeing, so the next window holds only what plays once the second player is
  // gone.
  recorder.clear();
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(first->playing());
  const std::vector<float> mags = magnitudes(recorder.take(), 16384);
  ASSERT_FALSE(mags.empty());
  EXPECT_GT(levelAt(mags, 440, 16384), 0.05) << "the first player still plays";
  EXPECT_LT(levelAt(mags, 1000, 16384), 0.005) << "the second is gone";
  manage.freePlayer(first);
}

TEST_F(AudioE2eTest, StreamThatRanDryPlaysAgainOnTheNextData) {
  AudioPlay* player = manage.createPlayer(kDefaultDevice);
  AudioCapture capture;
  Recorder recorder(capture);
  capture.start();
  waitForSound(recorder);
  play(*player, tone(440, 0.2));
  // A 0.2 s tone runs out well within the 10 s default, and a drained player has no meter data.
  ASSERT_TRUE(becomes([&] { return !player->playing(); })) << "a fifth of a second never ran dry";
  EXPECT_TRUE(player->getFft().empty());
  recorder.clear();
  play(*player, tone(660, 1.0));
  // Checked at once: new data starts the stream again without any wait.
  EXPECT_TRUE(player->playing());
  std::this_thread::sleep_for(800ms);
  EXPECT_NEAR(strongest(recorder.take()).freqHz, 660, 4);
  manage.freePlayer(player);
}

// A real output stream opened and closed while the decoding thread keeps pushing sound,
// and the last one still plays what comes after.
TEST_F(AudioE2eTest, PutDataWhileTheStreamIsOpenedAndClosedIsSafe) {
  // Used directly, without the manager; the decoder thread pushes into it before the first open as
  // well.
  AudioPlay player;
  std::atomic<bool> done{false};
  std::atomic<int> pushes{0};
  const auto block = tone(440, 0.01);
  // 10 ms blocks (441 frames) are pushed without pause while this thread opens and closes the
  // stream.
  std::thread decoder([&] {
    while (!done) {
      play(player, block);
      ++pushes;
      std::this_thread::yield();
    }
  });
  // Each opening of a stream costs the sound server a while: a few are enough to overlap.
  for (int i = 0; i < 6; ++i) {
    player.open(kDefaultDevice, kRate, 2);
    std::this_thread::sleep_for(5ms);
    player.close();
  }
  // Left open so the tone after the loop shows the stream still plays.
  player.open(kDefaultDevice, kRate, 2);
  done = true;
  decoder.join();
  EXPECT_GT(pushes.load(), 0);

  AudioCapture capture;
  Recorder recorder(capture);
  capture.start();
  waitForSound(recorder);
  play(player, tone(660, 1.0));
  EXPECT_TRUE(player.playing());
  std::this_thread::sleep_for(800ms);
  EXPECT_NEAR(strongest(recorder.take()).freqHz, 660, 4);
}

TEST_F(AudioE2eTest, OutputThatCannotOpenReportsTheUsersText) {
  const std::size_t devices = audioOutputDeviceNames().size();
  ASSERT_GE(devices, 2u) << "the silent device and at least the sound server";
  // The device count is one past the last index, and 99 and -2 lie outside too; each throws, and
  // afterwards no player is counted.
  for (int device : {static_cast<int>(devices), 99, -2}) {
    try {
      manage.createPlayer(device);
      ADD_FAILURE() << "device " << device << " opened";
    } catch (const AudioOutputError& e) {
      EXPECT_STREQ(e.what(), "音频输出初始化失败");
    }
  }
  EXPECT_EQ(manage.playerCount(), 0u);
}

TEST_F(AudioE2eTest, RecordingDeviceThatCannotOpenDeliversNothing) {
  AudioCapture capture;
  int blocks = 0;
  capture.setOnData([&](const std::uint8_t*, std::size_t) { ++blocks; });
  // 99 is no device: start still returns true and opened() is true, but nothing records.
  capture.setDevice(99);
  EXPECT_TRUE(capture.start());
  EXPECT_TRUE(capture.opened());
  EXPECT_FALSE(capture.recording());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(blocks, 0);
  EXPECT_TRUE(capture.getFft().empty());
  EXPECT_TRUE(capture.stop());
}

}  // namespace
}  // namespace media
