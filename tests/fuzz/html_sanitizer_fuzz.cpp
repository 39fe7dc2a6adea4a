// Any bytes as outside HTML: the sanitizer never crashes, its output is stable (sanitizing
// it again changes nothing), keeps only allowed attributes, holds no scheme or CSS function
// in their values, and chat lines built from it keep their shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chat/chat_input.h"
#include "chat/chat_lines.h"
#include "chat/emotion_table.h"
#include "chat/html_sanitizer.h"

namespace {

bool containsIgnoreCase(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < word.size() && (text[i + j] | 0x20) == word[j]) ++j;
    if (j == word.size()) return true;
  }
  return false;
}

bool allowedTag(std::string_view name) {
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  for (std::string_view t : {"font", "b", "i", "u", "s", "strike", "strong", "em", "span", "p", "br", "img"}) {
    if (name == t) return true;
  }
  return false;
}

bool allowedAttribute(std::string_view name) {
  for (std::string_view a : {"style", "color", "size", "face", "src", "width", "height"}) {
    if (name == a) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static const chat::HtmlSanitizer sanitizer("/rc/");
  std::string once = sanitizer.sanitize(input);
  if (sanitizer.sanitize(once) != once) __builtin_trap();
  // Every '<' of the output opens a tag (text has them escaped) of an allowed kind, written
  // as name="value" pairs: only allowed names survive, and no value holds a scheme, a CSS
  // function or an escape. A value may hold any other words (" one" in a font name is text).
  for (std::size_t open = once.find('<'); open != std::string::npos; open = once.find('<', open + 1)) {
    std::size_t close = once.find('>', open);
    if (close == std::string::npos) __builtin_trap();
    std::string_view tag = std::string_view(once).substr(open + 1, close - open - 1);
    std::size_t at = tag.find(' ');
    if (!allowedTag(tag.substr(0, at))) __builtin_trap();
    while (at != std::string_view::npos) {
      std::size_t equals = tag.find("=\"", at);
      if (equals == std::string_view::npos) __builtin_trap();
      std::size_t end = tag.find('"', equals + 2);
      if (end == std::string_view::npos) __builtin_trap();
      if (!allowedAttribute(tag.substr(at + 1, equals - at - 1))) __builtin_trap();
      std::string_view value = tag.substr(equals + 2, end - equals - 2);
      for (std::string_view bad : {"javascript:", "vbscript:", "(", "\\", "<"}) {
        if (containsIgnoreCase(value, bad)) __builtin_trap();
      }
      at = end + 1 < tag.size() ? end + 1 : std::string_view::npos;
      if (at != std::string_view::npos && tag[at] != ' ') __builtin_trap();
    }
  }
  static const chat::EmotionTable emotions;
  static const chat::ChatLines lines("/rc/", emotions, [](const std::string&) { return true; });
  chat::ChatMessage m{1, std::string(input.substr(0, 30)), 2, "b", true, {}, std::string(input), "1:00:00", "", ""};
  std::string html = lines.showChat(m).html;
  if (html.rfind("<div class=\"WhisperMsg\">", 0) != 0) __builtin_trap();
  chat::WordMask mask("ab|c+d");
  mask.mask(input);
  chat::cleanEditorHtml(input);
  chat::encodeEmotions(input, emotions);
  return 0;
}
