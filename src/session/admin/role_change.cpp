/*
 * Turns a server role-change record into updates of the listed user's record, of the own record
 * when it is affected, and into the chat line each viewer sees. A table per command gives the line
 * kind, the new room role and three text tails. roleChangeLine picks the tail by who is viewing.
 * applyRoleChange applies the record first and then builds that line for the own user. Every tail
 * begins by closing the bracket that nameOf leaves open.
 */
#include "session/admin/role_change.h"

#include "proto/commands.h"
#include "session/users/user_rules.h"

namespace session {

namespace {

// The texts for one role-change command. `kind` becomes the SystemLine's kind: 2 for manager
// changes and 1 for temporary-manager changes.
struct RoleTexts {
  int kind;
  std::uint8_t newRole;
  const char* toUser;      // "你被 " + O + toUser
  const char* toOperator;  // U + toOperator
  const char* toOthers;    // U + ") 被 " + O + toOthers
};

// Any command but the four role commands gives nullopt, which both callers take as "not a role
// change".
std::optional<RoleTexts> textsFor(std::uint32_t command) {
  switch (command) {
    case proto::cmdRoomManagerAdded:
      return RoleTexts{2, kRoleManager, ") 加为本房间的管理员!", ") 被 你 加为本房间的管理员!",
                       ") 加为本房间的管理员!"};
    case proto::cmdRoomTempManagerAdded:
      return RoleTexts{1, kRoleTempManager, ") 加为本房间的临时管理员!",
                       ") 被 你 加为本房间的临时管理员!", ") 加为本房间的临时管理员!"};
    case proto::cmdRoomManagerRemoved:
      return RoleTexts{2, kRoleNone, ") 取消本房间的管理员!", ") 被 你 取消本房间的管理员!",
                       ") 取消本房间的管理员!"};
    case proto::cmdRoomTempManagerRemoved:
      return RoleTexts{1, kRoleNone, ") 取消临时管理员身份！", ") 被你取消临时管理员身份！",
                       ") 取消临时管理员身份！"};
    default:
      return std::nullopt;
  }
}

std::string nameOf(const std::string& nick, std::uint32_t id) {
  return nick + "(" + std::to_string(id);
}

}  // namespace

std::optional<SystemLine> roleChangeLine(std::uint32_t command, std::uint32_t viewerId,
                                         std::uint32_t userId, const std::string& userNick,
                                         std::uint32_t operatorId,
                                         const std::string& operatorNick) {
  const auto texts = textsFor(command);
  if (!texts) return std::nullopt;
  const std::string u = nameOf(userNick, userId);
  const std::string o = nameOf(operatorNick, operatorId);
  // The user's own view is checked first, so a viewer who is both user and operator gets the "你被"
  // line. Only third parties get a public line.
  if (viewerId == userId)
    return SystemLine{texts->kind, ChatScreen::Private, "你被 " + o + texts->toUser};
  if (viewerId == operatorId)
    return SystemLine{texts->kind, ChatScreen::Private, u + texts->toOperator};
  return SystemLine{texts->kind, ChatScreen::Public, u + ") 被 " + o + texts->toOthers};
}

RoleChangeOutcome applyRoleChange(RoomUsers& users, const RoleChange& change) {
  const auto texts = textsFor(change.command);
  const proto::RoomUser* op = users.store().listedUser(change.operatorId);
  proto::RoomUser* user = users.store().listedUser(change.userId);
  // Nothing is written unless the command is known and both ids are listed, so no record is left
  // half updated.
  if (!texts || op == nullptr || user == nullptr) return {};

  const bool removedTemp = change.command == proto::cmdRoomTempManagerRemoved;
  user->roomRole = texts->newRole;
  if (removedTemp) {
    // The whole block and the extra value go: the user is back to his level's look.
    user->role = {};
    user->roleExtra = 0;
  } else {
    user->role = change.role;
    user->roleExtra = change.roleExtra;
  }

  RoleChangeOutcome out;
  out.applied = true;
  if (change.userId == users.ownId()) {
    proto::SelfInfo& self = users.self();
    self.roomRole = texts->newRole;
    self.role = change.role;
    self.roleExtra = change.roleExtra;
    // A removed temporary manager keeps no rights of the role he lost; the message carries
    // no rights record for this case, so the role's rights are emptied.
    self.roleRights = removedTemp ? proto::Rights{} : change.rights;
    out.ownChanged = true;
    users.rightsChanged();
  }
  // Re-checks the listed user once his role fields hold their new values, before the line is
  // built.
  users.retestUser(change.userId);
  // The line uses the nicknames from the user list, not names carried by the message.
  out.line = roleChangeLine(change.command, users.ownId(), change.userId, user->nick,
                            change.operatorId, op->nick);
  out.dropFromTempManagerList = removedTemp && change.operatorId == users.ownId();
  return out;
}

}  // namespace session
