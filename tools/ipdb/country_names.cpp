/*
 * Joins two sources of country names. parseIsoCountries scans the JSON list for pairs of alpha-2
 * code and English name, and parseMoCatalogue reads a gettext .mo file into a msgid to msgstr map.
 * readCountryNames then looks up each English name in that map. Both parsers are hand-written
 * scanners that stop quietly at the first text they cannot read and keep what they have gathered.
 * readAll turns an unreadable file into an empty string, which each parser reads as empty.
 */
#include "country_names.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace ipdb {
namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes. For example, 0x4E2D becomes three bytes: 0xE4,
// then 0x80|((0x4E2D>>6)&0x3F)=0xB8, then 0x80|0x2D=0xAD.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Parses four hex digits of either case, starting at `at`; for example, "00e9" gives 0xE9. It
// returns nullopt when fewer than four characters remain or one of them is not a hex digit.
std::optional<std::uint32_t> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
    else return std::nullopt;
  }
  return value;
}

// A JSON string starting at the quote at `pos`; `pos` ends past the closing quote.
std::optional<std::string> readString(std::string_view json, std::size_t& pos) {
  std::string out;
  for (++pos; pos < json.size(); ++pos) {
    const char c = json[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++pos >= json.size()) return std::nullopt;
    switch (json[pos]) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'u': {
        std::optional<std::uint32_t> code = hex4(json, pos + 1);
        if (!code) return std::nullopt;
        // pos now sits on the last hex digit, so the loop's ++pos moves past the escape.
        pos += 4;
        // A high surrogate followed by a backslash-u low surrogate joins into one code point: D83D
        // with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is encoded as
        // it stands.
        if (*code >= 0xD800 && *code < 0xDC00 && pos + 2 < json.size() && json[pos + 1] == '\\' &&
            json[pos + 2] == 'u') {
          if (const std::optional<std::uint32_t> low = hex4(json, pos + 3);
              low && *low >= 0xDC00 && *low < 0xE000) {
            code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
            pos += 6;
          }
        }
        appendUtf8(out, *code);
        break;
      }
      // The escaped quote, backslash and slash stand for the character itself, and this branch
      // keeps any other escaped character the same way.
      default: out.push_back(json[pos]); break;
    }
  }
  return std::nullopt;
}

// Reads four bytes at `at` in the given byte order. The caller must ensure that at + 4 <=
// bytes.size(), because nothing is checked here.
std::uint32_t word(std::string_view bytes, std::size_t at, bool bigEndian) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])); };
  return bigEndian ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3))
                   : (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseIsoCountries(std::string_view json) {
  std::vector<std::pair<std::string, std::string>> countries;
  // The list is an array of flat objects; a key is a string followed by ':'.
  std::string code;
  std::string name;
  std::string key;
  std::size_t pos = 0;
  while (pos < json.size()) {
    const char c = json[pos];
    if (c == '"') {
      std::optional<std::string> text = readString(json, pos);
      if (!text) break;
      std::size_t next = pos;
      while (next < json.size() && (json[next] == ' ' || json[next] == '\n' || json[next] == '\t' ||
                                    json[next] == '\r')) {
        ++next;
      }
      // A string followed by ':' (after any whitespace) is a key. Any other string is the value of
      // the last key, and it is kept only when that key is exactly alpha_2 or name.
      if (next < json.size() && json[next] == ':') {
        key = std::move(*text);
        pos = next + 1;
      } else {
        if (key == "alpha_2") code = std::move(*text);
        if (key == "name") name = std::move(*text);
        key.clear();
      }
      continue;
    }
    // Braces inside strings never reach this point, because readString consumes them. An object is
    // emitted only if it had both fields.
    if (c == '{') {
      code.clear();
      name.clear();
    } else if (c == '}') {
      if (!code.empty() && !name.empty()) countries.emplace_back(code, name);
      code.clear();
      name.clear();
    }
    ++pos;
  }
  return countries;
}

std::map<std::string, std::string> parseMoCatalogue(std::string_view bytes) {
  std::map<std::string, std::string> catalogue;
  // The header needs 20 bytes: the magic word, plus the entry count and the two table offsets at
  // bytes 8, 12 and 16. A shorter input, or a magic that matches in neither byte order, gives an
  // empty map.
  if (bytes.size() < 20) return catalogue;
  bool bigEndian = false;
  if (word(bytes, 0, false) != 0x950412DEU) {
    if (word(bytes, 0, true) != 0x950412DEU) return catalogue;
    bigEndian = true;
  }
  const std::uint64_t count = word(bytes, 8, bigEndian);
  const std::uint64_t originals = word(bytes, 12, bigEndian);
  const std::uint64_t translations = word(bytes, 16, bigEndian);
  // The first NUL-terminated form of the string the table entry `at` points to.
  const auto stringAt = [&](std::uint64_t table, std::uint64_t index) -> std::optional<std::string> {
    // The values are widened to 64 bits so that table + index * 8 and offset + length cannot wrap;
    // for example, index 3 of a table at 28 is the entry at byte 52.
    const std::uint64_t entry = table + index * 8;
    if (entry + 8 > bytes.size()) return std::nullopt;
    const std::uint64_t length = word(bytes, entry, bigEndian);
    const std::uint64_t offset = word(bytes, entry + 4, bigEndian);
    if (offset + length > bytes.size()) return std::nullopt;
    std::string_view text = bytes.substr(offset, length);
    // Cutting at the first NUL keeps only the first plural form, and the text after a 0x04 byte
    // drops the message context.
    text = text.substr(0, text.find('\0'));
    if (const std::size_t context = text.find('\x04'); context != std::string_view::npos) {
      text.remove_prefix(context + 1);
    }
    return std::string(text);
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    std::optional<std::string> id = stringAt(originals, i);
    std::optional<std::string> text = stringAt(translations, i);
    if (!id || !text) break;
    // The empty msgid (the catalogue header) and untranslated entries are skipped, and emplace
    // keeps the first of any duplicate msgids.
    if (!id->empty() && !text->empty()) catalogue.emplace(std::move(*id), std::move(*text));
  }
  return catalogue;
}

std::map<std::string, CountryName> readCountryNames(const std::filesystem::path& isoJson,
                                                    const std::filesystem::path& chineseMo) {
  const std::map<std::string, std::string> chinese = parseMoCatalogue(readAll(chineseMo));
  std::map<std::string, CountryName> names;
  for (auto& [code, english] : parseIsoCountries(readAll(isoJson))) {
    const auto translated = chinese.find(english);
    // A code with no translation gets an empty Chinese name, and a repeated code keeps its later
    // entry.
    names[code] = {english, translated == chinese.end() ? std::string() : translated->second};
  }
  return names;
}

}  // namespace ipdb
