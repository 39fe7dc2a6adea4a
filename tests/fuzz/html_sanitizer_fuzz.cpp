// Any bytes as outside HTML: the sanitizer never crashes, its output is stable (sanitizing
// it again changes nothing), holds no script-bearing tag or scheme, and chat lines built
// from it keep their shape.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static const chat::HtmlSanitizer sanitizer("/rc/");
  std::string once = sanitizer.sanitize(input);
  if (sanitizer.sanitize(once) != once) __builtin_trap();
  // Every '<' of the output opens a tag (text has them escaped); check what tags hold.
  for (std::size_t open = once.find('<'); open != std::string::npos; open = once.find('<', open + 1)) {
    std::size_t close = once.find('>', open);
    if (close == std::string::npos) __builtin_trap();
    std::string_view tag = std::string_view(once).substr(open, close - open + 1);
    for (std::string_view bad : {"<script", "<iframe", "<object", "<embed", "<svg", "<math", "<style",
                                 "<a ", " on", "javascript:", "url(", "expression("}) {
      if (containsIgnoreCase(tag, bad)) __builtin_trap();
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
