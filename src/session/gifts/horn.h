#pragma once
// Horns: the received horn's text cut into message, link text and link value by the lengths
// the record carries, the horn screen's line (prefix, background, room link), and the record
// a horn leaves in.

#include <cstdint>
#include <optional>
#include <string>

#include "chat/chat_lines.h"
#include "chat/file_check.h"
#include "proto/room_gift_records.h"
#include "session/gifts/gift_view.h"

namespace session {

inline constexpr std::uint32_t kOfficialHornSender = 0;
inline constexpr std::uint32_t kSystemHornSender = 1001;

struct HornText {
  std::string message;
  std::string linkText;
  std::string linkValue;
  bool operator==(const HornText&) const = default;
};

// The text holds the message, then the link text (c bytes), then the link value (d bytes),
// counted in the wire's bytes. Nothing when a length is negative or the two lengths leave
// the message less than nothing: such a record is damaged.
std::optional<HornText> cutHornText(const proto::RoomHorn& horn);

// "官方公告：", "系统消息：" or nick + "(" + id + "):".
std::string hornPrefix(std::uint32_t senderId, const std::string& senderNick);

// Everything the horn screen shows for one horn (`ShowHorn`), the finished line included
// (left empty without `lines`).
struct HornInput {
  std::uint32_t senderId = 0;
  std::string senderNick;
  proto::HornParams params;
  HornText text;
  bool clearFirst = false;
};
HornLine hornLine(const HornInput& in, const chat::ChatLines* lines, const std::string& programFolder,
                  const chat::FileCheck& exists);

// The "laba.gif" picture of the horn screen's lines and news.
std::string hornPicture(const std::string& programFolder);

// cmdRoomSendHorn: the own nick (30 characters), the parameters with the own id first, and
// "<p></p>" + the trimmed message. Nothing for an empty message.
std::optional<proto::RoomSendHorn> hornRecord(const proto::RoomPrefix& prefix, const std::string& ownNick,
                                              proto::HornParams params, const std::string& message);

}  // namespace session
