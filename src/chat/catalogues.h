#pragma once
// Everything the client reads once after login and shares for the rest of the process: the
// gift and seal catalogues, the emotion table and the flower and fun-word lists. A file
// that is damaged is reported in one log line and leaves its catalogue empty; the client
// goes on without it.

#include <functional>
#include <string>

#include "chat/emotion_table.h"
#include "chat/phrase_list.h"
#include "gifts/gift_catalogue.h"

namespace chat {

class Catalogues {
 public:
  using LogSink = std::function<void(const std::string& line)>;
  // Writes "RoomClient: catalogue: ..." lines to standard error.
  static LogSink stderrLog();

  // Loads every catalogue from the program folder (ending with '/'), the first time only:
  // later calls do nothing, so the hall may call it after every login.
  void load(const std::string& programFolder, const LogSink& log = stderrLog(),
            const FileCheck& exists = diskFileCheck());
  bool loaded() const { return loaded_; }

  const gifts::GiftCatalogue& gifts() const { return gifts_; }
  const gifts::SealCatalogue& seals() const { return seals_; }
  const EmotionTable& emotions() const { return emotions_; }
  const CustomWord& colorWords() const { return colorWords_; }
  const CustomWord& funnyWords() const { return funnyWords_; }

  static std::string giftFile(const std::string& programFolder) { return programFolder + "Picture/Gift/Gift.dat"; }
  static std::string sealFile(const std::string& programFolder) { return programFolder + "Picture/Seal/Seal.dat"; }
  static std::string emotionFolder(const std::string& programFolder) { return programFolder + "Picture/Emotion/"; }
  static std::string wordFolder(const std::string& programFolder) { return programFolder + "Picture/CustomWord/"; }

 private:
  bool loaded_ = false;
  gifts::GiftCatalogue gifts_;
  gifts::SealCatalogue seals_;
  EmotionTable emotions_;
  CustomWord colorWords_;
  CustomWord funnyWords_;
};

}  // namespace chat
