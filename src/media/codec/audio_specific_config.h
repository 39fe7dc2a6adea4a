#pragma once
// The AAC AudioSpecificConfig a stream's sequence header carries: object type, sample
// rate and channel count, read bit by bit without running past its bytes.

#include <cstdint>
#include <optional>
#include <span>

namespace media {

struct AacStreamConfig {
  int objectType = 0;
  int sampleRateHz = 0;
  int channels = 0;
};

// From a two-byte-or-longer AudioSpecificConfig; nothing when it is cut or invalid.
std::optional<AacStreamConfig> parseAudioSpecificConfig(std::span<const std::uint8_t> asc);

}  // namespace media
