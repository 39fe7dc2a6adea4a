/*
 * Unlike the other room handlers, these five take the raw message bytes instead of a decoded
 * record; each ignores them and passes the request, with its own command constant, to
 * unhandled_.drop.
 */
#include "server/room_gift_handlers.h"

#include "proto/commands.h"

namespace server {

void RoomGiftHandlers::onRoomSendGift(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendGift, req);
}

void RoomGiftHandlers::onRoomAddSeal(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddSeal, req);
}

void RoomGiftHandlers::onRoomClearSeal(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomClearSeal, req);
}

void RoomGiftHandlers::onRoomSendHorn(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendHorn, req);
}

void RoomGiftHandlers::onRoomExchange(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomExchange, req);
}

}  // namespace server
