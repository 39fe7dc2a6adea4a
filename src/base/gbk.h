#pragma once
// The one border between the program's UTF-8 and the GBK (code page 936) of the wire and
// of the system's own files. Nothing else converts text.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// UTF-8 → GBK. Characters GBK cannot hold become '?'; invalid UTF-8 bytes become '?'.
std::string utf8ToGbk(std::string_view utf8);

// GBK → UTF-8. Invalid or truncated sequences become U+FFFD.
std::string gbkToUtf8(std::string_view gbk);

// Length of the longest prefix of `gbk` that is at most `maxBytes` long and does not end
// inside a two-byte character.
std::size_t gbkPrefixLength(std::string_view gbk, std::size_t maxBytes);

// `gbk` cut to at most `maxBytes` bytes at a character boundary.
inline std::string_view gbkCut(std::string_view gbk, std::size_t maxBytes) {
  return gbk.substr(0, gbkPrefixLength(gbk, maxBytes));
}

// UTF-8 text as it goes into a GBK field of `capacityBytes`: converted, then cut at a
// character boundary so the far side never sees half a character.
std::string utf8ToGbkField(std::string_view utf8, std::size_t capacityBytes);

}  // namespace base
