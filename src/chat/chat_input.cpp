/*
 * Turns the rich-text editor's HTML into the text of a chat message. cleanEditorHtml removes line
 * breaks and the body and link wrapping, and turns paragraph starts into <BR>. WordMask replaces
 * filtered words outside tags with x's, and encodeEmotions turns images of known emotions into
 * {id}. chatMessage runs these in that order and trims the result, so masking sees neither
 * attributes nor the {id} text made later. plainTextAsHtml goes the other way, escaping plain text
 * for display.
 */
#include "chat/chat_input.h"

// PCRE2 needs its code-unit width chosen before the header; 8 bits suits the UTF-8 text used here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/text.h"
#include "chat/emotion_table.h"

namespace chat {
namespace {

bool startsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return at + prefix.size() <= text.size() && base::equalsIgnoreCase(text.substr(at, prefix.size()), prefix);
}

// Whether the tag starting at `at` ('<') is one the cleaning removes.
bool isEditorWrapping(std::string_view html, std::size_t at) {
  if (startsWithIgnoreCase(html, at, "<body")) {
    // <body counts only when followed by '>', a blank or '/', so a tag such as <bodyx> stays; at
    // the end of the text, '>' is assumed.
    char next = at + 5 < html.size() ? html[at + 5] : '>';
    return next == '>' || next == ' ' || next == '\t' || next == '/';
  }
  // An opening <a needs its space, so <abbr> and <b> stay. Opening <P> tags are left for the
  // paragraph pass.
  return startsWithIgnoreCase(html, at, "<a ") || startsWithIgnoreCase(html, at, "</body>") ||
         startsWithIgnoreCase(html, at, "</p>") || startsWithIgnoreCase(html, at, "</a>");
}

std::size_t utf8Chars(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a three-byte character
  // followed by a letter counts 2.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Value of the src attribute of one tag, or empty.
std::string srcOf(std::string_view tag) {
  for (std::size_t i = 0; i + 4 <= tag.size(); ++i) {
    // "src" must begin the tag text or follow a blank, so data-src is passed over; i + 4 leaves
    // room for at least one byte after it.
    if (!startsWithIgnoreCase(tag, i, "src") || (i > 0 && tag[i - 1] != ' ' && tag[i - 1] != '\t')) continue;
    std::size_t at = i + 3;
    while (at < tag.size() && tag[at] == ' ') ++at;
    // A "src" not followed by '=' is skipped, and the search goes on.
    if (at >= tag.size() || tag[at] != '=') continue;
    ++at;
    while (at < tag.size() && tag[at] == ' ') ++at;
    if (at >= tag.size()) return {};
    char quote = tag[at];
    if (quote == '"' || quote == '\'') {
      // An unclosed quote takes the rest of the tag as the value.
      std::size_t end = tag.find(quote, at + 1);
      return std::string(tag.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
    }
    // An unquoted value ends at a blank or '>'.
    std::size_t end = tag.find_first_of(" >", at);
    return std::string(tag.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
  }
  return {};
}

std::string emotionIdOf(std::string src) {
  for (char& c : src) {
    // Backslashes become slashes, so both kinds of path split the same way: "a\em\12.gif" gives
    // "12".
    if (c == '\\') c = '/';
  }
  std::size_t slash = src.rfind('/');
  std::string file = slash == std::string::npos ? src : src.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

std::string cleanEditorHtml(std::string_view html) {
  // CR LF pairs are removed first, so a wrapping tag broken across lines is still recognised and
  // no line break reaches the message.
  std::string noBreaks = base::replaceAll(html, "\r\n", "");
  std::string out;
  out.reserve(noBreaks.size());
  for (std::size_t i = 0; i < noBreaks.size();) {
    if (noBreaks[i] == '<' && isEditorWrapping(noBreaks, i)) {
      std::size_t close = noBreaks.find('>', i);
      if (close == std::string::npos) break;  // an unclosed wrapping tag ends the message
      i = close + 1;
      continue;
    }
    out += noBreaks[i++];
  }
  // One leading <P> and then one leading &nbsp; are dropped, so the message does not start with a
  // break. Example: "<P>a</P><P>b</P>" becomes "<P>a<P>b" above and then "a<BR>b".
  if (startsWithIgnoreCase(out, 0, "<P>")) out.erase(0, 3);
  if (startsWithIgnoreCase(out, 0, "&nbsp;")) out.erase(0, 6);
  std::string result;
  result.reserve(out.size());
  for (std::size_t i = 0; i < out.size();) {
    if (startsWithIgnoreCase(out, i, "<P>")) {
      result += "<BR>";
      i += 3;
    } else {
      result += out[i++];
    }
  }
  return result;
}

// Keeps the pcre2 objects out of the header; the destructor frees the match context and the
// compiled pattern.
struct WordMask::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  ~Impl() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

WordMask::WordMask(std::string_view filter) {
  // A blank filter, or one that fails to compile, leaves impl_ null, and mask then returns the
  // text unchanged.
  if (base::trimBlanks(filter).empty()) return;
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Caseless UTF matching; PCRE2_MATCH_INVALID_UTF lets text with invalid UTF-8 be searched
  // instead of failing every match.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(filter.data()), filter.size(),
                                   PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error,
                                   &offset, nullptr);
  if (!code) return;
  impl_ = std::make_unique<Impl>();
  impl_->code = code;
  impl_->context = pcre2_match_context_create(nullptr);
  // These limits bound the work of each search; when one is reached, pcre2_match fails and the
  // rest of that text stays unmasked.
  pcre2_set_match_limit(impl_->context, 100000);
  pcre2_set_depth_limit(impl_->context, 1000);
}

WordMask::~WordMask() = default;
WordMask::WordMask(WordMask&&) noexcept = default;
WordMask& WordMask::operator=(WordMask&&) noexcept = default;

std::string WordMask::mask(std::string_view html) const {
  if (!impl_) return std::string(html);
  // The match data is sized from the pattern and freed by the unique_ptr on every path out of
  // mask.
  std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> match(
      pcre2_match_data_create_from_pattern(impl_->code, nullptr), pcre2_match_data_free);
  std::string out;
  out.reserve(html.size());
  auto maskText = [&](std::string_view text) {
    std::size_t at = 0;
    // The <= lets a pattern that can match the empty string be tried at the very end too.
    while (at <= text.size()) {
      int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), at, 0,
                           match.get(), impl_->context);
      if (rc < 0) break;  // no match, or the step limit was reached: the rest stays
      PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match.get());
      std::size_t start = ov[0];
      std::size_t end = ov[1];
      if (end <= start) {  // an empty match masks nothing; step one character on
        // The one-character step skips continuation bytes, so it never stops inside a UTF-8
        // character.
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        out.append(text.substr(at, next - at));
        at = next;
        if (at >= text.size()) break;
        continue;
      }
      out.append(text.substr(at, start - at));
      // A match becomes one 'x' per character, not per byte: a three-byte character followed by a
      // letter gives "xx".
      out.append(utf8Chars(text.substr(start, end - start)), 'x');
      at = end;
    }
    if (at < text.size()) out.append(text.substr(at));
  };
  std::size_t i = 0;
  // Only the text between tags is masked. Each tag is copied whole, and an unclosed '<' copies the
  // rest unmasked.
  while (i < html.size()) {
    std::size_t open = html.find('<', i);
    maskText(html.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i));
    if (open == std::string_view::npos) break;
    std::size_t close = html.find('>', open);
    std::size_t end = close == std::string_view::npos ? html.size() : close + 1;
    out.append(html.substr(open, end - open));
    i = end;
  }
  return out;
}

// Text between tags is copied as it is. An <img whose src file stem is a known emotion becomes
// {id}, and any other tag is copied. Example: <img src="em/12.gif"> with emotion 12 known gives
// "{12}".
std::string encodeEmotions(std::string_view html, const EmotionTable& emotions) {
  std::string out;
  out.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    std::size_t open = html.find('<', i);
    if (open == std::string_view::npos) break;
    out.append(html.substr(i, open - i));
    std::size_t close = html.find('>', open);
    // An unclosed '<' ends the walk, and the text from it on is copied unchanged after the loop.
    if (close == std::string_view::npos) {
      i = open;
      break;
    }
    std::string_view tag = html.substr(open, close - open + 1);
    std::string id;
    if (startsWithIgnoreCase(tag, 0, "<img")) id = emotionIdOf(srcOf(tag));
    if (!id.empty() && emotions.emotionExists(id)) {
      out += "{" + id + "}";
    } else {
      out.append(tag);
    }
    i = close + 1;
  }
  if (i < html.size()) out.append(html.substr(i));
  return out;
}

std::string chatMessage(std::string_view bodyOuterHtml, const EmotionTable& emotions, const WordMask& mask) {
  std::string text = encodeEmotions(mask.mask(cleanEditorHtml(bodyOuterHtml)), emotions);
  // Blanks and control bytes left at either end after cleaning are trimmed.
  return std::string(base::trimBlanks(text));
}

// Escapes &, < and > so the text shows literally, and turns each CR LF into <br>; a lone CR or LF
// stays as it is. Example: "a<b\r\nc" gives "a&lt;b<br>c".
std::string plainTextAsHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<br>";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace chat
