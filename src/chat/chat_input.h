#pragma once
// What the chat editor's document becomes before it is sent: the editor's own wrapping
// removed, paragraphs turned into line breaks, forbidden words masked and emotion pictures
// turned into their codes. Also the plain-text form that pasting and dropping insert.

#include <memory>
#include <string>
#include <string_view>

namespace chat {

class EmotionTable;

// Steps that undo the editor's wrapping: CR LF removed; body start and end tags, anchor
// start and end tags and paragraph end tags removed (any case); one leading "<P>" and then
// one leading "&nbsp;" removed; every remaining "<P>" becomes "<BR>".
std::string cleanEditorHtml(std::string_view bodyOuterHtml);

// Forbidden words from the login reply's filter (regular-expression alternatives). Every
// match, ignoring case, becomes as many "x" as it has characters. Only text is masked, never
// the inside of a tag, so a word cannot break the markup. A filter that does not compile
// masks nothing (valid() tells), and matching has a step limit so that no filter can make
// one message expensive.
class WordMask {
 public:
  explicit WordMask(std::string_view filter = {});
  ~WordMask();
  WordMask(WordMask&&) noexcept;
  WordMask& operator=(WordMask&&) noexcept;

  bool valid() const { return impl_ != nullptr; }
  std::string mask(std::string_view html) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Every <img> whose picture file name (without extension) is an emotion id becomes
// "{" + id + "}"; other pictures stay as they are.
std::string encodeEmotions(std::string_view html, const EmotionTable& emotions);

// The message the editor sends (ChatMsg): cleaned, masked, emotions encoded, trimmed.
std::string chatMessage(std::string_view bodyOuterHtml, const EmotionTable& emotions, const WordMask& mask);

// Plain text as the editor inserts it on paste or drop: & < > as entities, CR LF as <br>,
// so pasted markup always shows as text.
std::string plainTextAsHtml(std::string_view text);

}  // namespace chat
