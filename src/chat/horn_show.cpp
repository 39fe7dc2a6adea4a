/*
 * Builds what a horn screen shows from a HornShow, and holds the horn composer's choices. hornLine
 * resolves the sender prefix, the background picture, the room link and the icon under
 * "Picture/Laba/". HornDraft keeps the composer's settings. preview turns them into a HornShow,
 * which the composer draws through hornLine. params turns them into the parameters that are sent.
 */
#include "chat/horn_show.h"

#include <system_error>

#include "gifts/gift_tip.h"

namespace chat {

std::string hornPrefix(std::uint32_t senderId, const std::string& nick) {
  if (senderId == kOfficialSenderId) return "官方公告：";
  if (senderId == kSystemSenderId) return "系统消息：";
  // For example nick "abc" with id 42 gives "abc(42):".
  return nick + "(" + std::to_string(senderId) + "):";
}

ChatLines::Horn hornLine(const HornShow& show, const std::string& programFolder, const FileCheck& exists) {
  // programFolder is joined without a separator, so it must end with one.
  const std::string folder = programFolder + "Picture/Laba/";
  ChatLines::Horn horn;
  horn.prefix = hornPrefix(show.senderId, show.senderNick);
  // A system message is about the whole site: it links to no room, whatever it carries.
  const std::uint32_t room = show.senderId == kSystemSenderId ? 0 : show.roomId;
  // Background 3 gives "Picture/Laba/LabaBk_3.gif", kept only when exists accepts it; 0 or less
  // gives none.
  if (show.background > 0) {
    const std::string file = folder + "LabaBk_" + std::to_string(show.background) + ".gif";
    if (exists(file)) horn.backgroundFile = file;
  }
  horn.linkText = show.linkText;
  horn.linkValue = show.linkValue;
  // A room link is added only when both link fields are empty; room 8 gives "【8房间】" and
  // "RoomID:8".
  if (horn.linkText.empty() && horn.linkValue.empty() && room != 0) {
    horn.linkText = "【" + std::to_string(room) + "房间】";
    horn.linkValue = "RoomID:" + std::to_string(room);
  }
  horn.iconFile = folder + "laba.gif";
  horn.html = show.html;
  horn.font = show.font;
  return horn;
}

int countHornBackgrounds(const std::filesystem::path& labaFolder) {
  std::error_code error;
  // The error_code overloads report failure through `error` instead of throwing; a missing folder
  // counts 0.
  if (!std::filesystem::is_directory(labaFolder, error)) return 0;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(labaFolder, error)) {
    // Any non-folder entry whose name starts with "LabaBk_" counts, whatever its extension or
    // number.
    if (!entry.is_directory(error) && entry.path().filename().string().starts_with("LabaBk_")) ++count;
  }
  return count;
}

std::vector<std::string> hornBackgroundChoices(int count) {
  // The list position equals the background number: with count 2, position 2 is "背景动画2", i.e.
  // LabaBk_2.
  std::vector<std::string> out{"不带背景"};
  for (int i = 1; i <= count; ++i) out.push_back("背景动画" + std::to_string(i));
  return out;
}

const std::vector<std::int32_t>& hornRepeatChoices() {
  static const std::vector<std::int32_t> choices{1, 2, 3, 5, 7, 9, 10, 15, 20, 30, 40, 50};
  return choices;
}

HornShow HornDraft::preview(const FontDesc& font, const std::string& html) const {
  HornShow show;
  show.font = font;
  show.html = html;
  show.senderNick = ownNick_;
  // background() is 0 for a small horn, whatever list position was chosen.
  show.background = background();
  show.hornType = hornType();
  // No link fields are set, so hornLine adds the room link whenever roomId_ is nonzero.
  show.roomId = roomId_;
  show.senderId = ownId_;
  return show;
}

proto::HornParams HornDraft::params(const FontDesc& font) const {
  proto::HornParams p;
  p.senderId = ownId_;
  p.roomNumber = roomId_;
  p.hornType = hornType();
  p.background = static_cast<std::uint8_t>(background());
  // repeat_ is sent as it was set; it is not checked against hornRepeatChoices.
  p.repeat = repeat_;
  p.fontName = gifts::cutChars(font.name, 15);
  p.fontSize = font.size;
  p.fontColor = static_cast<std::int32_t>(font.color);
  p.fontStyle = font.styles;
  return p;
}

}  // namespace chat
