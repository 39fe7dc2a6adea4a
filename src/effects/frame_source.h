#pragma once
// Where the effect player's frames come from: a Lottie animation rendered by rlottie or the
// frames of an animated picture. A source is used by one thread at a time (the renderer's
// worker) and hands out frames in order, each with how long it stays up.

#include <QImage>
#include <QSize>

#include <optional>

namespace effects {

struct Frame {
  QImage image;  // ARGB32 premultiplied, the source's size
  int durationMs = 0;
  int index = 0;
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual QSize size() const = 0;
  // The next frame, or nothing once the animation has played through.
  virtual std::optional<Frame> next() = 0;
};

}  // namespace effects
