#pragma once
// Cameras: V4L2 devices read through libv4l2 (which converts to RGB24), and the synthetic
// test-pattern camera, always listed after the real devices. Frames are handed on as
// 24-bit DIBs (bottom-up rows, bytes blue, green, red) of the requested size, throttled
// to the frame rate.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "media/video/capture_throttle.h"
#include "media/core/media_callback.h"
#include "media/core/stop_signal.h"

namespace media {

struct VideoDeviceInfo {
  std::string name;  // friendly name shown to the user
  std::string path;  // /dev/videoN; empty for the synthetic camera
  bool synthetic = false;
};

// Real capture devices in /dev/video order, then the synthetic camera; at most `maxCount`
// entries, the synthetic camera always among them.
std::vector<VideoDeviceInfo> listVideoDevices(std::size_t maxCount = 10);

// One opened camera. start() opens it; then run() delivers frames until stop is asked.
class VideoCapture {
 public:
  VideoCapture(VideoDeviceInfo device, int width, int height, int frameRate,
               const base::Clock& clock = base::SystemClock::instance());
  ~VideoCapture();
  VideoCapture(const VideoCapture&) = delete;
  VideoCapture& operator=(const VideoCapture&) = delete;

  // Receives the throttled frames (width × height × 3 bytes). Runs on the capture thread.
  void setOnFrame(DataCallback onFrame);

  // Opens the device and sets it up; false (and a log line) when it cannot be used.
  bool start();
  // Delivers frames until `stop` is raised or the device fails (logged). Blocks: between
  // frames it waits on the device and on `stop`, so raising it ends the wait at once.
  void run(StopSignal& stop);

  const std::string& deviceName() const { return device_.name; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Frames the device delivered, before the throttle.
  std::uint64_t framesSeen() const { return framesSeen_.load(); }

 private:
  struct V4l2;
  void deliver(const std::uint8_t* rgb, std::size_t size);
  void runSynthetic(StopSignal& stop);
  void runV4l2(StopSignal& stop);

  VideoDeviceInfo device_;
  int width_;
  int height_;
  const base::Clock& clock_;
  CaptureThrottle throttle_;
  std::mutex callbackLock_;
  DataCallback onFrame_;
  std::atomic<std::uint64_t> framesSeen_{0};
  std::unique_ptr<V4l2> v4l2_;
};

// A thread that owns one VideoCapture for its lifetime: opens the camera at the given
// position of listVideoDevices(), calls onStarted (on the capture thread; also when the
// camera failed) and delivers frames until told to terminate.
class VideoCaptureThread {
 public:
  VideoCaptureThread(int deviceIndex, int width, int height, int frameRate, DataCallback onFrame,
                     std::function<void()> onStarted = {},
                     const base::Clock& clock = base::SystemClock::instance());
  // Terminates and waits for the thread; no frame arrives after it returns.
  ~VideoCaptureThread();
  VideoCaptureThread(const VideoCaptureThread&) = delete;
  VideoCaptureThread& operator=(const VideoCaptureThread&) = delete;

  // Asks the thread to end and returns at once.
  void terminate() { stop_.raise(); }
  // Whether the camera opened; false until onStarted has run.
  bool cameraRunning() const { return running_.load(); }
  // The camera driver's own settings: not offered on this platform (a no-op).
  void showPropertyPages() {}

 private:
  StopSignal stop_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace media
