#pragma once
// One UTF-8 character read strictly: what a sanitizer or a terminal printer must tell apart
// from bytes that only look like text.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point in
// `cp`, or 0 when the bytes there are not one (empty text, stray continuation, short or
// overlong sequence, surrogate, beyond U+10FFFF).
inline std::size_t decodeUtf8(std::string_view text, std::uint32_t& cp) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || text.size() < length) return 0;
  cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace base
