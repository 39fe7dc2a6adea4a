#include "server/gifts/gift_requests.h"

#include "proto/commands.h"

namespace server {

void RoomGiftHandlers::onRoomSendGift(const proto::RoomSendGift&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendGift, req);
}

void RoomGiftHandlers::onRoomAddSeal(const proto::RoomAddSeal&, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddSeal, req);
}

void RoomGiftHandlers::onRoomClearSeal(const proto::RoomClearSeal&, const Request& req) {
  unhandled_.drop(proto::cmdRoomClearSeal, req);
}

void RoomGiftHandlers::onRoomSendHorn(const proto::RoomSendHorn&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSendHorn, req);
}

void RoomGiftHandlers::onRoomExchange(const proto::RoomExchange&, const Request& req) {
  unhandled_.drop(proto::cmdRoomExchange, req);
}

}  // namespace server
