#pragma once
// Where the publisher's encoders hand their coded frames: the sending thread in the
// program, a plain collector in tests. Called on the capture threads.

#include <cstdint>
#include <span>
#include <vector>

#include "media/rtmp/flv_tags.h"

namespace media {

class PacketSink {
 public:
  virtual ~PacketSink() = default;
  // One coded frame: type 8 (AAC) or 9 (H.264 NAL units, length-prefixed) with its timing.
  virtual void enqueue(std::uint8_t type, std::span<const std::uint8_t> payload, bool keyFrame,
                       const PacketTiming& timing) = 0;
  // The AVC sequence header, once SPS and PPS are known.
  virtual void setAvcSequenceHeader(std::vector<std::uint8_t> header) = 0;
};

}  // namespace media
