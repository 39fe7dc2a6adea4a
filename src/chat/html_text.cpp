/*
 * Escapes text for HTML: appendEscapedHtml copies runs of plain characters whole and swaps each of
 * & < > " for its entity; escapeHtml returns the same in a new string.
 */
#include "chat/html_text.h"

namespace chat {

void appendEscapedHtml(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    // For "a<b": "a" is copied here, then "&lt;", and "b" is copied after the loop.
    out.append(text, start, i - start);
    out.append(entity);
    start = i + 1;
  }
  out.append(text, start, text.size() - start);
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  appendEscapedHtml(out, text);
  return out;
}

}  // namespace chat
