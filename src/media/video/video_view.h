#pragma once
// What a video panel shows, without the painting: the newest frame, whether it is active,
// when to paint next (at most every 50 ms), whether the loading animation is due, and the
// bars of the small audio level meter. The widget paints what this model says.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "media/core/audio_fft_data.h"

namespace media {

struct LevelBar {
  int x;       // left edge
  int top;     // top edge; every bar stands on y = kLevelMeterBaseY
  int width;
  int height;  // 0..20
};

inline constexpr int kLevelBarCount = 10;
inline constexpr int kLevelMeterBaseY = 30;

// Colour of the level meter's gradient at `fromBottom` (0 = bottom of the 20-pixel meter,
// 1 = top): green, yellow at 70 %, red. ARGB.
std::uint32_t levelMeterColour(double fromBottom);

class VideoView {
 public:
  static constexpr std::size_t kMaxFrameBytes = 640 * 480 * 3;  // 921,600
  static constexpr base::TickMs kDrawIntervalMs = 50;
  static constexpr base::TickMs kSilenceForLoadingMs = 1000;

  explicit VideoView(int width = 320, int height = 240);

  // Copies a frame of width × height × 3 bytes (bottom-up DIB rows). Frames of another
  // size are dropped. Any thread (decoding or capture).
  void setFrame(const std::uint8_t* data, std::size_t size, base::TickMs now);

  // False drops the current frame and forgets its tick.
  void setActive(bool active);
  bool active() const;

  // The audio source whose level the meter shows; borrowed: clear it (nullptr) before the
  // source goes away.
  void setFft(const AudioFftData* fft);

  // Draw throttle, called by the widget's timer: true when a paint is due now.
  bool tick(base::TickMs now);

  // The picture to paint: a copy of the current frame when active and one exists.
  std::optional<std::vector<std::uint8_t>> currentFrame() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Paints done so far through tick(); for the widget's diagnostics.
  std::uint64_t paintCount() const { return paints_; }

  // True when the loading animation plays: active, an audio source set, and both sound and
  // picture silent for more than a second.
  bool loadingDue(base::TickMs now) const;

  // The ten meter bars, or nothing when no open audio source delivers a spectrum.
  std::optional<std::array<LevelBar, kLevelBarCount>> levelBars() const;

 private:
  const int width_;
  const int height_;
  mutable std::mutex lock_;
  bool active_ = false;
  std::vector<std::uint8_t> frame_;
  bool hasFrame_ = false;
  std::optional<base::TickMs> lastFrameTick_;
  const AudioFftData* fft_ = nullptr;
  std::optional<base::TickMs> lastPaint_;
  std::uint64_t paints_ = 0;
};

}  // namespace media
