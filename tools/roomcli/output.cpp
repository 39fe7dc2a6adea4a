/*
 * Escapes whatever in a line could act on a terminal or split the line, then prints it. printable
 * walks the text one UTF-8 sequence at a time and writes each one as itself or as an escape; say
 * prints the result with a newline and flushes.
 */
#include "output.h"

#include <cstdint>
#include <cstdio>

#include "base/utf8.h"

namespace roomcli {
namespace {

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
  // i advances by the decoded sequence's length, or by one byte when decoding fails. A bad byte
  // therefore costs one \xNN and decoding resumes at the next byte: the bytes 0xFF 0x41 become
  // \xff then A.
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = base::decodeUtf8(text.substr(i), cp);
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
