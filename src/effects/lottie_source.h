#pragma once
// A Lottie animation (JSON, or the gzip-compressed ".tgs" form) rendered frame by frame with
// rlottie at the animation's own frame rate, scaled to fit `fit` when it is larger.

#include <memory>
#include <string>

#include "effects/frame_source.h"

namespace rlottie {
class Animation;
}

namespace effects {

class LottieSource : public FrameSource {
 public:
  // Nothing when the bytes are not a Lottie animation rlottie can play.
  static std::unique_ptr<LottieSource> load(const std::string& bytes, const std::string& resourceFolder, QSize fit);
  ~LottieSource() override;

  QSize size() const override { return size_; }
  std::optional<Frame> next() override;
  double frameRate() const { return frameRate_; }
  int totalFrames() const { return totalFrames_; }

 private:
  LottieSource(std::unique_ptr<rlottie::Animation> animation, QSize size);

  std::unique_ptr<rlottie::Animation> animation_;
  QSize size_;
  double frameRate_ = 0;
  int totalFrames_ = 0;
  int nextFrame_ = 0;
};

// Inflates a gzip stream; nothing when it is not one or is damaged. The output is capped,
// since a small file can claim to inflate to gigabytes.
std::optional<std::string> gunzip(const std::string& bytes, std::size_t maxBytes);

}  // namespace effects
