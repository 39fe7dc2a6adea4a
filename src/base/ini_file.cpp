/*
 * Reads and edits GBK-encoded INI text while keeping each line's bytes as they were. Every line is
 * kept raw with its own line ending. Section and key lines also carry a UTF-8 name and value
 * parsed from them. Lookups scan these lines and match names without regard to ASCII case. Edits
 * replace or insert raw lines, so toBytes writes untouched lines back unchanged. save writes a
 * temporary file beside the target and renames it over the target.
 */
#include "base/ini_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "base/gbk.h"
#include "base/text.h"

namespace base {
namespace {

constexpr auto npos = std::string::npos;

// Position of the first ']' that is not the second byte of a GBK character.
std::size_t findClosingBracket(std::string_view raw, std::size_t from) {
  std::size_t i = from;
  while (i < raw.size()) {
    auto c = static_cast<unsigned char>(raw[i]);
    if (c == ']') return i;
    // A lead byte in 0x81..0xFE skips its trail byte too, so a trail byte that equals ']' cannot
    // end the section name early.
    i += (c >= 0x81 && c <= 0xFE && i + 1 < raw.size()) ? 2 : 1;
  }
  return npos;
}

std::string_view unquote(std::string_view value) {
  // Quotes are removed only when the same quote character opens and closes the value. "'a\"" stays
  // as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string withoutLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// Names compare without regard to ASCII case, as equalsIgnoreCase() does.
std::string foldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = asciiLower(c);
  return folded;
}

std::string keyLine(std::string_view key, std::string_view value) {
  // Line breaks become spaces, so a written key or value can never split into a second line of the
  // file.
  return utf8ToGbk(withoutLineBreaks(key)) + "=" + utf8ToGbk(withoutLineBreaks(value));
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  // A missing or unreadable file leaves no lines and existed_ false. A later save still creates
  // the file.
  if (!in) return;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // On a read error, existed_ stays false and the partly read bytes are dropped.
  if (in.bad()) return;
  existed_ = true;
  parse(bytes);
}

IniFile IniFile::fromBytes(std::string_view gbkBytes) {
  IniFile ini;
  ini.parse(gbkBytes);
  return ini;
}

void IniFile::parse(std::string_view bytes) {
  lines_.clear();
  // The first line ending found becomes the ending of every inserted line, so an edited CRLF file
  // stays CRLF.
  bool newlineSeen = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    std::string eol;
    std::size_t end = lf;
    // A last piece with no '\n' keeps an empty eol, and toBytes then adds none.
    if (lf == npos) {
      end = bytes.size();
    } else if (lf > start && bytes[lf - 1] == '\r') {
      end = lf - 1;
      eol = "\r\n";
    } else {
      eol = "\n";
    }
    if (!newlineSeen && !eol.empty()) {
      newline_ = eol;
      newlineSeen = true;
    }
    lines_.push_back(parseLine(std::string(bytes.substr(start, end - start)), std::move(eol)));
    // A final '\n' ends the loop without making an extra empty line: "a\n" parses to one line.
    start = lf == npos ? bytes.size() : lf + 1;
  }
}

IniFile::Line IniFile::parseLine(std::string raw, std::string eol) {
  Line line;
  line.raw = std::move(raw);
  line.eol = std::move(eol);
  std::string_view text = trimBlanks(line.raw);
  // Blank lines and ';' comments keep the default kind and carry only their raw text.
  if (text.empty() || text.front() == ';') return line;
  if (text.front() == '[') {
    std::size_t close = findClosingBracket(text, 1);
    // A missing ']' takes the rest of the line as the name: "[Main" gives "Main".
    std::string_view name = text.substr(1, close == npos ? npos : close - 1);
    line.kind = Kind::kSection;
    line.name = gbkToUtf8(trimBlanks(name));
    return line;
  }
  // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
  std::size_t eq = text.find('=');
  if (eq == npos) return line;
  std::string_view key = trimBlanks(text.substr(0, eq));
  // A line such as "=x", with an empty key, stays plain text and is never matched.
  if (key.empty()) return line;
  line.kind = Kind::kKey;
  line.name = gbkToUtf8(key);
  line.value = gbkToUtf8(unquote(trimBlanks(text.substr(eq + 1))));
  return line;
}

// The first matching header wins. Keys under a later header of the same name are never found.
std::size_t IniFile::findSection(std::string_view section) const {
  std::string name(trimBlanks(section));
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection && equalsIgnoreCase(lines_[i].name, name)) return i;
  }
  return npos;
}

std::size_t IniFile::sectionEnd(std::size_t sectionLine) const {
  std::size_t i = sectionLine + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

// The search stops at the next section header, so a same-named key in another section is never
// returned.
std::size_t IniFile::findKey(std::size_t sectionLine, std::string_view key) const {
  std::string name(trimBlanks(key));
  std::size_t end = sectionEnd(sectionLine);
  for (std::size_t i = sectionLine + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::kKey && equalsIgnoreCase(lines_[i].name, name)) return i;
  }
  return npos;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  std::size_t s = findSection(section);
  if (s == npos) return std::nullopt;
  std::size_t k = findKey(s, key);
  if (k == npos) return std::nullopt;
  return lines_[k].value;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  auto v = value(section, key);
  return v ? *v : std::string(defaultValue);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  auto v = value(section, key);
  if (!v) return defaultValue;
  // A value that parseInteger cannot read gives the default, just as a missing key does.
  return parseInteger(*v).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any non-zero integer reads as true.
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::hasSection(std::string_view section) const {
  return findSection(section) != npos;
}

std::vector<std::string> IniFile::sectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  std::size_t s = findSection(section);
  if (s == npos) return keys;
  std::size_t end = sectionEnd(s);
  for (std::size_t i = s + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::kKey) keys.push_back(lines_[i].name);
  }
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::sectionValues(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> values;
  std::size_t s = findSection(section);
  if (s == npos) return values;
  // One pass: a repeated name takes the value its first line had, without a fresh look-up
  // per line (a long section would otherwise cost the square of its length).
  std::unordered_map<std::string, std::size_t> firstLine;  // folded name -> line index
  // Example: "A=1" then "a=2" give ("A","1") and ("a","1"). Each line keeps its own spelling but
  // takes the first line's value, as value() would return it.
  std::size_t end = sectionEnd(s);
  for (std::size_t i = s + 1; i < end; ++i) {
    if (lines_[i].kind != Kind::kKey) continue;
    auto [it, added] = firstLine.try_emplace(foldedName(lines_[i].name), i);
    values.emplace_back(lines_[i].name, lines_[it->second].value);
  }
  return values;
}

void IniFile::insertLine(std::size_t at, std::string raw) {
  // A last line without a line ending gets one before anything follows it.
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                parseLine(std::move(raw), newline_));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  std::size_t s = findSection(section);
  if (s == npos) {
    // A missing section is added at the end of the file, with the key as its only line.
    insertLine(lines_.size(), "[" + utf8ToGbk(withoutLineBreaks(trimBlanks(section))) + "]");
    insertLine(lines_.size(), keyLine(trimBlanks(key), value));
    return;
  }
  std::size_t k = findKey(s, key);
  if (k != npos) {
    // Keep the key's spelling as the file has it.
    std::string eol = lines_[k].eol;
    // The line is rebuilt from its name and the new value, so its old spacing and quotes are not
    // kept.
    lines_[k] = parseLine(keyLine(lines_[k].name, value), std::move(eol));
    return;
  }
  // After the section's last non-blank line, so the blank line before the next section stays.
  std::size_t at = sectionEnd(s);
  while (at > s + 1 && trimBlanks(lines_[at - 1].raw).empty()) --at;
  // Example: "[A]", "k=1", a blank line, "[B]" puts the new key after "k=1" and before the blank
  // line.
  insertLine(at, keyLine(trimBlanks(key), value));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
  std::size_t s = findSection(section);
  if (s == npos) return;
  std::string name(trimBlanks(key));
  auto first = lines_.begin() + static_cast<std::ptrdiff_t>(s + 1);
  auto last = lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(s));
  // This removes every line with that key name in the section, not only the first.
  auto kept = std::remove_if(first, last, [&name](const Line& line) {
    return line.kind == Kind::kKey && equalsIgnoreCase(line.name, name);
  });
  lines_.erase(kept, last);
}

std::string IniFile::toBytes() const {
  std::string bytes;
  for (const auto& line : lines_) {
    bytes += line.raw;
    bytes += line.eol;
  }
  return bytes;
}

void IniFile::save() const {
  // Files made by fromBytes have no path and cannot be saved.
  if (path_.empty()) throw std::runtime_error("settings file has no path to save to");
  auto fail = [this](const std::string& why) {
    throw std::runtime_error("cannot write " + path_.string() + ": " + why);
  };
  std::filesystem::path temp = path_;
  // The process id in the name keeps two processes saving the same file from sharing one temporary
  // file.
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // fail throws, so none of the steps after it run.
    if (!out) fail(std::strerror(errno));
    std::string bytes = toBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      // A failed write removes the partial temporary file before throwing.
      std::filesystem::remove(temp, ignored);
      fail("write failed");
    }
  }
  std::error_code ec;
  auto status = std::filesystem::status(path_, ec);
  // The existing file's mode is copied to the temporary file, so the replacement keeps it. If this
  // copy fails, ec is overwritten by the rename below and the failure goes unreported.
  if (!ec && std::filesystem::exists(status)) {
    std::filesystem::permissions(temp, status.permissions(), ec);
  }
  // The temporary file sits in the same directory as the target, so rename replaces the target in
  // one step: readers see either the old file or the new one.
  std::filesystem::rename(temp, path_, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    fail(ec.message());
  }
}

}  // namespace base
