#include "chat/html_sanitizer.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "chat/html_text.h"
#include "proto/room_chat_records.h"

namespace chat {
namespace {

enum class Treatment { kKeep, kUnwrap, kDrop };

Treatment treatmentOf(const GumboElement& e) {
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return Treatment::kDrop;
  switch (e.tag) {
    case GUMBO_TAG_FONT: case GUMBO_TAG_B: case GUMBO_TAG_I: case GUMBO_TAG_U:
    case GUMBO_TAG_S: case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_EM:
    case GUMBO_TAG_SPAN: case GUMBO_TAG_P: case GUMBO_TAG_BR: case GUMBO_TAG_IMG:
      return Treatment::kKeep;
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_IFRAME: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET: case GUMBO_TAG_OBJECT: case GUMBO_TAG_EMBED: case GUMBO_TAG_APPLET:
    case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_SVG: case GUMBO_TAG_MATH: case GUMBO_TAG_XMP:
    case GUMBO_TAG_TITLE: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_SELECT: case GUMBO_TAG_HEAD:
    case GUMBO_TAG_META: case GUMBO_TAG_LINK: case GUMBO_TAG_BASE: case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO: case GUMBO_TAG_CANVAS: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_AREA: case GUMBO_TAG_MAP:
      return Treatment::kDrop;
    default:
      return Treatment::kUnwrap;
  }
}

bool isVoid(GumboTag tag) { return tag == GUMBO_TAG_BR || tag == GUMBO_TAG_IMG; }

constexpr std::size_t kMaxStyleValue = 120;

bool allOf(std::string_view text, std::size_t maxLen, bool (*ok)(unsigned char)) {
  if (text.empty() || text.size() > maxLen) return false;
  for (char c : text) {
    if (!ok(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool isAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Characters of a CSS value or font name that cannot open a function, a string, an escape,
// a comment or a new declaration. Bytes above 0x7F are parts of UTF-8 characters (font
// names such as 宋体); CSS gives none of them a meaning.
bool isPlainValueChar(unsigned char c) {
  return isAlnum(c) || c >= 0x80 || c == ' ' || c == '#' || c == ',' || c == '.' || c == '%' ||
         c == '-' || c == '_' || c == '\'';
}
bool isColourChar(unsigned char c) { return isAlnum(c) || c == '#'; }
bool isSizeChar(unsigned char c) { return isDigit(c) || c == '+' || c == '-'; }
bool isPathChar(unsigned char c) { return isAlnum(c) || c == '_' || c == '-' || c == '.'; }

bool allowedProperty(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kAllowed = {
      "color", "background-color", "font", "font-family", "font-size", "font-style",
      "font-weight", "text-decoration"};
  for (std::string_view a : kAllowed) {
    if (base::equalsIgnoreCase(a, name)) return true;
  }
  return false;
}

// Font sizes in a style. A size is kept only in points or pixels, the units that do not grow
// with the size around them (200% in 200% in 200% … would), and within the sizes the font
// dialog offers; the few size words up to the largest of those are kept too.
constexpr int kLargestFontSizeAttribute = 6;
constexpr double kPointsPerPixel = 0.75;
constexpr double kSmallestPixels = 11;  // the first whole pixel size not below the smallest points
constexpr double kLargestPixels = proto::kChatFontSizeMax / kPointsPerPixel;

constexpr std::array<std::string_view, 7> kSizeWords = {"xx-small", "x-small", "small", "medium",
                                                        "large", "x-large", "xx-large"};
// Size words that are larger than the largest kept one, or grow with the size around them.
constexpr std::array<std::string_view, 5> kRefusedSizeWords = {"xxx-large", "-webkit-xxx-large", "larger",
                                                               "smaller", "math"};

bool isOneOf(std::string_view word, const auto& words) {
  for (std::string_view w : words) {
    if (base::equalsIgnoreCase(word, w)) return true;
  }
  return false;
}

bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A number at the start of `token` ("-1.5", "12", ".5"): its length, 0 when there is none.
std::size_t numberLength(std::string_view token, double& value) {
  std::size_t i = token.empty() || token[0] != '-' ? 0 : 1;
  bool digits = false;
  bool fraction = false;
  double whole = 0;
  double scale = 1;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '.' && !fraction) {
      fraction = true;
    } else if (isDigit(static_cast<unsigned char>(c))) {
      digits = true;
      if (!fraction) {
        whole = std::min(whole * 10 + (c - '0'), 1e9);
      } else {
        scale /= 10;
        whole += (c - '0') * scale;
      }
    } else {
      break;
    }
  }
  if (!digits) return 0;
  value = token[0] == '-' ? -whole : whole;
  return i;
}

// A size token of a style ("12pt", "x-large", "200%") within bounds: as written when it is
// already, the nearest bound in its own unit when it lies outside, nullopt when it is not a
// size that may stay. A size glued to a non-ASCII font name ("9pt宋体", as a welcome style
// may be written) keeps its name; the browser never reads it as a size anyway.
std::optional<std::string> boundedSizeToken(std::string_view token) {
  if (isOneOf(token, kSizeWords)) return std::string(token);
  double value = 0;
  const std::size_t number = numberLength(token, value);
  if (number == 0) return std::nullopt;
  std::size_t unitEnd = number;
  while (unitEnd < token.size() && isAsciiLetter(static_cast<unsigned char>(token[unitEnd]))) ++unitEnd;
  const std::string_view unit = token.substr(number, unitEnd - number);
  const std::string_view rest = token.substr(unitEnd);
  if (!rest.empty() && static_cast<unsigned char>(rest[0]) < 0x80) return std::nullopt;
  double low = 0;
  double high = 0;
  if (base::equalsIgnoreCase(unit, "pt")) {
    low = proto::kChatFontSizeMin;
    high = proto::kChatFontSizeMax;
  } else if (base::equalsIgnoreCase(unit, "px")) {
    low = kSmallestPixels;
    high = kLargestPixels;
  } else {
    return std::nullopt;
  }
  if (value >= low && value <= high) return std::string(token);
  const int bound = static_cast<int>(value < low ? low : high);
  return std::to_string(bound) + std::string(unit) + std::string(rest);
}

// Whether a word of the font shorthand stands where its size does: a number with a unit, a
// plain zero, or a size word. A plain number other than zero is a weight ("700").
bool isShorthandSize(std::string_view token) {
  if (isOneOf(token, kSizeWords) || isOneOf(token, kRefusedSizeWords)) return true;
  double value = 0;
  const std::size_t number = numberLength(token, value);
  if (number == 0) return false;
  return number < token.size() || value == 0;
}

// A font-size value, or a font shorthand with its size word, bounded; nullopt drops the
// declaration.
std::optional<std::string> boundedFontValue(std::string_view name, std::string_view value) {
  if (base::equalsIgnoreCase(name, "font-size")) return boundedSizeToken(value);
  if (!base::equalsIgnoreCase(name, "font")) return std::string(value);
  for (std::size_t start = 0; start < value.size();) {
    const std::size_t end = std::min(value.size(), value.find(' ', start));
    const std::string_view token = value.substr(start, end - start);
    if (!token.empty() && isShorthandSize(token)) {
      // A plain zero is a size there ("font: 0 x" hides the text): it becomes the smallest.
      double zero = 0;
      const bool plainZero = numberLength(token, zero) == token.size();
      const std::optional<std::string> bounded = boundedSizeToken(plainZero ? "0pt" : token);
      if (!bounded) return std::nullopt;
      return std::string(value.substr(0, start)) + *bounded + std::string(value.substr(end));
    }
    start = end + 1;
  }
  return std::string(value);
}

bool hasPictureExtension(std::string_view file) {
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = file.substr(dot + 1);
  for (std::string_view e : {"gif", "png", "jpg", "jpeg", "bmp", "webp"}) {
    if (base::equalsIgnoreCase(ext, e)) return true;
  }
  return false;
}

// Position just after the last "Picture/" folder name of the path, or npos.
std::size_t afterPictureFolder(std::string_view path) {
  constexpr std::string_view kFolder = "picture/";
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i + kFolder.size() <= path.size(); ++i) {
    if ((i == 0 || path[i - 1] == '/') &&
        base::equalsIgnoreCase(path.substr(i, kFolder.size()), kFolder)) {
      found = i + kFolder.size();
    }
  }
  return found;
}

// A font's size="…": 1 … 7, or +n / -n from 3. The browser draws 7 at one and a half times
// the largest size the font dialog offers and 6 at that size, so what is above 6 becomes 6
// (and what is below 1 becomes 1, as the browser reads it anyway). A size already in range
// stays as written.
std::string boundedFontSizeAttribute(std::string_view value) {
  if (!allOf(value, 3, isSizeChar)) return {};
  const char sign = value[0] == '+' || value[0] == '-' ? value[0] : 0;
  std::string_view digits = value.substr(sign ? 1 : 0);
  digits = digits.substr(0, std::min(digits.size(), digits.find_first_not_of("0123456789")));
  if (digits.empty()) return {};
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  const int size = sign == '+' ? 3 + n : sign == '-' ? 3 - n : n;
  if (size < 1) return "1";
  if (size > kLargestFontSizeAttribute) return std::to_string(kLargestFontSizeAttribute);
  return std::string(value);
}

// A picture's width or height in pixels: at most HtmlSanitizer::kMaxPicturePixels.
std::string boundedPictureSide(std::string_view value) {
  if (!allOf(value, 64, isDigit)) return {};
  std::string_view significant = value.substr(std::min(value.size() - 1, value.find_first_not_of('0')));
  std::int32_t pixels = HtmlSanitizer::kMaxPicturePixels + 1;
  if (significant.size() <= 4) pixels = *base::parseInteger(significant);
  return pixels > HtmlSanitizer::kMaxPicturePixels ? std::to_string(HtmlSanitizer::kMaxPicturePixels)
                                                   : std::string(value);
}

std::string attributeValue(std::string_view tag, std::string_view name, std::string_view value,
                           const std::string& pictureRoot) {
  if (name == "style") return filterStyle(value);
  if (tag == "font") {
    if (name == "color") return allOf(value, 20, isColourChar) ? std::string(value) : "";
    if (name == "size") return boundedFontSizeAttribute(value);
    if (name == "face") return allOf(value, 64, isPlainValueChar) ? std::string(value) : "";
  }
  if (tag == "img") {
    if (name == "src") return rebasePicture(value, pictureRoot);
    if (name == "width" || name == "height") return boundedPictureSide(value);
  }
  return {};
}

// Characters the parser never lets through raw: controls, noncharacters and a lone carriage
// return. A character reference can still produce them ("&#6;"), so text is brought to the
// form a second parse would give, which keeps sanitizing stable.
bool replacedOnParse(std::uint32_t cp) {
  if (cp < 0x20) return cp != '\t' && cp != '\n' && cp != '\f' && cp != '\r';
  return (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// Text or an attribute value as a second parse would give it back. The parser's output is
// nearly always well-formed UTF-8, but an out-of-range numeric reference ("&#11111111111;")
// can come out as bytes that are not; those become U+FFFD here rather than on the next pass.
std::string parsedForm(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = base::decodeUtf8(text.substr(i), cp);
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (cp == '\r') {
      out += '\n';
    } else if (replacedOnParse(cp)) {
      out += kReplacement;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

// Writes the kept tree. The output never grows past kMaxInputBytes: escaping and the
// parser's reopening of misnested formatting tags can make it many times its input, and an
// output the sanitizer would itself cut on a second pass would not be stable. When the next
// tag or character no longer fits next to the closing tags still owed, writing stops there
// and the open tags are closed.
struct Walker {
  const std::string& pictureRoot;
  std::string& out;
  std::size_t owed = 0;  // bytes of the closing tags of the elements still open
  bool full = false;
  static constexpr std::size_t kLongestEscape = 6;  // "&quot;", "&nbsp;" for two bytes

  bool fits(std::size_t more) {
    full = full || out.size() + more + owed > HtmlSanitizer::kMaxInputBytes;
    return !full;
  }

  void appendText(std::string_view parsed) {
    const std::string text = parsedForm(parsed);
    // Nearly always even the longest escape of every byte fits: the text goes out whole.
    if (out.size() + owed + kLongestEscape * text.size() <= HtmlSanitizer::kMaxInputBytes) {
      appendWhole(text);
      return;
    }
    std::string piece;
    for (std::size_t i = 0; i < text.size();) {
      std::uint32_t cp = 0;
      const std::size_t length = std::max<std::size_t>(1, base::decodeUtf8(std::string_view(text).substr(i), cp));
      piece.clear();
      appendWhole(std::string_view(text).substr(i, length), piece);
      if (!fits(piece.size())) return;
      out += piece;
      i += length;
    }
  }

  void appendWhole(std::string_view text) { appendWhole(text, out); }

  static void appendWhole(std::string_view text, std::string& to) {
    // A no-break space goes back out as the entity the editor and the cleaning rules use.
    constexpr std::string_view kNbsp = "\xC2\xA0";
    std::size_t start = 0;
    for (std::size_t at = text.find(kNbsp); at != std::string_view::npos;
         at = text.find(kNbsp, start)) {
      appendEscapedHtml(to, text.substr(start, at - start));
      to += "&nbsp;";
      start = at + kNbsp.size();
    }
    appendEscapedHtml(to, text.substr(start));
  }

  // Writes the start tag; false when it is left out: an img that kept no source, or a tag
  // that no longer fits.
  bool openTag(const GumboElement& e) {
    std::string_view tag = gumbo_normalized_tagname(e.tag);
    std::string written = "<" + std::string(tag);
    bool hasSource = false;
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      std::string value = attributeValue(tag, a->name, parsedForm(a->value), pictureRoot);
      if (value.empty()) continue;
      hasSource = hasSource || std::string_view(a->name) == "src";
      written += ' ';
      written += a->name;
      written += "=\"";
      appendEscapedHtml(written, value);
      written += '"';
    }
    written += '>';
    if (e.tag == GUMBO_TAG_IMG && !hasSource) return false;
    if (!fits(written.size() + (isVoid(e.tag) ? 0 : closingBytes(tag)))) return false;
    out += written;
    return true;
  }

  static std::size_t closingBytes(std::string_view tag) { return tag.size() + 3; }

  // Depth-first without recursion, so nesting depth never touches the stack.
  void run(const GumboNode* root) {
    struct Frame {
      const GumboVector* children;
      unsigned next;
      const char* closeTag;  // null when the element's tag was not written
    };
    std::vector<Frame> stack;
    stack.push_back({&root->v.element.children, 0, nullptr});
    int keptDepth = 0;
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (full || top.next == top.children->length) {
        if (top.closeTag) {
          out += "</";
          out += top.closeTag;
          out += '>';
          owed -= closingBytes(top.closeTag);
          --keptDepth;
        }
        stack.pop_back();
        continue;
      }
      const auto* node = static_cast<const GumboNode*>(top.children->data[top.next++]);
      switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
          appendText(node->v.text.text);
          break;
        case GUMBO_NODE_ELEMENT: {
          const GumboElement& e = node->v.element;
          Treatment t = treatmentOf(e);
          if (t == Treatment::kDrop) break;
          const char* close = nullptr;
          if (t == Treatment::kKeep && keptDepth < HtmlSanitizer::kMaxDepth && openTag(e) &&
              !isVoid(e.tag)) {
            close = gumbo_normalized_tagname(e.tag);
            owed += closingBytes(close);
            ++keptDepth;
          }
          if (!isVoid(e.tag)) stack.push_back({&e.children, 0, close});
          break;
        }
        default:  // comments, CDATA, templates, the document
          break;
      }
    }
  }
};

std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  std::size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

HtmlSanitizer::HtmlSanitizer(std::string programFolder)
    : pictureRoot_(std::move(programFolder) + "Picture/") {}

std::string HtmlSanitizer::sanitize(std::string_view html) const {
  html = html.substr(0, utf8CutLength(html, kMaxInputBytes));
  std::string out;
  if (html.empty()) return out;
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;  // errors are not needed, and recording them costs time
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
      gumbo_parse_with_options(&options, html.data(), html.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!parsed || !parsed->root || parsed->root->type != GUMBO_NODE_ELEMENT) return out;
  out.reserve(html.size() + html.size() / 4);
  Walker{pictureRoot_, out}.run(parsed->root);
  return out;
}

std::string rebasePicture(std::string_view src, std::string_view pictureRoot) {
  std::string path(base::trimBlanks(src));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::size_t start = afterPictureFolder(path);
  if (start == std::string::npos) return {};
  std::string_view rest = std::string_view(path).substr(start);
  if (rest.empty() || rest.size() > 200 || !hasPictureExtension(rest)) return {};
  std::size_t segStart = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] != '/') {
      if (!isPathChar(static_cast<unsigned char>(rest[i]))) return {};
      continue;
    }
    std::string_view segment = rest.substr(segStart, i - segStart);
    // No empty, hidden, "." or ".." segments: the path stays inside the folder.
    if (segment.empty() || segment.front() == '.') return {};
    segStart = i + 1;
  }
  return std::string(pictureRoot) + std::string(rest);
}

std::string filterStyle(std::string_view style) {
  std::string out;
  while (!style.empty()) {
    std::size_t end = style.find(';');
    std::string_view decl = style.substr(0, end);
    style = end == std::string_view::npos ? std::string_view() : style.substr(end + 1);
    std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = base::trimBlanks(decl.substr(0, colon));
    std::string_view value = base::trimBlanks(decl.substr(colon + 1));
    if (!allowedProperty(name) || !allOf(value, kMaxStyleValue, isPlainValueChar)) continue;
    // A bounded size may be a character longer ("9px" becomes "11px"); one that no longer
    // fits would be dropped by the next pass, so it is dropped now.
    const std::optional<std::string> bounded = boundedFontValue(name, value);
    if (!bounded || bounded->size() > kMaxStyleValue) continue;
    if (!out.empty()) out += "; ";
    for (char c : name) out += base::asciiLower(c);
    out += ':';
    out += *bounded;
  }
  return out;
}

}  // namespace chat
