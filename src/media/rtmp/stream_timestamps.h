#pragma once
// Message timestamps of one publishing connection, from the capture ticks the encoders
// stamped on their frames: they count from the first frame sent on the connection (the
// sequence headers before it go out at 0). Pictures keep decoding order: one that would
// go out before the picture sent last, or before the connection's start, goes out later
// and shows at its own time by a smaller composition offset (never below 0).

#include <cstdint>

#include "media/rtmp/flv_tags.h"

namespace media {

class StreamTimestamps {
 public:
  // The timestamp of a frame of `type` (8 or 9) with `timing`; `compositionMs` gets the
  // offset a video body must carry.
  std::uint32_t next(std::uint8_t type, const PacketTiming& timing, std::int32_t& compositionMs);
  // A new connection: counting starts again with its first frame.
  void reset();

 private:
  bool haveBase_ = false;
  std::uint32_t baseTickMs_ = 0;
  std::uint32_t lastVideoMs_ = 0;
};

}  // namespace media
