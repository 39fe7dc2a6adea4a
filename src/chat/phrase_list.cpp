/*
 * Reads GBK phrase files into UTF-8 lines and serves them. CustomWord keeps the non-empty
 * "name=html" lines and fills their placeholders on request. Shortcut holds an editable list that
 * it loads from and saves back to its own file in GBK with CRLF line ends. replaceAllIgnoreCase
 * does all the placeholder filling.
 */
#include "chat/phrase_list.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/gbk.h"
#include "base/text.h"

namespace chat {

std::string replaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match everywhere, so the text comes back unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Matches never overlap and inserted text is not scanned again: "[%USER%]x" with "[%user%]"
    // and "Ann" gives "Annx".
    if (i + from.size() <= text.size() && base::equalsIgnoreCase(text.substr(i, from.size()), from)) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::vector<std::string> readGbkLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  if (!in) return lines;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text = base::gbkToUtf8(bytes);
  std::size_t start = 0;
  // A final line end adds no empty line, since the loop stops when start reaches the end; empty
  // lines in between are kept.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

void CustomWord::loadWords(const std::filesystem::path& file) { setWords(readGbkLines(file)); }

void CustomWord::setWords(std::vector<std::string> lines) {
  lines_.clear();
  for (std::string& line : lines) {
    // Empty lines are dropped here, so word indices count only the kept lines.
    if (!line.empty()) lines_.push_back(std::move(line));
  }
}

std::string CustomWord::wordName(std::size_t index) const {
  if (index >= lines_.size()) return {};
  // A line without "=" is all name: find gives npos and substr takes the whole line.
  return lines_[index].substr(0, lines_[index].find('='));
}

std::string CustomWord::wordText(std::size_t index) const {
  if (index >= lines_.size()) return {};
  std::size_t eq = lines_[index].find('=');
  if (eq == std::string::npos) return {};
  // "[%path%]" is filled before the user names, so a path placeholder inside a name is left as it
  // is.
  return replaceAllIgnoreCase(std::string_view(lines_[index]).substr(eq + 1), "[%path%]",
                              pictureFolder_);
}

std::string CustomWord::formatFunWord(std::size_t index, std::string_view senderHtml,
                                      std::string_view receiverHtml) const {
  std::string text = wordText(index);
  text = replaceAllIgnoreCase(text, "[%user%]", senderHtml);
  // "[%user%]" does not match "[%userto%]", whose "to" stands where "%]" is needed, so the
  // receiver's placeholder survives the first pass.
  return replaceAllIgnoreCase(text, "[%userto%]", receiverHtml);
}

void Shortcut::loadPhrases() { phrases_ = readGbkLines(file_); }

void Shortcut::savePhrases() const {
  std::string bytes;
  // The whole file is built in memory before the old one is truncated; every phrase, the last too,
  // ends with "\r\n".
  for (const std::string& p : phrases_) bytes += base::utf8ToGbk(p) + "\r\n";
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot write " + file_.string());
  }
}

std::string Shortcut::phrase(std::size_t index) const {
  return index < phrases_.size() ? phrases_[index] : std::string();
}

std::string Shortcut::phraseCaption(std::size_t index) const {
  std::string text = phrase(index);
  std::string gbk = base::utf8ToGbk(text);
  // Length is counted in GBK bytes: 20 Chinese characters are 40 bytes, over 26, so 13 characters
  // and "..." are shown.
  if (gbk.size() <= kCaptionBytes) return text;
  return base::gbkToUtf8(base::gbkCut(gbk, kCaptionBytes)) + "...";
}

bool Shortcut::addPhrase(std::string_view text) {
  // Blanks round the text are trimmed first, so an all-blank answer is refused like an empty one.
  text = base::trimBlanks(text);
  if (text.empty()) return false;
  phrases_.emplace_back(text);
  return true;
}

bool Shortcut::replacePhrase(std::size_t index, std::string_view text) {
  text = base::trimBlanks(text);
  if (text.empty() || index >= phrases_.size()) return false;
  phrases_[index] = std::string(text);
  return true;
}

bool Shortcut::deletePhrase(std::size_t index) {
  if (index >= phrases_.size()) return false;
  phrases_.erase(phrases_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

}  // namespace chat
