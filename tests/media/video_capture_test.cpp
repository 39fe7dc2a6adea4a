// Cameras without hardware: the synthetic camera through the capture thread, and devices
// that are missing or gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/video/synthetic_camera.h"
#include "media/video/video_capture.h"

namespace media {
namespace {

using namespace std::chrono_literals;

// Gathers what a capture's callback hands over, all under one mutex: each picture's size, the
// counter the synthetic camera drew into it (or a count of pictures without a readable one) and
// the start hook's flag; the condition variable wakes waiters after each picture.
struct Frames {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::uint32_t> counters;
  std::vector<std::size_t> sizes;
  int unreadable = 0;
  bool started = false;

  // The callback captures this, so the Frames must outlive every capture given it; each test
  // declares it before the capture, so the capture is destroyed first.
  DataCallback callback() {
    return [this](const std::uint8_t* data, std::size_t size) {
      std::lock_guard<std::mutex> hold(lock);
      sizes.push_back(size);
      if (auto c = SyntheticCamera::readCounter(data, size)) {
        counters.push_back(*c);
      } else {
        ++unreadable;
      }
      arrived.notify_all();
    };
  }
  // Only readable counters count, so a stream of damaged pictures makes this return false after 10
  // s.
  bool waitFor(std::size_t count) {
    std::unique_lock<std::mutex> hold(lock);
    return arrived.wait_for(hold, 10s, [&] { return counters.size() >= count; });
  }
};

// Expects the synthetic camera as the last entry and no other entry synthetic; a limit of 1 still
// keeps the synthetic one, and a limit of 0 gives an empty list.
TEST(VideoCaptureTest, SyntheticCameraIsListedLast) {
  const std::vector<VideoDeviceInfo> devices = listVideoDevices();
  ASSERT_FALSE(devices.empty());
  EXPECT_TRUE(devices.back().synthetic);
  EXPECT_EQ(devices.back().name, SyntheticCamera::kName);
  for (std::size_t i = 0; i + 1 < devices.size(); ++i) EXPECT_FALSE(devices[i].synthetic);
  EXPECT_EQ(listVideoDevices(1).size(), 1u);
  EXPECT_TRUE(listVideoDevices(1).front().synthetic) << "always offered";
  EXPECT_TRUE(listVideoDevices(0).empty());
}

TEST(VideoCaptureTest, SyntheticFramesArriveThrottledWithTheirCounters) {
  Frames frames;
  // The synthetic camera is listed last, so its index is the list size minus one.
  const int index = static_cast<int>(listVideoDevices().size()) - 1;
  {
    // The last argument is the start hook; it sets started under the same lock the checks below
    // read it with.
    VideoCaptureThread thread(index, 320, 240, 15, frames.callback(), [&] {
      std::lock_guard<std::mutex> hold(frames.lock);
      frames.started = true;
    });
    ASSERT_TRUE(frames.waitFor(6));
    EXPECT_TRUE(thread.cameraRunning());
  }
  // The inner scope has destroyed the thread, so the vectors no longer change here.
  std::lock_guard<std::mutex> hold(frames.lock);
  EXPECT_TRUE(frames.started);
  EXPECT_EQ(frames.unreadable, 0);
  // 230400 = 320 × 240 × 3, one picture of 3 bytes a pixel.
  for (std::size_t size : frames.sizes) EXPECT_EQ(size, 230400u);
  for (std::size_t i = 1; i < frames.counters.size(); ++i) {
    // The camera runs at 30 frames a second; at 15 no two neighbours get through.
    EXPECT_GE(frames.counters[i] - frames.counters[i - 1], 2u) << i;
  }
}

TEST(VideoCaptureTest, NoFrameArrivesAfterTheThreadIsGone) {
  Frames frames;
  const int index = static_cast<int>(listVideoDevices().size()) - 1;
  // The token lives as long as some copy of the callback does.
  auto token = std::make_shared<int>(0);
  auto thread = std::make_unique<VideoCaptureThread>(
      index, 320, 240, 30, [token, deliver = frames.callback()](const std::uint8_t* data, std::size_t size) {
        deliver(data, size);
      });
  ASSERT_TRUE(frames.waitFor(2));
  EXPECT_GT(token.use_count(), 1);
  thread.reset();
  // Nothing of the capture holds the callback any more, so no frame can follow.
  EXPECT_EQ(token.use_count(), 1);
}

TEST(VideoCaptureTest, MissingCameraIsReportedAndDeliversNothing) {
  VideoCapture gone({"gone", "/dev/video-does-not-exist", false}, 320, 240, 15);
  int calls = 0;
  gone.setOnFrame([&](const std::uint8_t*, std::size_t) { ++calls; });
  EXPECT_FALSE(gone.start());
  StopSignal stop;
  gone.run(stop);  // returns at once: nothing to read
  EXPECT_EQ(calls, 0);

  // /dev/null opens but is no camera, so start fails.
  VideoCapture notACamera({"null", "/dev/null", false}, 320, 240, 15);
  EXPECT_FALSE(notACamera.start());

  // The synthetic camera is given 640×480 here; the test expects it to refuse that size.
  VideoCapture wrongSize({SyntheticCamera::kName, "", true}, 640, 480, 15);
  EXPECT_FALSE(wrongSize.start());

  Frames frames;
  std::atomic<bool> started{false};
  {
    // Index 50 is past the end of the device list, so the thread starts with no camera.
    VideoCaptureThread thread(50, 320, 240, 15, frames.callback(), [&] { started = true; });
    // started is atomic and is polled rather than waited on, for up to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!started && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(thread.cameraRunning());
  }
  EXPECT_TRUE(started) << "the owner hears of the start also when the camera failed";
  EXPECT_TRUE(frames.sizes.empty());
}

}  // namespace
}  // namespace media
