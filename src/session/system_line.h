#pragma once
// A line the room shows in its chat frame as a system notice: kind 0..4 picks the look, the
// screen picks the private or the public chat screen.

#include <cstdint>
#include <string>

namespace session {

enum class ChatScreen : std::uint8_t { Private = 0, Public = 1 };

struct SystemLine {
  int kind = 2;
  ChatScreen screen = ChatScreen::Private;
  std::string text;
  bool operator==(const SystemLine&) const = default;
};

}  // namespace session
