#include "output.h"

#include <cstdint>
#include <cstdio>

namespace roomcli {
namespace {

// The length of the well-formed UTF-8 character at the start of `text` and its code point,
// or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view text, std::uint32_t& cp) {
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

// Marks that change the order in which a terminal shows the rest of the line, and the
// line and paragraph separators.
bool reordersOrBreaks(std::uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

void appendHex(std::string& out, const char* prefix, std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
  out += text;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = utf8Length(text.substr(i), cp);
    if (length == 0) {
      appendHex(out, "\\x", static_cast<unsigned char>(text[i]), 2);
      ++i;
      continue;
    }
    if (cp == '\\') {
      out += "\\\\";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == 0x7F) {
      appendHex(out, "\\x", cp, 2);
    } else if ((cp >= 0x80 && cp <= 0x9F) || reordersOrBreaks(cp)) {
      appendHex(out, "\\u", cp, 4);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

void say(const std::string& line) {
  std::printf("%s\n", printable(line).c_str());
  std::fflush(stdout);
}

}  // namespace roomcli
