/*
 * Turns Lottie bytes into frames: gunzip inflates the ".tgs" form under a size cap, load() checks
 * what rlottie parsed and picks the output size, and next() renders one frame per call, in order,
 * into a fresh image until totalFrames_ is reached.
 */
#include "effects/lottie_source.h"

#include <rlottie.h>
#include <zlib.h>

#include <cmath>

namespace effects {

std::optional<std::string> gunzip(const std::string& bytes, std::size_t maxBytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
    // The cap is checked after each chunk is appended, so the text may pass maxBytes by up to one
    // chunk before the loop stops and nothing is returned.
    if (out.size() > maxBytes) status = Z_MEM_ERROR;
    // Z_BUF_ERROR with no input left means the stream ended early; the status then stays short of
    // Z_STREAM_END, so the result is nothing.
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // truncated
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

std::unique_ptr<LottieSource> LottieSource::load(const std::string& bytes, const std::string& resourceFolder,
                                                 QSize fit) {
  // rlottie keeps a cache keyed by this text; the player loads one animation, so none is kept.
  auto animation = rlottie::Animation::loadFromData(bytes, std::string(), resourceFolder, false);
  // next() divides by the frame rate; the negated test also refuses a NaN rate.
  if (!animation || animation->totalFrame() == 0 || !(animation->frameRate() > 0)) return nullptr;
  std::size_t w = 0, h = 0;
  animation->size(w, h);
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return nullptr;
  QSize size(static_cast<int>(w), static_cast<int>(h));
  // Only ever shrinks: a 1024×1024 animation with fit 1920×1080 becomes 1080×1080, while a smaller
  // one keeps its size.
  if (fit.isValid() && (size.width() > fit.width() || size.height() > fit.height()))
    size = size.scaled(fit, Qt::KeepAspectRatio);
  return std::unique_ptr<LottieSource>(new LottieSource(std::move(animation), size));
}

LottieSource::LottieSource(std::unique_ptr<rlottie::Animation> animation, QSize size)
    : animation_(std::move(animation)), size_(size) {
  frameRate_ = animation_->frameRate();
  totalFrames_ = static_cast<int>(animation_->totalFrame());
}

LottieSource::~LottieSource() = default;

std::optional<Frame> LottieSource::next() {
  if (nextFrame_ >= totalFrames_) return std::nullopt;
  Frame frame;
  frame.index = nextFrame_;
  // Frame times from the frame number, so rounding never accumulates over a long effect.
  auto at = [this](int n) { return static_cast<int>(std::lround(n * 1000.0 / frameRate_)); };
  // At 30 fps the times are 0, 33, 67, 100 ms, giving durations 33, 34, 33; the durations add up
  // to at(totalFrames_).
  frame.durationMs = at(nextFrame_ + 1) - at(nextFrame_);
  frame.image = QImage(size_, QImage::Format_ARGB32_Premultiplied);
  frame.image.fill(Qt::transparent);
  // rlottie draws straight into the image's pixels, with bytesPerLine as the row stride.
  rlottie::Surface surface(reinterpret_cast<std::uint32_t*>(frame.image.bits()), static_cast<std::size_t>(size_.width()),
                           static_cast<std::size_t>(size_.height()), static_cast<std::size_t>(frame.image.bytesPerLine()));
  animation_->renderSync(static_cast<std::size_t>(nextFrame_), surface);
  ++nextFrame_;
  return frame;
}

}  // namespace effects
