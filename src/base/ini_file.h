#pragma once
// Settings files as the system's Windows-made files are written: GBK text, sections and
// keys named without regard to case, the first of repeated keys wins on look-up while
// enumeration shows every line in file order, a missing file reads as empty. Writing
// changes only the line concerned and keeps everything else of the file as it was:
// comments, other sections, order, unreadable bytes and each line's own line ending.
// Text in and out of this class is UTF-8.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

class IniFile {
 public:
  IniFile() = default;
  // Reads the file; a missing or unreadable file gives an empty one that save() creates.
  explicit IniFile(std::filesystem::path path);
  // Parses bytes as they would be in a file (for tests and fuzzing); save() needs a path.
  static IniFile fromBytes(std::string_view gbkBytes);

  const std::filesystem::path& path() const { return path_; }
  bool existed() const { return existed_; }

  // The value of the first line of `key` in the first section named `section`.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  // A value that is not an integer (see base::parseInteger) gives the default.
  std::int32_t readInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  // Integers: nonzero is true.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

  bool hasSection(std::string_view section) const;
  // Every key line of the section in file order, repeated names included.
  std::vector<std::string> sectionKeys(std::string_view section) const;
  // Every key of sectionKeys() paired with what value() gives for it, so a repeated name
  // shows its first value on each of its lines.
  std::vector<std::pair<std::string, std::string>> sectionValues(std::string_view section) const;

  // Sets the first line of the key (adding key or section at their ends when missing).
  // Line breaks in names and values become blanks so that a value never adds lines.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
  void writeBool(std::string_view section, std::string_view key, bool value);
  // Removes every line of the key in the section.
  void deleteKey(std::string_view section, std::string_view key);

  // The file's bytes as save() writes them.
  std::string toBytes() const;
  // Writes atomically (a new file then a rename). Throws std::runtime_error on failure.
  void save() const;

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string raw;  // GBK bytes without line ending
    std::string eol;  // "\r\n", "\n", or "" for a last line without one
    Kind kind = Kind::kOther;
    std::string name;   // UTF-8: section name or key name
    std::string value;  // UTF-8: key value, trimmed and unquoted
  };

  void parse(std::string_view bytes);
  static Line parseLine(std::string raw, std::string eol);
  // Index of the first section line of that name, or npos.
  std::size_t findSection(std::string_view section) const;
  // One past the section's last line.
  std::size_t sectionEnd(std::size_t sectionLine) const;
  std::size_t findKey(std::size_t sectionLine, std::string_view key) const;
  void insertLine(std::size_t at, std::string raw);

  std::filesystem::path path_;
  bool existed_ = false;
  std::vector<Line> lines_;
  std::string newline_ = "\r\n";  // for added lines: the file's own, CR LF for a new file
};

}  // namespace base
