/*
 * Lists cameras and runs one on a capture thread. listVideoDevices probes the /dev/video nodes and
 * appends the synthetic camera. VideoCapture::start() either checks the synthetic size or opens
 * the device and asks libv4l2 for BGR24. run() then loops on the same thread: it renders test
 * frames on a 30 fps schedule, or polls the device, reads a frame and flips it to bottom-up rows,
 * scaling where needed. Every frame passes through deliver(), which counts it, throttles it and
 * hands it to the callback under a lock. VideoCaptureThread does the listing, opening and running
 * on its own thread and joins it on destruction.
 */
#include "media/video/video_capture.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "media/log/media_log.h"
#include "media/video/synthetic_camera.h"

namespace media {
namespace {

constexpr MediaLogger kLog{"camera"};
// Only /dev/video0 through /dev/video63 are probed.
constexpr int kMaxVideoNodes = 64;
// The synthetic camera runs like a common webcam, so the throttle has work to do.
constexpr int kSyntheticFps = 30;

// Retries a call that a signal interrupted, so callers see only real failures.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = v4l2_ioctl(fd, request, arg);
  } while (r == -1 && errno == EINTR);
  return r;
}

// Gives the card name of a node that can capture video, or an empty string when it cannot be
// opened, cannot be queried or does not capture.
std::string capturingCardName(const std::string& path) {
  const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) return {};
  v4l2_capability cap{};
  std::string name;
  if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
    // When the driver reports per-node caps, those are used, since `capabilities` covers the whole
    // physical device and a metadata node would otherwise pass as a capture node.
    const std::uint32_t caps =
        (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (caps & V4L2_CAP_VIDEO_CAPTURE) {
      // `card` need not be NUL-terminated, so its length is bounded by the field size.
      name.assign(reinterpret_cast<const char*>(cap.card),
                  strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    }
  }
  v4l2_close(fd);
  return name;
}

}  // namespace

std::vector<VideoDeviceInfo> listVideoDevices(std::size_t maxCount) {
  std::vector<VideoDeviceInfo> out;
  if (maxCount == 0) return out;
  // One place is kept for the synthetic camera: with maxCount 10 real devices are added only while
  // fewer than 9 are listed.
  for (int i = 0; i < kMaxVideoNodes && out.size() + 1 < maxCount; ++i) {
    const std::string path = "/dev/video" + std::to_string(i);
    const std::string name = capturingCardName(path);
    if (!name.empty()) out.push_back({name, path, false});
  }
  out.push_back({SyntheticCamera::kName, "", true});
  return out;
}

struct VideoCapture::V4l2 {
  int fd = -1;
  int width = 0;
  int height = 0;
  std::uint32_t bytesPerLine = 0;
  std::vector<std::uint8_t> raw;
  ~V4l2() {
    if (fd >= 0) v4l2_close(fd);
  }
};

// A width or height of 0 or less falls back to the synthetic camera's 320 × 240.
VideoCapture::VideoCapture(VideoDeviceInfo device, int width, int height, int frameRate,
                           const base::Clock& clock)
    : device_(std::move(device)),
      width_(width > 0 ? width : SyntheticCamera::kWidth),
      height_(height > 0 ? height : SyntheticCamera::kHeight),
      clock_(clock),
      throttle_(frameRate) {}

VideoCapture::~VideoCapture() = default;

void VideoCapture::setOnFrame(DataCallback onFrame) {
  std::lock_guard<std::mutex> hold(callbackLock_);
  onFrame_ = std::move(onFrame);
}

bool VideoCapture::start() {
  if (device_.synthetic) {
    if (width_ != SyntheticCamera::kWidth || height_ != SyntheticCamera::kHeight) {
      kLog.error("合成摄像头只有 320x240");
      return false;
    }
    return true;
  }
  // The device is set up in a local object first; on any failure its destructor closes the fd, and
  // v4l2_ stays empty, so run() does nothing.
  auto v = std::make_unique<V4l2>();
  v->fd = v4l2_open(device_.path.c_str(), O_RDWR | O_NONBLOCK);
  if (v->fd < 0) {
    kLog.error("摄像头打开失败: " + device_.path + ": " + std::strerror(errno));
    return false;
  }
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  fmt.fmt.pix.width = static_cast<std::uint32_t>(width_);
  fmt.fmt.pix.height = static_cast<std::uint32_t>(height_);
  fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;  // libv4l2 converts from what the camera has
  fmt.fmt.pix.field = V4L2_FIELD_ANY;
  // The driver may change the request; a different pixel format means libv4l2 cannot convert, and
  // a different size is handled by scaling in runV4l2.
  if (xioctl(v->fd, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24) {
    kLog.error("摄像头不能给出 RGB24 画面: " + device_.path);
    return false;
  }
  v->width = static_cast<int>(fmt.fmt.pix.width);
  v->height = static_cast<int>(fmt.fmt.pix.height);
  // A stride below three bytes a pixel is raised to it, and the buffer takes the larger of
  // sizeimage and stride × height, so every row read stays inside it.
  v->bytesPerLine = std::max<std::uint32_t>(fmt.fmt.pix.bytesperline, fmt.fmt.pix.width * 3);
  v->raw.resize(std::max<std::size_t>(fmt.fmt.pix.sizeimage,
                                      static_cast<std::size_t>(v->bytesPerLine) * v->height));
  if (v->width != width_ || v->height != height_) {
    kLog.info("摄像头画面 " + std::to_string(v->width) + "x" +
                            std::to_string(v->height) + " 缩放到 " + std::to_string(width_) +
                            "x" + std::to_string(height_));
  }
  v4l2_.swap(v);
  return true;
}

void VideoCapture::deliver(const std::uint8_t* rgb, std::size_t size) {
  ++framesSeen_;
  // The throttle runs on the injected clock, so a test clock decides which frames pass;
  // framesSeen_ counts the frames that are dropped too.
  if (!throttle_.admit(clock_.now())) return;
  // The lock is held through the callback, so setOnFrame cannot swap or destroy it while a frame
  // is being handed on.
  std::lock_guard<std::mutex> hold(callbackLock_);
  if (onFrame_) onFrame_(rgb, size);
}

void VideoCapture::run(StopSignal& stop) {
  if (device_.synthetic) {
    runSynthetic(stop);
  } else if (v4l2_) {
    runV4l2(stop);
  }
}

void VideoCapture::runSynthetic(StopSignal& stop) {
  std::vector<std::uint8_t> frame(SyntheticCamera::kFrameBytes);
  // The period is 33,333 µs at 30 fps; `due` advances from the start time, not from the end of
  // each frame, so time spent rendering does not slow the rate, and a late frame is followed at
  // once by the next.
  const auto period = std::chrono::microseconds(1'000'000 / kSyntheticFps);
  auto due = std::chrono::steady_clock::now();
  for (std::uint32_t counter = 0; !stop.raised(); ++counter) {
    SyntheticCamera::render(counter, frame.data());
    deliver(frame.data(), frame.size());
    due += period;
    // Waits for the next frame's time on the stop signal, which ends the wait at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    if (left.count() > 0 && stop.waitFor(left)) break;
  }
}

void VideoCapture::runV4l2(StopSignal& stop) {
  V4l2& v = *v4l2_;
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width_) * height_ * 3);
  while (!stop.raised()) {
    pollfd p[2] = {{v.fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    // Waits without a timeout on both the camera and the stop signal's fd; a stop or an
    // interrupted poll goes back to the loop test, which ends the loop once stop is raised.
    const int ready = poll(p, 2, -1);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0 || (p[1].revents & POLLIN)) continue;
    if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      kLog.error("摄像头已断开: " + device_.path);
      return;
    }
    const ssize_t got = v4l2_read(v.fd, v.raw.data(), v.raw.size());
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      kLog.error("摄像头读取失败: " + device_.path + ": " + std::strerror(errno));
      return;
    }
    if (static_cast<std::size_t>(got) < static_cast<std::size_t>(v.bytesPerLine) * v.height) {
      continue;  // a short frame: skipped rather than shown torn
    }
    // Top-down camera rows into a bottom-up picture of the requested size (nearest pixel
    // when the camera kept another size).
    for (int y = 0; y < height_; ++y) {
      // Nearest-row sampling: a 480-row camera into 240 rows gives y 10 → sy 20.
      const int sy = y * v.height / height_;
      const std::uint8_t* src = v.raw.data() + static_cast<std::size_t>(sy) * v.bytesPerLine;
      std::uint8_t* dst = frame.data() + static_cast<std::size_t>(height_ - 1 - y) * width_ * 3;
      if (v.width == width_) {
        // Same width: the row is copied whole, skipping any padding past width × 3 bytes.
        std::memcpy(dst, src, static_cast<std::size_t>(width_) * 3);
        continue;
      }
      for (int x = 0; x < width_; ++x) {
        std::memcpy(dst + x * 3, src + static_cast<std::size_t>(x * v.width / width_) * 3, 3);
      }
    }
    deliver(frame.data(), frame.size());
  }
  if (!stop.raised()) kLog.error("摄像头停止: " + device_.path);
}

VideoCaptureThread::VideoCaptureThread(int deviceIndex, int width, int height, int frameRate,
                                       DataCallback onFrame, std::function<void()> onStarted,
                                       const base::Clock& clock) {
  // The clock is captured by reference and must outlive the thread; the device list is taken on
  // the thread itself.
  thread_ = std::thread([this, deviceIndex, width, height, frameRate, &clock,
                         onFrame = std::move(onFrame), onStarted = std::move(onStarted)]() {
    const std::vector<VideoDeviceInfo> devices = listVideoDevices();
    std::unique_ptr<VideoCapture> capture;
    if (deviceIndex >= 0 && static_cast<std::size_t>(deviceIndex) < devices.size()) {
      capture = std::make_unique<VideoCapture>(devices[static_cast<std::size_t>(deviceIndex)],
                                               width, height, frameRate, clock);
      capture->setOnFrame(onFrame);
      if (!capture->start()) capture.reset();
    } else {
      kLog.error("没有摄像头 " + std::to_string(deviceIndex));
    }
    // running_ is set before onStarted runs, so the callback already sees the outcome through
    // cameraRunning().
    running_.store(capture != nullptr);
    if (onStarted) onStarted();
    if (capture) capture->run(stop_);
  });
}

// Raising stop first ends run()'s wait, so the join returns; the capture object is destroyed on
// its own thread.
VideoCaptureThread::~VideoCaptureThread() {
  terminate();
  if (thread_.joinable()) thread_.join();
}

}  // namespace media
