// The own stream's set-up from Config.ini: the camera it publishes from and the encoder
// tuning; without a camera no camera is started at all.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "gui/room/av_own_stream.h"
#include "media/video/camera_choice.h"

namespace gui::room {
namespace {

namespace fs = std::filesystem;

// kOnlyTestCamera holds just the synthetic entry, flagged true. kRealAndTest puts a real device at
// index 0 and the synthetic one at index 1, so a chosen index tells the two apart.
const std::vector<media::VideoDeviceInfo> kOnlyTestCamera = {{"Synthetic test pattern", "", true}};
const std::vector<media::VideoDeviceInfo> kRealAndTest = {{"USB Camera", "/dev/video0", false},
                                                         {"Synthetic test pattern", "", true}};

class AvOwnStream : public ::testing::Test {
 protected:
  // Clears the environment switch so that only the Config.ini of each case can offer the test
  // camera, whatever the runner's environment holds.
  void SetUp() override {
    ::unsetenv(media::kTestCameraEnv);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }
  void config(const std::string& text) { std::ofstream(home_ / "Config.ini") << text; }
  // The folder is named by process id so concurrent test processes do not share a Config.ini.
  // config() opens the file with a plain ofstream, which truncates it, so each call replaces the
  // whole file.
  fs::path home_ = fs::temp_directory_path() / ("av_own_stream_" + std::to_string(::getpid()));
};

TEST_F(AvOwnStream, CameraAndTuningFromConfig) {
  struct Case {
    const char* ini;
    std::vector<media::VideoDeviceInfo> cameras;
    std::optional<int> camera;
    media::EncoderTuning tuning;
  };
  // Traced case by case: an empty ini with only the test camera gives no camera; TestCamera=1
  // picks index 0. With a real camera and no VideoDevice key, index 0 is picked and "default"
  // selects LibraryDefault tuning. VideoDevice=1 points at the test camera but, without
  // TestCamera=1, gives none. VideoDevice=-1 gives none even when TestCamera=1.
  const Case cases[] = {
      {"", kOnlyTestCamera, std::nullopt, media::EncoderTuning::LowLatency},
      {"[Video]\nTestCamera=1\n", kOnlyTestCamera, 0, media::EncoderTuning::LowLatency},
      {"[Video]\nEncoderTuning=default\n", kRealAndTest, 0, media::EncoderTuning::LibraryDefault},
      {"[Video]\nVideoDevice=1\n", kRealAndTest, std::nullopt, media::EncoderTuning::LowLatency},
      {"[Video]\nVideoDevice=-1\nTestCamera=1\n", kRealAndTest, std::nullopt, media::EncoderTuning::LowLatency},
  };
  for (const Case& c : cases) {
    // Rewritten for every case, so no key from an earlier case carries over.
    config(c.ini);
    const OwnStreamSetup setup = ownStreamSetup(home_, c.cameras);
    // Streaming c.ini names the failing case in the message.
    EXPECT_EQ(setup.camera, c.camera) << c.ini;
    EXPECT_EQ(setup.tuning, c.tuning) << c.ini;
  }
}

TEST_F(AvOwnStream, WithoutACameraOnlyTheMicrophoneStarts) {
  // Atomic, so the counters can be bumped from whichever thread the publisher calls the factory's
  // lambdas on.
  std::atomic<int> cameras{0};
  std::atomic<int> microphones{0};
  // A fresh factory per loop pass; both lambdas capture the counters by reference, so they outlive
  // no loop pass.
  const auto factory = [&] {
    media::CaptureFactory f;
    f.startCamera = [&](int, int, int, int, media::DataCallback, std::function<void()> started)
        -> std::unique_ptr<media::CaptureSource> {
      ++cameras;
      // Reports the camera as started at once, so the publisher carries on without any device.
      started();
      return std::make_unique<media::CaptureSource>();
    };
    f.startAudio = [&](media::DataCallback) -> std::unique_ptr<media::CaptureSource> {
      ++microphones;
      return std::make_unique<media::CaptureSource>();
    };
    return f;
  };
  // Both branches run with reset counters. Only setup.camera differs, so any change in the counts
  // comes from the camera choice alone.
  for (const bool withCamera : {false, true}) {
    cameras = 0;
    microphones = 0;
    OwnStreamSetup setup;
    if (withCamera) setup.camera = 0;
    auto publisher = makeOwnPublisher(setup, 120, factory());
    EXPECT_EQ(publisher->videoEnabled(), withCamera);
    publisher->setServers({"127.0.0.9"});  // nobody listens: the sending side just retries
    publisher->setStreamName("own_stream_setup");
    publisher->start();
    publisher->stop();
    // The camera starts only when setup.camera is set; the microphone starts exactly once either
    // way.
    EXPECT_EQ(cameras, withCamera ? 1 : 0);
    EXPECT_EQ(microphones, 1);
  }
}

}  // namespace
}  // namespace gui::room
