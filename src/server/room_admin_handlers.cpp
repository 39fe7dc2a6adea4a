/*
 * Answers each of the twenty-one room administration commands the same way. The decoded record
 * parameter is unnamed, so nothing in it is read, and the handler passes its own command id with
 * the request to unhandled_.drop. None of these handlers touches room state, the store or the
 * sessions itself.
 */
#include "server/room_admin_handlers.h"

#include "proto/commands.h"

namespace server {

void RoomAdminHandlers::onRoomGetUserInfo(const proto::RoomGetUserInfo&, const Request& req) {
  // The id given to drop must name the handler's own command. A handler copied from this one needs
  // both its record type and its id changed, or the request is reported under the wrong command.
  unhandled_.drop(proto::cmdRoomGetUserInfo, req);
}

void RoomAdminHandlers::onRoomGetUserIP(const proto::RoomGetUserIP&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetUserIP, req);
}

void RoomAdminHandlers::onRoomKick(const proto::RoomKick&, const Request& req) {
  unhandled_.drop(proto::cmdRoomKick, req);
}

void RoomAdminHandlers::onRoomBanChat(const proto::RoomBanChat&, const Request& req) {
  unhandled_.drop(proto::cmdRoomBanChat, req);
}

void RoomAdminHandlers::onRoomAddTempManager(const proto::RoomAddTempManager&, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddTempManager, req);
}

void RoomAdminHandlers::onRoomDelTempManager(const proto::RoomDelTempManager&, const Request& req) {
  unhandled_.drop(proto::cmdRoomDelTempManager, req);
}

void RoomAdminHandlers::onRoomAddManager(const proto::RoomAddManager&, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddManager, req);
}

void RoomAdminHandlers::onRoomDelManager(const proto::RoomDelManager&, const Request& req) {
  unhandled_.drop(proto::cmdRoomDelManager, req);
}

void RoomAdminHandlers::onRoomSetViceOwner(const proto::RoomSetViceOwner&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSetViceOwner, req);
}

void RoomAdminHandlers::onRoomAddBlackUser(const proto::RoomAddBlackUser&, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddBlackUser, req);
}

void RoomAdminHandlers::onRoomDelBlackUser(const proto::RoomDelBlackUser&, const Request& req) {
  unhandled_.drop(proto::cmdRoomDelBlackUser, req);
}

void RoomAdminHandlers::onRoomEditBlackIP(const proto::RoomEditBlackIP&, const Request& req) {
  unhandled_.drop(proto::cmdRoomEditBlackIP, req);
}

void RoomAdminHandlers::onRoomGetSettings(const proto::RoomGetSettings&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetSettings, req);
}

void RoomAdminHandlers::onRoomSaveSettings(const proto::RoomSaveSettings&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSaveSettings, req);
}

void RoomAdminHandlers::onRoomSetWelcomeStyle(const proto::RoomSetWelcomeStyle&, const Request& req) {
  unhandled_.drop(proto::cmdRoomSetWelcomeStyle, req);
}

void RoomAdminHandlers::onRoomGetBlackUsers(const proto::RoomGetBlackUsers&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetBlackUsers, req);
}

void RoomAdminHandlers::onRoomGetBlackIPs(const proto::RoomGetBlackIPs&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetBlackIPs, req);
}

void RoomAdminHandlers::onRoomGetManagers(const proto::RoomGetManagers&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetManagers, req);
}

void RoomAdminHandlers::onRoomGetTempManagers(const proto::RoomGetTempManagers&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetTempManagers, req);
}

void RoomAdminHandlers::onRoomPostNotice(const proto::RoomPostNotice&, const Request& req) {
  unhandled_.drop(proto::cmdRoomPostNotice, req);
}

void RoomAdminHandlers::onRoomForceClear(const proto::RoomForceClear&, const Request& req) {
  unhandled_.drop(proto::cmdRoomForceClear, req);
}

}  // namespace server
