#pragma once
// Putting text that someone else chose into HTML as text: nicknames, numbers, gift names,
// times. These never go through the sanitizer; they are escaped so they cannot be markup.

#include <string>
#include <string_view>

namespace chat {

// & < > " as entities: safe both between tags and inside a double-quoted attribute.
std::string escapeHtml(std::string_view text);
void appendEscapedHtml(std::string& out, std::string_view text);

}  // namespace chat
