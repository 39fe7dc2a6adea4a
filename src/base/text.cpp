/*
 * Small text helpers for records and wire fields: trimming, tag stripping, colour conversion that
 * swaps the lowest and third bytes against #-prefixed hexadecimal text, mic state names, integer
 * parsing in decimal or hexadecimal, and ASCII-only case handling.
 */
#include "base/text.h"

#include <cstdio>

#include "base/hex.h"

namespace base {
namespace {

std::string beforeCrLf(std::string text) {
  // Only the text before the first CR LF is kept; a lone LF or CR stays in the text.
  std::size_t pos = text.find("\r\n");
  if (pos != std::string::npos) text.resize(pos);
  return text;
}

std::uint32_t swapRedBlue(std::uint32_t color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
  std::size_t begin = 0;
  // Every byte up to the space counts as blank, control characters included; bytes above 0x7F,
  // such as GBK lead bytes, are kept.
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

std::string stripAngleBrackets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '<' && c != '>') out.push_back(c);
  }
  return beforeCrLf(std::move(out));
}

std::string stripTags(std::string_view text) {
  std::string out(text);
  for (;;) {
    std::size_t open = out.find('<');
    std::size_t close = out.find('>');
    // Each pass removes from the first '<' to the first '>' while the '<' comes first; a '>' ahead
    // of every '<' ends the loop and leaves the rest as it is.
    if (open == std::string::npos || close == std::string::npos || open > close) break;
    out.erase(open, close - open + 1);
  }
  return beforeCrLf(std::move(out));
}

std::string colorToHtml(std::uint32_t color) {
  char buf[8];
  // The swap drops the top byte, so at most six digits follow '#': 0x0000FF becomes "#FF0000".
  std::snprintf(buf, sizeof buf, "#%.6X", static_cast<unsigned>(swapRedBlue(color)));
  return buf;
}

std::uint32_t htmlToColor(std::string_view text) {
  // Turning '#' into '$' lets parseInteger read the text as hexadecimal: "#FF0000" gives 0xFF0000,
  // which the swap turns into 0x0000FF; text that does not parse gives 0.
  std::string dollar = replaceAll(text, "#", "$");
  auto value = parseInteger(dollar);
  return value ? swapRedBlue(static_cast<std::uint32_t>(*value)) : 0;
}

std::string micStateName(std::uint8_t state) {
  static constexpr const char* kNames[] = {
      "不在麦",
      "公麦",
      "私麦(任何人可连接)",
      "私麦(仅好友可连接)",
      "私麦(需确认可连接)",
      "私麦(收费私麦)",
      "排麦(进入麦序)",
  };
  // The top bit is masked off, so 0x81 names the same state as 1; an index of 7 or more gives
  // empty text.
  unsigned index = state & 0x7F;
  return index < std::size(kNames) ? kNames[index] : "";
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Empty text, or a sign or prefix with no digits after it, is not an integer; trailing blanks
  // are not skipped either.
  if (i == text.size()) return std::nullopt;
  // Decimal may reach 2^31 for the negative limit; hexadecimal fills all 32 bits.
  const std::uint64_t limit =
      base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = hexDigitValue(text[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  // Negation works on the unsigned bits: "-1" gives 0xFFFFFFFF, which reads back as -1, and
  // "0xFFFFFFFF" also gives -1.
  auto bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty pattern would match everywhere, so the text is returned unchanged.
  if (from.empty()) return std::string(text);
  std::size_t pos = 0;
  for (;;) {
    // Matches are found left to right without overlap, so replacing "aa" in "aaa" changes only the
    // first two characters.
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace base
