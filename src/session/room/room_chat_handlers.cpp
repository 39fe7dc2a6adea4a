// The chat records the room does its own work on before the chat frame's hook hears them: it
// shows why the server refused a line (19015) and settles the fun word's timed request. The
// other chat records go straight to the hook (RoomHookForwarders).

#include "session/room/room_session.h"

namespace session {

namespace {

// 19015: the reasons the room explains; the others show nothing.
const char* chatRefusedText(std::int32_t reason) {
  switch (reason) {
    case 1: return "用户等级小于本房间公聊最低用户等级,请升级会员！";
    case 2: return "用户等级小于本房间私聊最低用户等级,请升级会员！";
    case 3: return "巡管号码禁止聊天！";
    default: return nullptr;
  }
}

}  // namespace

void RoomSession::onRoomChatRefused(const proto::RoomChatRefused& m) {
  if (const char* text = chatRefusedText(m.reason)) {
    view_.showSystemLine(SystemLine{2, ChatScreen::Public, text});
  }
  Forward::onRoomChatRefused(m);
}

void RoomSession::onRoomSendFunWordAck(const proto::RoomSendFunWordAck& m) {
  watcher_.settle(proto::cmdRoomSendFunWordAck, m.addressee);
  Forward::onRoomSendFunWordAck(m);
}

}  // namespace session
