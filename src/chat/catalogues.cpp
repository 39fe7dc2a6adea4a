/*
 * Loads the shared catalogues once, from fixed paths below the program folder. Each file that
 * fails is reported through the log sink, and loading goes on with the next one.
 */
#include "chat/catalogues.h"

#include <cstdio>

namespace chat {

Catalogues::LogSink Catalogues::stderrLog() {
  return [](const std::string& line) { std::fprintf(stderr, "RoomClient: %s\n", line.c_str()); };
}

void Catalogues::load(const std::string& programFolder, const LogSink& log, const FileCheck& exists) {
  if (loaded_) return;
  // The flag is set before anything is read, so a load that logged errors is not retried on a
  // later call.
  loaded_ = true;
  auto report = [&](const std::string& file, const std::string& error) {
    // Only a non-empty error is logged, and nothing is logged when no sink is given.
    if (!error.empty() && log) log("catalogue: " + file + " " + error);
  };
  std::string error;
  gifts_ = gifts::GiftCatalogue::fromFile(giftFile(programFolder), error);
  report(giftFile(programFolder), error);
  // The error is cleared between files so that one file's message is not reported again under the
  // next file's name.
  error.clear();
  seals_ = gifts::SealCatalogue::fromFile(sealFile(programFolder), error);
  report(sealFile(programFolder), error);
  error.clear();
  // A missing emotion file is a set-up without emotions, not an error.
  emotions_ = EmotionTable::load(emotionFolder(programFolder), error, exists);
  report(emotionFolder(programFolder) + "Emotion.xml", error);
  std::string words = wordFolder(programFolder);
  // Each word list is built on the word folder and then reads its own .dat file from it.
  colorWords_ = CustomWord(words);
  colorWords_.loadWords(words + "ColorWord.dat");
  funnyWords_ = CustomWord(words);
  funnyWords_.loadWords(words + "FunnyWord.dat");
}

}  // namespace chat
