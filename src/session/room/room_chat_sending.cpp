// What the chat frame sends through the room. The frame applies the chat rules and shows the
// own line first; here the records only get the own prefix and leave, and nothing leaves a
// room that has not been joined or has ended.

#include "session/room/room_session.h"

namespace session {

void RoomSession::sendChat(proto::RoomSendChat chat) {
  if (ended() || !users_) return;
  chat.prefix = prefix();
  send(proto::build(chat));
}

void RoomSession::sendFunWord(std::uint32_t addressee, std::uint32_t wordNumber, base::TickMs now) {
  if (ended() || !users_) return;
  sendWatched(proto::build(proto::RoomSendFunWord{prefix(), addressee, wordNumber}), addressee, now);
}

void RoomSession::throwDice() {
  if (ended() || !users_) return;
  const proto::RoomPrefix p = prefix();
  send(proto::build(proto::RoomThrowDice{proto::RoomHeader{p.userId, p.roomId, p.sessionValue}}));
}

}  // namespace session
