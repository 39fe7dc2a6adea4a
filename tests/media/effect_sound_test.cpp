// The effect sounds: the shipped WAV files decode, damaged or missing ones are refused, and
// a sound played through EffectSound is heard on the PulseAudio null sink's monitor (the
// "pulse" CTest fixture). Sleeps below wait for sound to pass through a real sink.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "media/audio/audio_capture.h"
#include "sink_recorder.h"
#include "media/audio/effect_sound.h"
#include "media/audio/sound_file.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kMusic = fs::path(RC_SOURCE_DIR) / "data" / "Music";

TEST(SoundFile, TheShippedSoundsAreShortMonoClips) {
  for (const char* name : {"Special.wav", "Luxury.wav", "laba_sound.wav"}) {
    SCOPED_TRACE(name);
    std::string error;
    const auto clip = readSoundFile(kMusic / name, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleRateHz, 22050);
    EXPECT_EQ(clip->channels, 1);
    const double seconds = static_cast<double>(clip->frames()) / clip->sampleRateHz;
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 1.5);
    std::int16_t loudest = 0;
    for (std::int16_t s : clip->samples) loudest = std::max<std::int16_t>(loudest, static_cast<std::int16_t>(std::abs(s)));
    EXPECT_GT(loudest, 3000) << "a sound, not silence";
  }
}

TEST(SoundFile, MissingAndDamagedFilesAreRefusedWithAReason) {
  const fs::path dir = fs::temp_directory_path() / ("rc-sound-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "text.wav") << "not a sound at all";
  // A WAV header cut short after its first bytes.
  {
    std::ifstream in(kMusic / "Luxury.wav", std::ios::binary);
    std::vector<char> head(20);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(dir / "cut.wav", std::ios::binary).write(head.data(), static_cast<std::streamsize>(head.size()));
  }
  for (const fs::path& file : {dir / "missing.wav", dir / "text.wav", dir / "cut.wav"}) {
    std::string error;
    EXPECT_FALSE(readSoundFile(file, error)) << file;
    EXPECT_FALSE(error.empty()) << file;
  }
  // EffectSound plays nothing for them and says so.
  EffectSound sound(0);
  EXPECT_FALSE(sound.play(dir / "missing.wav"));
  EXPECT_FALSE(sound.play(dir / "text.wav"));
  EXPECT_EQ(sound.started(), 0);
  fs::remove_all(dir);
}

using Recorder = test::SinkRecorder;

double rms(const std::vector<std::int16_t>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

TEST(EffectSoundE2e, AGiftSoundIsHeardOnTheSinkAndANewOneCutsItOff) {
  if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs the pulse fixture";
  AudioCapture capture;
  Recorder recorder(capture);
  ASSERT_TRUE(capture.start());
  // An idle null sink's monitor starts delivering a while after the stream opens.
  for (int i = 0; i < 500 && recorder.size() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_GT(recorder.size(), 0u) << "the monitor of the null sink records nothing";
  std::this_thread::sleep_for(300ms);
  const double quiet = rms(recorder.take());

  EffectSound sound;  // the default output: the null sink
  ASSERT_TRUE(sound.play(kMusic / "Special.wav"));
  std::this_thread::sleep_for(200ms);
  // A second sound while the first plays replaces it.
  ASSERT_TRUE(sound.play(kMusic / "Luxury.wav"));
  EXPECT_EQ(sound.started(), 2);
  std::this_thread::sleep_for(700ms);
  const double heard = rms(recorder.take());
  EXPECT_GT(heard, 0.02) << "quiet before: " << quiet;
  EXPECT_GT(heard, quiet * 10);
  // The clip ends (0.9 s) and the output runs dry.
  for (int i = 0; i < 300 && sound.playing(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(sound.playing());
  capture.stop();
}

}  // namespace
}  // namespace media
