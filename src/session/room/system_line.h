#pragma once
// A line the room shows in its chat frame as a system notice: kind 0..4 picks the look, the
// screen picks the private or the public chat screen, the title the words in front of it
// ("【系统提示】：" for the room's own notices, "☆房间公告☆：" for a notice a manager posted).

#include <cstdint>
#include <string>

namespace session {

enum class ChatScreen : std::uint8_t { Private = 0, Public = 1 };
enum class LineTitle : std::uint8_t { System = 0, RoomNotice = 1 };

struct SystemLine {
  int kind = 2;
  ChatScreen screen = ChatScreen::Private;
  std::string text;
  LineTitle title = LineTitle::System;
  bool operator==(const SystemLine&) const = default;
};

}  // namespace session
