/*
 * open() probes the file with one QImageReader and fixes the output size and whether it animates;
 * next() then reads frames from that same reader in order, so a still picture yields one frame and
 * an animation plays once.
 */
#include "effects/picture_source.h"

#include <algorithm>

namespace effects {

std::unique_ptr<PictureSource> PictureSource::open(const QString& path, QSize fit) {
  // The source is built first so that setScaledSize goes to the very reader next() later reads
  // from.
  std::unique_ptr<PictureSource> source(new PictureSource(path));
  QImageReader& r = source->reader_;
  if (!r.canRead()) return nullptr;
  QSize size = r.size();
  if (!size.isValid()) return nullptr;
  if (fit.isValid() && (size.width() > fit.width() || size.height() > fit.height())) {
    size = size.scaled(fit, Qt::KeepAspectRatio);
    r.setScaledSize(size);
  }
  source->size_ = size;
  source->animated_ = r.supportsAnimation() && r.imageCount() != 1;
  return source;
}

PictureSource::PictureSource(const QString& path) : reader_(path) {}

std::optional<Frame> PictureSource::next() {
  // A still picture stops after its single frame.
  if (index_ > 0 && !animated_) return std::nullopt;
  QImage image;
  if (!reader_.read(&image)) return std::nullopt;
  Frame frame;
  frame.index = index_++;
  frame.durationMs = animated_ ? std::max(reader_.nextImageDelay(), kShortestFrameMs) : kStillPictureMs;
  frame.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A frame whose size differs from size_ is stretched to it, so every frame matches the window.
  if (frame.image.size() != size_) frame.image = frame.image.scaled(size_);
  return frame;
}

}  // namespace effects
