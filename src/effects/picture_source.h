#pragma once
// The frames of an animated GIF, APNG or WebP (or a still picture, shown for a moment) through
// Qt's image readers, played once through.

#include <QImageReader>

#include <memory>

#include "effects/frame_source.h"

namespace effects {

class PictureSource : public FrameSource {
 public:
  // Nothing when no image reader can read the file.
  static std::unique_ptr<PictureSource> open(const QString& path, QSize fit);

  QSize size() const override { return size_; }
  std::optional<Frame> next() override;

 private:
  explicit PictureSource(const QString& path);

  QImageReader reader_;
  QSize size_;
  int index_ = 0;
  bool animated_ = false;
};

// How long a still picture stays up, and the least a frame of an animation stays up (a
// picture that asks for 0 ms would otherwise spin).
inline constexpr int kStillPictureMs = 3000;
inline constexpr int kShortestFrameMs = 20;

}  // namespace effects
