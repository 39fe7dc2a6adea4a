#include "server/room_chat_handlers.h"

#include "proto/commands.h"

namespace server {

void RoomChatHandlers::onRoomSendChat(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendChat, req);
}

void RoomChatHandlers::onRoomSendFunWord(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendFunWord, req);
}

void RoomChatHandlers::onRoomThrowDice(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomThrowDice, req);
}

}  // namespace server
