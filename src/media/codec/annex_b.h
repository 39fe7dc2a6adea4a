#pragma once
// H.264 Annex-B byte runs: cutting them into NAL units, and reading from a sequence
// parameter set the picture size a decoder would allocate for, so that a stream cannot
// make it take gigabytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace media {

// Splits an Annex-B byte run at its start codes (00 00 01, with any number of leading
// zero bytes) into NAL units without the start codes.
std::vector<std::span<const std::uint8_t>> splitAnnexB(std::span<const std::uint8_t> bytes);

struct CodedPictureSize {
  int width = 0;   // whole macroblocks, before cropping
  int height = 0;
};

// The coded size a sequence parameter set declares (its NAL unit, header byte included,
// emulation prevention bytes still in). Nothing when the unit is no SPS or is cut short.
std::optional<CodedPictureSize> spsPictureSize(std::span<const std::uint8_t> nal);

}  // namespace media
