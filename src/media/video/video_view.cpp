/*
 * Holds a video panel's state behind one mutex, so frames from a decoder or capture thread and
 * reads from the widget's timer do not race. setFrame copies the newest picture into a buffer
 * reserved once; tick() limits paints to one per 50 ms; loadingDue() and levelBars() read the
 * borrowed audio source for silence and spectrum. setActive(false) clears the frame and its tick,
 * so currentFrame() and the silence test start afresh.
 */
#include "media/video/video_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {
namespace {

constexpr int kMeterLeft = 10;
constexpr int kMeterBarPitch = 3;
constexpr int kMeterBarWidth = 2;
constexpr int kMeterMaxHeight = 20;
constexpr double kMeterScale = 500.0;

struct Stop {
  double at;
  std::uint32_t argb;
};

// Interpolates each of the four 8-bit channels, alpha included, and rounds to the nearest value.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

}  // namespace

std::uint32_t levelMeterColour(double fromBottom) {
  static constexpr Stop kStops[] = {{0.0, 0xFF008000}, {0.7, 0xFFFFFF00}, {1.0, 0xFFFF0000}};
  // The value is clamped, so the first stop whose position reaches t always matches. Example: 0.35
  // is halfway from green to yellow, giving R 128, G 192, B 0, that is 0xFF80C000.
  const double t = std::clamp(fromBottom, 0.0, 1.0);
  for (std::size_t i = 1; i < std::size(kStops); ++i) {
    if (t <= kStops[i].at) {
      const double span = kStops[i].at - kStops[i - 1].at;
      return mix(kStops[i - 1].argb, kStops[i].argb, (t - kStops[i - 1].at) / span);
    }
  }
  return kStops[std::size(kStops) - 1].argb;
}

VideoView::VideoView(int width, int height)
    : width_(width), height_(height) {
  frame_.reserve(kMaxFrameBytes);
}

void VideoView::setFrame(const std::uint8_t* data, std::size_t size, base::TickMs now) {
  const std::size_t expected = static_cast<std::size_t>(width_) * height_ * 3;
  // The checks come before the lock, so a rejected frame never waits for the painter.
  if (data == nullptr || size != expected || size > kMaxFrameBytes) return;
  std::lock_guard<std::mutex> hold(lock_);
  // The buffer was reserved for the largest frame, so this copy never allocates.
  frame_.assign(data, data + size);
  hasFrame_ = true;
  lastFrameTick_ = now;
}

void VideoView::setActive(bool active) {
  std::lock_guard<std::mutex> hold(lock_);
  active_ = active;
  if (!active) {
    hasFrame_ = false;
    lastFrameTick_.reset();
  }
}

bool VideoView::active() const {
  std::lock_guard<std::mutex> hold(lock_);
  return active_;
}

void VideoView::setFft(const AudioFftData* fft) {
  std::lock_guard<std::mutex> hold(lock_);
  fft_ = fft;
}

bool VideoView::tick(base::TickMs now) {
  std::lock_guard<std::mutex> hold(lock_);
  // The first call always paints; after that, at most one true per 50 ms.
  if (lastPaint_ && base::elapsedMs(now, *lastPaint_) < kDrawIntervalMs) return false;
  lastPaint_ = now;
  ++paints_;
  return true;
}

std::optional<std::vector<std::uint8_t>> VideoView::currentFrame() const {
  std::lock_guard<std::mutex> hold(lock_);
  if (!active_ || !hasFrame_) return std::nullopt;
  return frame_;
}

bool VideoView::loadingDue(base::TickMs now) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (!active_ || fft_ == nullptr) return false;
  const bool soundSilent = base::elapsedMs(now, fft_->fftLastDataTick()) > kSilenceForLoadingMs;
  // A view that has had no frame since activation counts as having a silent picture.
  const bool pictureSilent =
      !lastFrameTick_ || base::elapsedMs(now, *lastFrameTick_) > kSilenceForLoadingMs;
  return soundSilent && pictureSilent;
}

std::optional<std::array<LevelBar, kLevelBarCount>> VideoView::levelBars() const {
  std::lock_guard<std::mutex> hold(lock_);
  if (!active_ || fft_ == nullptr || !fft_->fftOpened()) return std::nullopt;
  const std::vector<float> spectrum = fft_->fftSpectrum();
  if (spectrum.size() < kLevelBarCount) return std::nullopt;
  std::array<LevelBar, kLevelBarCount> bars{};
  for (int i = 0; i < kLevelBarCount; ++i) {
    // The first ten spectrum values, made positive and scaled by 500: 0.03 becomes 15 pixels, cut
    // down to 20 at most.
    const double scaled = std::fabs(static_cast<double>(spectrum[i])) * kMeterScale;
    // NaN or huge values from a broken source must not overflow the conversion.
    const int height = std::isfinite(scaled)
                           ? static_cast<int>(std::min<double>(kMeterMaxHeight, std::trunc(scaled)))
                           : 0;
    // Bars sit 3 pixels apart from x = 10 and grow upward from y = 30; a height of 15 gives top
    // 15.
    bars[i] = {kMeterLeft + kMeterBarPitch * i, kLevelMeterBaseY - height, kMeterBarWidth, height};
  }
  return bars;
}

}  // namespace media
