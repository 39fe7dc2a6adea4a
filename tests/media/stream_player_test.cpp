// The playing side of an AV panel without the panel: a synthetic stream published through
// nginx with the RTMP module (fixture nginx_rtmp) is played, heard on the PulseAudio null
// sink (fixture pulse) and recorded into a file that decodes to the camera's pictures; then
// the player lets go of its sound and its stream.

#include "media/playback/stream_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "media/audio/audio_play_manage.h"
#include "media/rtmp/rtmp_publish.h"
#include "media/video/synthetic_camera.h"
#include "recorded_file.h"
#include "test_signals.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// The synthetic camera at 15 frames a second and a tone, published to the fixture's nginx.
class SyntheticStream {
 public:
  explicit SyntheticStream(const std::string& name) : publish_(120, CaptureFactory{}) {
    publish_.setServers({"127.0.0.1"});
    publish_.setStreamName(name);
    publish_.start();
    feeder_ = std::thread([this] {
      auto next = std::chrono::steady_clock::now();
      std::size_t sample = 0;
      for (std::uint32_t i = 0; !stop_; ++i) {
        const auto frame = testing::makeFrame(i);
        publish_.onVideoFrame(frame.data(), frame.size());
        const auto tone = testing::makeTone(440, testing::kSamplesPerFrame, sample);
        sample += testing::kSamplesPerFrame;
        publish_.onPcm(reinterpret_cast<const std::uint8_t*>(tone.data()), tone.size() * 2);
        next += std::chrono::microseconds(1000000 / 15);
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~SyntheticStream() {
    stop_ = true;
    feeder_.join();
    publish_.stop();
  }

 private:
  RtmpPublish publish_;
  std::atomic<bool> stop_{false};
  std::thread feeder_;
};

TEST(StreamPlayerE2e, PlaysHearsAndRecordsAStreamThenLetsGoOfItAll) {
  if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs the pulse fixture";
  const fs::path dir = fs::temp_directory_path() / ("rc-stream-player-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::size_t playersBefore = AudioPlayManage::instance().playerCount();

  StreamPlayer player;
  std::atomic<int> pictures{0};
  player.setPictureSink([&](const std::uint8_t* data, std::size_t size) {
    if (SyntheticCamera::readCounter(data, size)) ++pictures;
  });
  // Nothing to play from: nothing starts, nothing to hear or record.
  EXPECT_FALSE(player.play({}, "e2e_stream_player"));
  EXPECT_FALSE(player.playing());
  player.startSound(-1);
  EXPECT_FALSE(player.soundPlaying());
  EXPECT_FALSE(player.startRecording(dir / "nothing.avi"));

  SyntheticStream stream("e2e_stream_player");
  ASSERT_TRUE(player.play({"127.0.0.1"}, "e2e_stream_player"));
  ASSERT_TRUE(waitFor([&] { return pictures > 0; })) << "no picture arrived";

  player.startSound(-1);
  ASSERT_TRUE(player.soundPlaying());
  EXPECT_NE(player.spectrum(), nullptr);
  EXPECT_EQ(AudioPlayManage::instance().playerCount(), playersBefore + 1);

  ASSERT_TRUE(player.startRecording(dir / "kept.avi"));
  EXPECT_TRUE(player.recording());
  ASSERT_TRUE(waitFor([&] { return player.recordedPictures() >= 20; })) << "nothing was recorded";
  const StreamPlayer::Recording kept = player.finishRecording();
  EXPECT_FALSE(player.recording());
  ASSERT_EQ(kept.file, dir / "kept.avi") << kept.error;
  EXPECT_GE(kept.pictures, 20u);
  EXPECT_FALSE(fs::exists(dir / "kept.avi.flv")) << "the working file stays behind";
  const testing::RecordedFile file = testing::readRecordedFile(kept.file);
  ASSERT_TRUE(file.readable);
  EXPECT_GE(file.counters.size(), 20u);
  EXPECT_TRUE(std::is_sorted(file.counters.begin(), file.counters.end()));

  player.stopSound();
  EXPECT_FALSE(player.soundPlaying());
  EXPECT_EQ(player.spectrum(), nullptr);
  EXPECT_EQ(AudioPlayManage::instance().playerCount(), playersBefore);
  // Pictures go on without the sound, until the stream stops.
  const int before = pictures;
  ASSERT_TRUE(waitFor([&] { return pictures > before; }));
  player.stop();
  EXPECT_FALSE(player.playing());
  // Stopped, it plays again on request.
  const int atStop = pictures;
  ASSERT_TRUE(player.play({"127.0.0.1"}, "e2e_stream_player"));
  ASSERT_TRUE(waitFor([&] { return pictures > atStop; })) << "no picture after playing again";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace media
