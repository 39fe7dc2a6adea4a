/*
 * Turns the encoders' capture ticks into message timestamps for one connection; after reset() the
 * next frame, audio or video, becomes time 0.
 */
#include "media/rtmp/stream_timestamps.h"

#include <algorithm>

namespace media {

void StreamTimestamps::reset() {
  haveBase_ = false;
  lastVideoMs_ = 0;
}

std::uint32_t StreamTimestamps::next(std::uint8_t type, const PacketTiming& timing, std::int32_t& compositionMs) {
  compositionMs = 0;
  if (!haveBase_) {
    baseTickMs_ = timing.decodeTickMs;
    haveBase_ = true;
  }
  // Signed: with B-frames the first pictures decode before the sound that went out first.
  const auto sinceBase = static_cast<std::int32_t>(timing.decodeTickMs - baseTickMs_);
  std::uint32_t ts = sinceBase > 0 ? static_cast<std::uint32_t>(sinceBase) : 0;
  if (type != kFlvTagVideo) return ts;
  ts = std::max(ts, lastVideoMs_);
  const std::int64_t shownAt = std::int64_t{sinceBase} + timing.compositionMs;
  // With base 1000, a picture decoding at tick 1040 after a picture sent at 50 goes out at 50; a
  // composition of 80 shows it at 120, so the offset becomes 70.
  compositionMs = static_cast<std::int32_t>(std::max<std::int64_t>(0, shownAt - ts));
  lastVideoMs_ = ts;
  return ts;
}

}  // namespace media
