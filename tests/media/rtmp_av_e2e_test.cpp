// The own stream on the real capture path: the synthetic camera on its capture thread,
// and a 440 Hz tone played into the PulseAudio null sink and recorded from its monitor,
// published with RtmpPublish through nginx-rtmp and played back with RtmpLive.
// Needs the fixtures nginx_rtmp and pulse (PULSE_SERVER).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "media/audio/audio_play_manage.h"
#include "media/capture/device_capture.h"
#include "media/rtmp/rtmp_live.h"
#include "media/rtmp/rtmp_publish.h"
#include "media/video/synthetic_camera.h"
#include "media/video/video_capture.h"
#include "test_signals.h"

namespace media {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Returns the position of the first device that listVideoDevices marks synthetic, or -1 when none
// is, which the assertion below turns into a failure; the position is what setDeviceIndex takes.
int syntheticCameraIndex() {
  const auto devices = listVideoDevices();
  for (std::size_t i = 0; i < devices.size(); ++i)
    if (devices[i].synthetic) return static_cast<int>(i);
  return -1;
}

TEST(RtmpAvE2e, SyntheticCameraAndRecordedToneArriveAtThePlayer) {
  if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs the pulse fixture";
  const int camera = syntheticCameraIndex();
  ASSERT_GE(camera, 0);

  // The tone goes into the null sink in real time for as long as the test runs.
  AudioPlayManage manage;
  AudioPlay* speaker = manage.createPlayer(-1);
  ASSERT_NE(speaker, nullptr);
  std::atomic<bool> stopTone{false};
  // Paced by sleep_until on an absolute time that advances 50 ms per block, so a late pass is made
  // up in the next and the sink gets tone as fast as it plays it; `at` carries the sample position
  // so consecutive blocks join without a phase jump, and the byte count is twice the sample count
  // for 16-bit samples.
  std::thread tone([&] {
    auto next = Clock::now();
    std::size_t at = 0;
    while (!stopTone) {
      const auto block = testing::makeTone(440, 2205, at);  // 50 ms
      at += 2205;
      speaker->putData(reinterpret_cast<const std::uint8_t*>(block.data()), block.size() * 2);
      next += 50ms;
      std::this_thread::sleep_until(next);
    }
  });

  // Counts frames the capture thread hands to the publisher, a check that the camera itself ran:
  // over at least three seconds at about 15 a second it must pass 40.
  std::atomic<int> rawFrames{0};
  RtmpPublish publish(120, deviceCapture());  // the real devices
  publish.setDeviceIndex(camera);
  publish.setServers({"127.0.0.1"});
  publish.setStreamName("e2e_capture");
  publish.setOnVideoData([&](const std::uint8_t*, std::size_t) { ++rawFrames; });

  std::mutex lock;
  std::size_t pictures = 0, badPictures = 0;
  std::vector<std::int16_t> pcm;
  RtmpLive live;
  live.setOnVideo([&](const std::uint8_t* d, std::size_t n) {
    std::lock_guard<std::mutex> g(lock);
    ++pictures;
    if (n != SyntheticCamera::kFrameBytes || !SyntheticCamera::readCounter(d, n)) ++badPictures;
  });
  live.setOnAudio([&](const std::uint8_t* d, std::size_t n) {
    std::lock_guard<std::mutex> g(lock);
    const auto* s = reinterpret_cast<const std::int16_t*>(d);
    pcm.insert(pcm.end(), s, s + n / 2);
    // Keeps only the newest 264600 samples and drops the oldest, so the frequency check at the end
    // looks at the most recent sound.
    if (pcm.size() > 44100 * 2 * 3) pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(pcm.size() - 44100 * 2 * 3));
  });
  publish.start();
  live.start({"127.0.0.1"}, "e2e_capture");

  auto count = [&] {
    std::lock_guard<std::mutex> g(lock);
    return pictures;
  };
  // Up to 15 s for the stream to start, then the picture rate is measured over a separate 3 s
  // window so start-up delay does not lower it.
  const auto deadline = Clock::now() + 15s;
  while (count() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  ASSERT_GT(count(), 0u) << "no picture arrived";
  const std::size_t before = count();
  std::this_thread::sleep_for(3s);
  const double perSecond = static_cast<double>(count() - before) / 3.0;
  // The meter is read while publishing still runs; after stop the same call must report it closed.
  const bool meterOpen = publish.audioSpectrum().fftOpened();
  const std::vector<float> meter = publish.audioSpectrum().fftSpectrum();

  // Player and publisher stop first; the tone thread is joined before freePlayer so it never
  // writes into a freed speaker.
  live.stop();
  publish.stop();
  stopTone = true;
  tone.join();
  manage.freePlayer(speaker);

  EXPECT_GT(rawFrames.load(), 40) << "the camera thread delivers about 15 frames a second";
  EXPECT_TRUE(meterOpen);
  EXPECT_EQ(meter.size(), 128u) << "the own panel's meter sees the microphone";
  EXPECT_FALSE(publish.audioSpectrum().fftOpened()) << "silent once publishing stopped";
  EXPECT_GT(perSecond, 10.0);
  EXPECT_LT(perSecond, 20.0);
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(badPictures, 0u);
  ASSERT_GT(pcm.size(), 16384u * 2) << "no sound arrived";
  EXPECT_NEAR(testing::strongestFrequency(pcm), 440, 10);
}

}  // namespace
}  // namespace media
