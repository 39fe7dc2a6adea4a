#include "server/room_admin_handlers.h"

#include "proto/commands.h"

namespace server {

void RoomAdminHandlers::onRoomGetUserInfo(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetUserInfo, req);
}

void RoomAdminHandlers::onRoomGetUserIP(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetUserIP, req);
}

void RoomAdminHandlers::onRoomKick(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomKick, req);
}

void RoomAdminHandlers::onRoomBanChat(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomBanChat, req);
}

void RoomAdminHandlers::onRoomAddTempManager(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddTempManager, req);
}

void RoomAdminHandlers::onRoomDelTempManager(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomDelTempManager, req);
}

void RoomAdminHandlers::onRoomAddManager(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddManager, req);
}

void RoomAdminHandlers::onRoomDelManager(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomDelManager, req);
}

void RoomAdminHandlers::onRoomSetViceOwner(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSetViceOwner, req);
}

void RoomAdminHandlers::onRoomAddBlackUser(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddBlackUser, req);
}

void RoomAdminHandlers::onRoomDelBlackUser(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomDelBlackUser, req);
}

void RoomAdminHandlers::onRoomEditBlackIP(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomEditBlackIP, req);
}

void RoomAdminHandlers::onRoomGetSettings(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetSettings, req);
}

void RoomAdminHandlers::onRoomSaveSettings(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSaveSettings, req);
}

void RoomAdminHandlers::onRoomSetWelcomeStyle(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomSetWelcomeStyle, req);
}

void RoomAdminHandlers::onRoomGetBlackUsers(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetBlackUsers, req);
}

void RoomAdminHandlers::onRoomGetBlackIPs(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetBlackIPs, req);
}

void RoomAdminHandlers::onRoomGetManagers(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetManagers, req);
}

void RoomAdminHandlers::onRoomGetTempManagers(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetTempManagers, req);
}

void RoomAdminHandlers::onRoomPostNotice(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomPostNotice, req);
}

void RoomAdminHandlers::onRoomForceClear(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomForceClear, req);
}

}  // namespace server
