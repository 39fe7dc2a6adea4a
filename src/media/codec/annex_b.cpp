/*
 * Parses H.264 Annex-B input: splitAnnexB cuts a byte run into NAL units at its start codes, and
 * spsPictureSize walks a sequence parameter set field by field with BitReader up to the macroblock
 * width, height and frame-mbs-only flag. Every read can fail, and any failure makes the whole
 * parse give nothing rather than a guessed size.
 */
#include "media/codec/annex_b.h"

namespace media {

namespace {

constexpr int kNalTypeSps = 7;

// Exp-Golomb reader over an RBSP: emulation prevention bytes (00 00 03) are stepped over
// as it reads. Every read past the end fails instead of reading on.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Bits come most significant first, and a new byte is fetched only when the previous one is used
  // up. The 03 of 00 00 03 is dropped at that point, so 00 00 03 01 yields the bits of 00 00 01.
  std::optional<unsigned> bit() {
    if (bitInByte_ == 0) {
      if (pos_ >= bytes_.size()) return std::nullopt;
      if (zeros_ >= 2 && bytes_[pos_] == 3) {
        ++pos_;
        zeros_ = 0;
        if (pos_ >= bytes_.size()) return std::nullopt;
      }
      current_ = bytes_[pos_++];
      zeros_ = current_ == 0 ? zeros_ + 1 : 0;
    }
    const unsigned v = (current_ >> (7 - bitInByte_)) & 1u;
    bitInByte_ = (bitInByte_ + 1) % 8;
    return v;
  }

  std::optional<std::uint32_t> bits(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      const auto b = bit();
      if (!b) return std::nullopt;
      v = (v << 1) | *b;
    }
    return v;
  }

  // Reads ue(v): n zero bits, a one, then n more bits, giving 2^n − 1 plus those bits. For
  // example, 00101 gives n = 2 and 3 + 1 = 4. More than 31 leading zeros cannot fit 32 bits and
  // fails.
  std::optional<std::uint32_t> ue() {
    int leadingZeros = 0;
    for (;;) {
      const auto b = bit();
      if (!b) return std::nullopt;
      if (*b) break;
      if (++leadingZeros > 31) return std::nullopt;
    }
    const auto rest = bits(leadingZeros);
    if (!rest) return std::nullopt;
    return static_cast<std::uint32_t>((std::uint64_t{1} << leadingZeros) - 1 + *rest);
  }

  // An se(v) shares the ue(v) code layout, so reading it as ue consumes exactly its bits.
  bool skipSe() { return ue().has_value(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  int bitInByte_ = 0;
  std::uint8_t current_ = 0;
  int zeros_ = 0;
};

// These are the profile_idc values whose SPS carries chroma format, bit depth and scaling matrix
// fields before log2_max_frame_num.
bool hasChromaFormat(std::uint32_t profile) {
  switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138:
    case 139: case 134: case 135:
      return true;
    default:
      return false;
  }
}

// Each delta's code number k maps to +(k+1)/2 for odd k and −k/2 for even k, so 1, 2 and 3 give 1,
// −1 and 2. Once next reaches 0, the remaining entries repeat the last value and read no bits.
bool skipScalingList(BitReader& r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) {
      const auto delta = r.ue();  // the se(v) value's code number
      if (!delta) return false;
      const int value = static_cast<int>((*delta + 1) / 2) * ((*delta & 1) ? 1 : -1);
      next = (last + value + 256) % 256;
    }
    last = next == 0 ? last : next;
  }
  return true;
}

}  // namespace

std::vector<std::span<const std::uint8_t>> splitAnnexB(std::span<const std::uint8_t> bytes) {
  std::vector<std::span<const std::uint8_t>> units;
  const std::size_t n = bytes.size();
  std::size_t unitStart = n;  // n = no unit open yet
  std::size_t i = 0;
  while (i + 2 < n) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
      // Bytes before the first start code belong to no unit and are dropped.
      if (unitStart < n) {
        // Zero bytes in front of this start code belong to it, not to the unit before.
        std::size_t end = i;
        while (end > unitStart && bytes[end - 1] == 0) --end;
        if (end > unitStart) units.push_back(bytes.subspan(unitStart, end - unitStart));
      }
      i += 3;
      unitStart = i;
    } else {
      ++i;
    }
  }
  if (unitStart < n) units.push_back(bytes.subspan(unitStart));
  return units;
}

std::optional<CodedPictureSize> spsPictureSize(std::span<const std::uint8_t> nal) {
  // The low five bits of the header byte are the NAL unit type, and only the bytes after that byte
  // go to the bit reader.
  if (nal.empty() || (nal[0] & 0x1F) != kNalTypeSps) return std::nullopt;
  BitReader r(nal.subspan(1));
  const auto profile = r.bits(8);
  if (!profile || !r.bits(16) || !r.ue()) return std::nullopt;  // constraints, level, id
  if (hasChromaFormat(*profile)) {
    const auto chroma = r.ue();
    if (!chroma) return std::nullopt;
    if (*chroma == 3 && !r.bit()) return std::nullopt;
    if (!r.ue() || !r.ue() || !r.bit()) return std::nullopt;  // bit depths, bypass flag
    const auto scaling = r.bit();
    if (!scaling) return std::nullopt;
    if (*scaling) {
      // With chroma format 3 there are twelve scaling list flags, otherwise eight; the first six
      // lists have 16 entries and the rest 64.
      const int lists = *chroma == 3 ? 12 : 8;
      for (int i = 0; i < lists; ++i) {
        const auto present = r.bit();
        if (!present) return std::nullopt;
        if (*present && !skipScalingList(r, i < 6 ? 16 : 64)) return std::nullopt;
      }
    }
  }
  if (!r.ue()) return std::nullopt;  // log2_max_frame_num_minus4
  const auto pocType = r.ue();
  if (!pocType) return std::nullopt;
  if (*pocType == 0) {
    if (!r.ue()) return std::nullopt;
  } else if (*pocType == 1) {
    if (!r.bit() || !r.skipSe() || !r.skipSe()) return std::nullopt;
    const auto cycle = r.ue();
    if (!cycle || *cycle > 255) return std::nullopt;
    for (std::uint32_t i = 0; i < *cycle; ++i)
      if (!r.skipSe()) return std::nullopt;
  }
  if (!r.ue() || !r.bit()) return std::nullopt;  // reference frames, gaps allowed
  const auto widthMbs = r.ue();
  const auto heightUnits = r.ue();
  const auto frameMbsOnly = r.bit();
  if (!widthMbs || !heightUnits || !frameMbsOnly) return std::nullopt;
  const std::uint64_t width = (std::uint64_t{*widthMbs} + 1) * 16;
  // Without frame_mbs_only, each height unit is two macroblocks tall: 29 units give (29 + 1) · 16
  // · 2 = 960 rows.
  const std::uint64_t height = (std::uint64_t{*heightUnits} + 1) * 16 * (*frameMbsOnly ? 1 : 2);
  constexpr std::uint64_t kCap = 1u << 30;  // beyond any size a caller compares with
  CodedPictureSize size;
  size.width = static_cast<int>(width < kCap ? width : kCap);
  size.height = static_cast<int>(height < kCap ? height : kCap);
  return size;
}

}  // namespace media
