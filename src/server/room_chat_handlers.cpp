/*
 * Each chat handler ignores its decoded record and passes the request, with its own command
 * constant, to unhandled_.drop; no room state is read here.
 */
#include "server/room_chat_handlers.h"

#include "proto/commands.h"

namespace server {

void RoomChatHandlers::onRoomSendChat(const proto::RoomSendChat&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendChat, req);
}

void RoomChatHandlers::onRoomSendFunWord(const proto::RoomSendFunWord&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendFunWord, req);
}

void RoomChatHandlers::onRoomThrowDice(const proto::RoomThrowDice&, const Request& req) {
  unhandled_.drop(proto::cmdRoomThrowDice, req);
}

}  // namespace server
