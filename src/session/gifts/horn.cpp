/*
 * Turns received horn records into what the horn screen shows, and builds the record for an
 * outgoing horn. cutHornText splits the raw text by the byte lengths in the record, and its result
 * reaches hornLine through HornInput. hornLine picks the prefix, the default room link and the
 * background picture, and lets a ChatLines, when given, build the finished line. hornRecord goes
 * the other way.
 */
#include "session/gifts/horn.h"

#include "base/gbk.h"
#include "base/text.h"
#include "session/gifts/gift_texts.h"

namespace session {

std::optional<HornText> cutHornText(const proto::RoomHorn& horn) {
  const std::int64_t c = horn.params.linkTextLength;
  const std::int64_t d = horn.params.linkValueLength;
  // The lengths count the bytes as they came, so the text is cut in its wire encoding.
  const std::string wire = base::utf8ToGbk(horn.text);
  const auto n = static_cast<std::int64_t>(wire.size());
  // For a 20-byte wire text with c = 4 and d = 6, the message is bytes 0-9, the link text bytes
  // 10-13 and the link value the remaining 6 bytes.
  if (c < 0 || d < 0 || n - c - d < 0) return std::nullopt;
  const auto messageBytes = static_cast<std::size_t>(n - c - d);
  HornText out;
  out.message = base::gbkToUtf8(wire.substr(0, messageBytes));
  out.linkText = base::gbkToUtf8(wire.substr(messageBytes, static_cast<std::size_t>(c)));
  // Taking the rest of the text here yields exactly d bytes, since the message and the link text
  // together use n - d.
  out.linkValue = base::gbkToUtf8(wire.substr(messageBytes + static_cast<std::size_t>(c)));
  return out;
}

std::string hornPrefix(std::uint32_t senderId, const std::string& senderNick) {
  if (senderId == kOfficialHornSender) return "官方公告：";
  if (senderId == kSystemHornSender) return "系统消息：";
  return senderNick + "(" + std::to_string(senderId) + "):";
}

std::string hornPicture(const std::string& programFolder) { return programFolder + "Picture/Laba/laba.gif"; }

HornLine hornLine(const HornInput& in, const chat::ChatLines* lines, const std::string& programFolder,
                  const chat::FileCheck& exists) {
  HornLine h;
  h.senderId = in.senderId;
  h.senderNick = in.senderNick;
  // A system message names no room, whatever the record carries.
  h.roomNumber = in.senderId == kSystemHornSender ? 0 : in.params.roomNumber;
  h.hornType = in.params.hornType;
  h.background = in.params.background;
  h.prefix = hornPrefix(in.senderId, in.senderNick);
  h.message = in.text.message;
  h.linkText = in.text.linkText;
  h.linkValue = in.text.linkValue;
  // A room link is made up only when the record carried neither link part.
  if (h.linkText.empty() && h.linkValue.empty() && h.roomNumber != 0) {
    h.linkText = "【" + std::to_string(h.roomNumber) + "房间】";
    h.linkValue = "RoomID:" + std::to_string(h.roomNumber);
  }
  if (h.background > 0) {
    const std::string file = programFolder + "Picture/Laba/LabaBk_" + std::to_string(h.background) + ".gif";
    // A missing checker, or one that reports the file absent, leaves the background empty.
    if (exists && exists(file)) h.backgroundPath = file;
  }
  h.font = chat::FontDesc{in.params.fontName, in.params.fontSize,
                          static_cast<std::uint32_t>(in.params.fontColor), in.params.fontStyle};
  h.clearFirst = in.clearFirst;
  // Without ChatLines the finished line stays default-constructed.
  if (!lines) return h;
  chat::ChatLines::Horn horn;
  horn.iconFile = hornPicture(programFolder);
  horn.backgroundFile = h.backgroundPath;
  horn.linkValue = h.linkValue;
  horn.linkText = h.linkText;
  horn.html = h.message;
  horn.prefix = h.prefix;
  horn.font = h.font;
  h.line = lines->showHornLine(horn);
  return h;
}

std::optional<proto::RoomSendHorn> hornRecord(const proto::RoomPrefix& prefix, const std::string& ownNick,
                                              proto::HornParams params, const std::string& message) {
  const std::string_view trimmed = base::trimBlanks(message);
  if (trimmed.empty()) return std::nullopt;
  params.senderId = prefix.userId;
  // Zero lengths make the whole text the message when the record is cut by these lengths, as
  // cutHornText does.
  params.linkTextLength = 0;
  params.linkValueLength = 0;
  params.fontName = gift_text::cutChars(params.fontName, 15);
  return proto::RoomSendHorn{prefix, gift_text::cutChars(ownNick, 30), std::move(params),
                             "<p></p>" + std::string(trimmed)};
}

}  // namespace session
