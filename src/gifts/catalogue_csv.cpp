/*
 * Reads and writes the two catalogues as CSV. Both parsers run forEachRecordLine, which checks the
 * header, splits each later line with splitCsvLine and hands the fields to a callback that fills
 * one item or returns why it cannot; the first error stops the parse. The writers put the header
 * first and each item's fields in the header's column order.
 */
#include "gifts/catalogue_csv.h"

#include <charconv>
#include <limits>

namespace gifts {
namespace {

std::string quoted(const std::string& field) {
  // Only a text holding a comma, quote, CR or LF is quoted, with inner quotes doubled, so a"b
  // becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

template <typename T>
bool readNumber(const std::string& text, T& out) {
  long long value = 0;
  // Parsed as long long and then range-checked for T, so "300" is refused for a type whose largest
  // value is 255; empty text, a '+', spaces or trailing characters fail too.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return false;
  out = static_cast<T>(value);
  return true;
}

// Lines of the text without their line ends; blank lines are skipped but counted.
template <typename Fn>
bool forEachRecordLine(std::string_view text, std::string_view header, std::string& error,
                       Fn&& onFields) {
  // Blank lines are counted, so reported numbers match the line in an editor.
  std::size_t lineNo = 0;
  bool sawHeader = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a line end the rest is the last line; a text ending in '\n' leaves an empty rest, so
    // no extra line is seen.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    // Strips the CR of CRLF text, so a file saved with Windows line ends still matches the header.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!sawHeader) {
      if (line != header) {
        error = "line " + std::to_string(lineNo) + ": the header must be " + std::string(header);
        return false;
      }
      sawHeader = true;
      continue;
    }
    auto fields = splitCsvLine(line);
    if (!fields) {
      error = "line " + std::to_string(lineNo) + ": unbalanced quotes";
      return false;
    }
    // The callback returns an empty string for an accepted record, otherwise the reason.
    std::string why = onFields(*fields);
    if (!why.empty()) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
  }
  // An empty or all-blank text is refused, while a header with no records gives an empty list.
  if (!sawHeader) {
    error = "no header line";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> splitCsvLine(std::string_view line) {
  // Starts with one empty field, so n commas outside quotes yield n+1 fields.
  std::vector<std::string> fields(1);
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuotes) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        inQuotes = false;
      }
    } else if (c == '"') {
      // A quote may open anywhere in a field and only switches mode, so a"b,c"d is the single
      // field ab,cd.
      inQuotes = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // An unclosed quote makes the whole line unreadable.
  if (inQuotes) return std::nullopt;
  return fields;
}

std::optional<std::vector<GiftItem>> parseGiftCsv(std::string_view text, std::string& error) {
  std::vector<GiftItem> items;
  bool ok = forEachRecordLine(text, kGiftCsvHeader, error, [&](const std::vector<std::string>& f) {
    if (f.size() != 15) return "expected 15 fields, found " + std::to_string(f.size());
    GiftItem g;
    g.giftName = f[1];
    g.unitName = f[2];
    g.category = f[5];
    g.iconFile = f[11];
    g.pictureFile = f[12];
    g.flashFile = f[13];
    g.cardPicture = f[14];
    if (!readNumber(f[0], g.giftId) || !readNumber(f[3], g.price) ||
        !readNumber(f[4], g.receiverValue) || !readNumber(f[6], g.giftKind) ||
        !readNumber(f[7], g.currency) || !readNumber(f[8], g.isShortGift) ||
        !readNumber(f[9], g.runwayFlag) || !readNumber(f[10], g.maxMultiple)) {
      // A std::string rather than a bare literal keeps every return of the lambda the same type,
      // as its deduced return type needs.
      return std::string("a number field is not a number in its range");
    }
    // An empty result means every text fits; otherwise it names the field that does not.
    std::string overflow = giftItemOverflow(g);
    if (!overflow.empty()) return overflow + " is too long for its field";
    items.push_back(std::move(g));
    return std::string();
  });
  if (!ok) return std::nullopt;
  return items;
}

std::optional<std::vector<SealItem>> parseSealCsv(std::string_view text, std::string& error) {
  std::vector<SealItem> items;
  bool ok = forEachRecordLine(text, kSealCsvHeader, error, [&](const std::vector<std::string>& f) {
    if (f.size() != 6) return "expected 6 fields, found " + std::to_string(f.size());
    SealItem s;
    s.sealName = f[1];
    s.category = f[2];
    s.pictureFile = f[5];
    if (!readNumber(f[0], s.sealId) || !readNumber(f[3], s.price) ||
        !readNumber(f[4], s.duration)) {
      return std::string("a number field is not a number in its range");
    }
    std::string overflow = sealItemOverflow(s);
    if (!overflow.empty()) return overflow + " is too long for its field";
    items.push_back(std::move(s));
    return std::string();
  });
  if (!ok) return std::nullopt;
  return items;
}

std::string giftCsv(const std::vector<GiftItem>& items) {
  // Numbers are written unquoted, since they never hold a comma or quote.
  std::string out = std::string(kGiftCsvHeader) + "\n";
  for (const GiftItem& g : items) {
    out += std::to_string(g.giftId) + ',' + quoted(g.giftName) + ',' + quoted(g.unitName) + ',' +
           std::to_string(g.price) + ',' + std::to_string(g.receiverValue) + ',' +
           quoted(g.category) + ',' + std::to_string(g.giftKind) + ',' +
           std::to_string(g.currency) + ',' + std::to_string(g.isShortGift) + ',' +
           std::to_string(g.runwayFlag) + ',' + std::to_string(g.maxMultiple) + ',' +
           quoted(g.iconFile) + ',' + quoted(g.pictureFile) + ',' + quoted(g.flashFile) + ',' +
           quoted(g.cardPicture) + '\n';
  }
  return out;
}

std::string sealCsv(const std::vector<SealItem>& items) {
  std::string out = std::string(kSealCsvHeader) + "\n";
  for (const SealItem& s : items) {
    out += std::to_string(s.sealId) + ',' + quoted(s.sealName) + ',' + quoted(s.category) + ',' +
           std::to_string(s.price) + ',' + std::to_string(s.duration) + ',' +
           quoted(s.pictureFile) + '\n';
  }
  return out;
}

}  // namespace gifts
