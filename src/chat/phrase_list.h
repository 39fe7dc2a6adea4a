#pragma once
// The phrase files: flower words ("Picture/CustomWord/ColorWord.dat") and fun words
// ("Picture/CustomWord/FunnyWord.dat"), lines of name "=" phrase HTML in GBK; and the quick
// phrases of "Shortcut.dat", one phrase a line, which the user edits.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace chat {

class CustomWord {
 public:
  // `pictureFolder` replaces "[%path%]" in the phrases (ends with '/').
  explicit CustomWord(std::string pictureFolder = {}) : pictureFolder_(std::move(pictureFolder)) {}

  // Clears, then reads the file when it exists; empty lines are dropped.
  void loadWords(const std::filesystem::path& file);
  void setWords(std::vector<std::string> lines);

  std::size_t wordCount() const { return lines_.size(); }
  // Texts are empty for an index outside the list.
  std::string wordName(std::size_t index) const;
  std::string wordText(std::size_t index) const;
  // wordText with "[%user%]" and "[%userto%]" replaced (without regard to case).
  std::string formatFunWord(std::size_t index, std::string_view senderHtml,
                            std::string_view receiverHtml) const;

 private:
  std::string pictureFolder_;
  std::vector<std::string> lines_;
};

class Shortcut {
 public:
  static constexpr std::size_t kCaptionBytes = 26;

  explicit Shortcut(std::filesystem::path file) : file_(std::move(file)) {}

  void loadPhrases();
  // Writes every phrase, one a line in GBK, in list order. Throws std::runtime_error when
  // the file cannot be written.
  void savePhrases() const;

  std::size_t phraseCount() const { return phrases_.size(); }
  std::string phrase(std::size_t index) const;
  // The phrase, or its first 26 GBK bytes (cut at a character) followed by "...".
  std::string phraseCaption(std::size_t index) const;

  // The phrase editor's operations: blank answers change nothing.
  bool addPhrase(std::string_view text);
  bool replacePhrase(std::size_t index, std::string_view text);
  bool deletePhrase(std::size_t index);

 private:
  std::filesystem::path file_;
  std::vector<std::string> phrases_;
};

// "a" with every `from` replaced by `to`, comparing ASCII letters without regard to case.
std::string replaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to);

// The lines of a GBK text file as UTF-8, without line ends; nothing when it is missing.
std::vector<std::string> readGbkLines(const std::filesystem::path& file);

}  // namespace chat
