// The user menu's side of the room: the context its items are shown by, and carrying out
// the chosen item through the checks and records of user_command_checks.h.

#include "session/room/room_session.h"
#include "session/users/user_command_checks.h"

namespace session {

MenuContext RoomSession::userMenuContext(std::uint32_t userId) const {
  MenuContext context;
  if (!users_) return context;
  context.rights = users_->effectiveRights();
  // The own mic kind is the own record's: the server lists the own user like any other.
  if (const proto::RoomUser* own = users_->store().listedUser(users_->ownId())) {
    context.ownMicKind = own->micKind;
  }
  context.user = users_->store().listedUser(userId);
  context.nowLocal = options_.localNow ? options_.localNow() : 0.0;
  return context;
}

MenuAction RoomSession::chooseUserMenuItem(SubMenuEnum item, std::uint32_t userId,
                                           base::TickMs now) {
  if (ended() || !users_) return {};
  const MenuAction action = menuAction(item, users_->store().listedUser(userId), users_->ownId());
  if (action.kind == MenuActionKind::Send || action.kind == MenuActionKind::CheckThenSend) {
    sendUserCommand(action.command, now);
  }
  return action;
}

bool RoomSession::selectListedUser(std::uint32_t userId) {
  if (ended() || !users_) return false;
  if (users_->store().listedUser(userId)) return true;
  view_.showSystemLine(SystemLine{2, ChatScreen::Private, "你操作的用户已不在房间！"});
  return false;
}

bool RoomSession::sendUserCommand(const UserCommand& command, base::TickMs now) {
  if (ended() || !users_) return false;
  const CommandCheck check =
      checkUserCommand(command, users_->store().listedUser(command.userId), users_->ownId(),
                       users_->effectiveRights());
  if (!check.allowed) {
    if (check.refusal) view_.showSystemLine(*check.refusal);
    return false;
  }
  // Blocking the address of a user who shares the own one (the server reported it; an IP
  // query told his) would shut this user out of the room as well.
  constexpr std::uint8_t kKickBlockIP = 3;
  if (command.command == proto::cmdRoomKick && command.kickKind == kKickBlockIP && reportedIp_ != 0) {
    const auto known = knownAddresses_.find(command.userId);
    if (known != knownAddresses_.end() && known->second == reportedIp_) {
      view_.showSystemLine(SystemLine{1, ChatScreen::Private, "该用户与您的IP相同，不能封锁他的IP！"});
      return false;
    }
  }
  const proto::Bytes record = userCommandRecord(command, prefix());
  if (record.empty()) return false;
  if (command.timed) {
    sendWatched(record, command.userId, now);
  } else {
    send(record);
  }
  return true;
}

}  // namespace session
