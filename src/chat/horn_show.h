#pragma once
// What a horn looks like on a horn screen, and what the horn composer offers and builds.
// The horn screen of the room and the composer's preview both draw a horn through
// hornLine(); the composer's choices (type, background) and its parameters are kept here
// so that the window only shows them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chat/chat_lines.h"
#include "chat/file_check.h"
#include "chat/font_desc.h"
#include "proto/room_gift_records.h"

namespace chat {

inline constexpr std::uint32_t kOfficialSenderId = 0;
inline constexpr std::uint32_t kSystemSenderId = 1001;

struct HornShow {
  FontDesc font;
  std::string linkValue;
  std::string linkText;
  std::string html;  // the message as the sender wrote it; sanitized on its way to the line
  std::string senderNick;
  std::int32_t background = 0;  // 0: none
  std::uint8_t hornType = 0;    // 0 small horn, 1 big horn
  std::uint32_t roomId = 0;
  std::uint32_t senderId = 0;
};

// "官方公告：", "系统消息：" or nick "(" id "):".
std::string hornPrefix(std::uint32_t senderId, const std::string& nick);
// The horn line: the prefix, the horn picture "Picture/Laba/laba.gif", the background
// "Picture/Laba/LabaBk_<n>.gif" when it exists, and a room link "【n房间】" when the horn names
// no link of its own but a room (a system message names none).
ChatLines::Horn hornLine(const HornShow& show, const std::string& programFolder, const FileCheck& exists);

// The files "LabaBk_*" (not folders) of "Picture/Laba/"; 0 when the folder is missing.
int countHornBackgrounds(const std::filesystem::path& labaFolder);
// "不带背景", then "背景动画1" .. "背景动画<count>".
std::vector<std::string> hornBackgroundChoices(int count);
// The repeat counts of the composer's hidden list; the first is chosen.
const std::vector<std::int32_t>& hornRepeatChoices();

// The composer's state: what it previews and what it sends.
class HornDraft {
 public:
  HornDraft(std::uint32_t ownId, std::string ownNick, std::uint32_t roomId)
      : ownId_(ownId), ownNick_(std::move(ownNick)), roomId_(roomId) {}

  void setBigHorn(bool big) { bigHorn_ = big; }
  bool bigHorn() const { return bigHorn_; }
  // The position in the background list (0: "不带背景"); it counts only for a big horn.
  void setBackgroundChoice(int choice) { backgroundChoice_ = choice < 0 ? 0 : choice; }
  void setRepeat(std::int32_t repeat) { repeat_ = repeat; }
  std::int32_t background() const { return bigHorn_ ? backgroundChoice_ : 0; }
  std::uint8_t hornType() const { return bigHorn_ ? 1 : 0; }

  // The preview of `html` in `font`: one line, no link of its own.
  HornShow preview(const FontDesc& font, const std::string& html) const;
  // The parameters sent with the horn: the font name cut to 15 characters, no link lengths.
  proto::HornParams params(const FontDesc& font) const;

 private:
  std::uint32_t ownId_;
  std::string ownNick_;
  std::uint32_t roomId_;
  bool bigHorn_ = false;
  int backgroundChoice_ = 0;
  std::int32_t repeat_ = 1;
};

}  // namespace chat
