/*
 * Reads an AudioSpecificConfig bit by bit, most significant first. It takes a 5-bit object type
 * (31 escapes to 32 plus 6 more bits), then a 4-bit rate index into the table or 15 for an
 * explicit 24-bit rate, then a 4-bit channel configuration.
 */
#include "media/codec/audio_specific_config.h"

#include <iterator>

namespace media {

std::optional<AacStreamConfig> parseAudioSpecificConfig(std::span<const std::uint8_t> asc) {
  static constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};
  if (asc.size() < 2) return std::nullopt;
  std::size_t bit = 0;
  auto take = [&](int n) -> std::optional<unsigned> {
    if (bit + static_cast<std::size_t>(n) > asc.size() * 8) return std::nullopt;
    unsigned v = 0;
    for (int k = 0; k < n; ++k, ++bit) v = (v << 1) | ((asc[bit / 8] >> (7 - bit % 8)) & 1u);
    return v;
  };
  AacStreamConfig c;
  auto ot = take(5);
  if (!ot) return std::nullopt;
  c.objectType = static_cast<int>(*ot);
  if (c.objectType == 31) {
    auto ext = take(6);
    if (!ext) return std::nullopt;
    c.objectType = 32 + static_cast<int>(*ext);
  }
  auto fi = take(4);
  if (!fi) return std::nullopt;
  if (*fi == 15) {
    auto rate = take(24);
    if (!rate) return std::nullopt;
    c.sampleRateHz = static_cast<int>(*rate);
  } else if (*fi < std::size(kRates)) {
    c.sampleRateHz = kRates[*fi];
  } else {
    return std::nullopt;
  }
  auto ch = take(4);
  if (!ch || *ch == 0 || *ch > 7) return std::nullopt;
  // Configurations 1 to 6 are the channel count itself, 7 stands for eight channels, and 0 is
  // refused.
  c.channels = *ch == 7 ? 8 : static_cast<int>(*ch);
  if (c.objectType == 0 || c.sampleRateHz <= 0) return std::nullopt;
  return c;
}

}  // namespace media
