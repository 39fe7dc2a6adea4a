#pragma once
// The three link schemes of the hall page. A link the hall understands never navigates; every
// other address loads normally.

#include <cstdint>
#include <string>
#include <string_view>

#include "proto/room_id.h"

namespace session {

struct PageLink {
  enum class Kind { None = 0, Room, WebGame, GameCentre };
  Kind kind = Kind::None;
  // Room: the room id (0 when the link names none) and the parameter after the comma.
  proto::RoomId roomId = 0;
  std::uint8_t enterParam = 0;
  // WebGame: the game name, the user id the page meant, and the two numbers of the page.
  std::string gameName;
  std::int32_t gameUserId = 0;
  std::int32_t gameValueA = 0;
  std::int32_t gameValueB = 0;
};

// Classifies an address of the hall page; the scheme is matched without regard to case.
// "lumroomid:ROOM,PARAM", "webgame:NAME|USERID|A|B", "gamecenter:…".
PageLink parsePageLink(std::string_view url);

}  // namespace session
