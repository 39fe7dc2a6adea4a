// Managers, temporary managers, vice owners and the black lists of users and address
// ranges: each change is checked against the asker's rights on the target, written to the
// store through the room registry, answered, and told to the room where the protocol does.

#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "proto/room_admin_records.h"
#include "server/admin/admin_requests.h"
#include "server/room/room_broadcast.h"
#include "server/admin/room_rights.h"

namespace server {

namespace {

// The two operations a vice-owner request may carry; any other value in m.operation is refused
// with the not-allowed message before the record is touched.
constexpr std::int16_t kViceOwnerAdd = 1;
constexpr std::int16_t kViceOwnerDelete = 2;
// The texts the vice-owner answer carries, one per way the request can end without a change; a
// change that succeeds is answered with an empty text instead.
constexpr const char* kViceOwnerNotAllowed = "您没有设置副房主的权限！";
constexpr const char* kViceOwnerNoSuchUser = "指定号码不存在！";
constexpr const char* kViceOwnersFull = "副房主已满，最多3个！";
constexpr const char* kViceOwnerNotListed = "该用户不是副房主！";
constexpr const char* kViceOwnerAlready = "该用户已经是房主或副房主！";

// Zero and every id from kFirstGuestRoomId up count as no account, so the handlers below answer
// such ids as unknown users without any store lookup.
bool isAccountId(std::uint32_t userId) { return userId != 0 && userId < kFirstGuestRoomId; }

// The owner and the vice owners come with the room record; nobody removes them as managers.
bool isAutomaticManager(std::uint8_t role) { return role == kRoleOwner || role == kRoleViceOwner; }

// Taking a role away is judged on the standing it returns the user to, his level: whoever may
// make a registered user a manager may also make him one again.
proto::RoomUser withoutRole(proto::RoomUser user) {
  // The user comes in by value, so only this copy loses its role and the caller's standing keeps
  // it.
  user.roomRole = kRoleNone;
  return user;
}

}  // namespace

// The role fields are cleared first so that kRoleNone, or a role the store has no template for,
// leaves an empty role block instead of the previous role's picture, name and colour. Only the
// in-memory presence changes here; callers write the store through ctx_.rooms.setRole themselves.
void RoomAdminHandlers::applyRole(RoomMember& member, std::uint8_t role) {
  member.user.roomRole = role;
  member.user.role = {};
  member.user.roleExtra = 0;
  if (role != kRoleNone) {
    // Without a template the role id still lands in roomRole, but the block stays empty.
    if (auto t = ctx_.store.roleTemplate(TemplateKind::Role, role)) {
      member.user.role = proto::RoleBlock{role, t->picture, t->name, t->color, t->sortKey};
    }
  }
}

// --- temporary managers (no answer of their own: the broadcast is the answer)

void RoomAdminHandlers::onRoomAddTempManager(const proto::RoomAddTempManager& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  // A null actor ends the request here, with nothing answered or logged by this handler.
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  // Unlike managers, a temporary manager must be present: the target is looked up among the room's
  // members, not through standingOf.
  auto target = members.find(m.user);
  // Only someone present, registered and without a role yet becomes a temporary manager.
  if (target == members.end() || m.user == p.userId || !isAccountId(m.user) ||
      target->second.user.roomRole != kRoleNone || target->second.user.level == kLevelGuest ||
      !mayActOn(rightsOf(*actor).tempManagers, target->second.user)) {
    // refused returns void, so this only logs and leaves; temporary-manager requests never get an
    // answer of their own.
    return refused("add temporary manager", p, m.user, req);
  }
  // Store first, then the presence, so that the broadcast built next carries the role block
  // applyRole has just filled.
  ctx_.rooms.setRole(p.roomId, static_cast<std::int32_t>(m.user), kRoleTempManager);
  applyRole(target->second, kRoleTempManager);
  proto::Rights roleRights;
  // With no template the broadcast carries default-constructed rights.
  if (auto t = ctx_.store.roleTemplate(TemplateKind::Role, kRoleTempManager)) roleRights = t->rights;
  toRoom(members,
         proto::build(proto::RoomTempManagerAdded{p.userId, p.roomId, m.user, target->second.user.role,
                                                  0, roleRights}),
         req.out);
  done("add temporary manager", p, m.user, req);
}

void RoomAdminHandlers::onRoomDelTempManager(const proto::RoomDelTempManager& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  // standingOf also covers an absent user through his stored role, so a temporary manager can be
  // removed while he is out of the room.
  auto standing = standingOf(p.roomId, m.user);
  if (!standing || standing->roomRole != kRoleTempManager || m.user == p.userId ||
      !mayActOn(rightsOf(*actor).tempManagers, withoutRole(*standing))) {
    return refused("remove temporary manager", p, m.user, req);
  }
  ctx_.rooms.setRole(p.roomId, static_cast<std::int32_t>(m.user), kRoleNone);
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  // The store changes even when the user is absent; his record and the notice follow only if he is
  // present.
  if (auto target = members.find(m.user); target != members.end()) {
    applyRole(target->second, kRoleNone);
    // Removal goes out through toHoldersOf with the target member, not toRoom as the additions do.
    toHoldersOf(members, target->second,
                proto::build(proto::RoomTempManagerRemoved{p.userId, p.roomId, actor->user.nick,
                                                           target->second.user}),
                req.out);
  }
  done("remove temporary manager", p, m.user, req);
}

// --- managers

void RoomAdminHandlers::onRoomAddManager(const proto::RoomAddManager& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  // Every path after the actor check sends exactly one ack through this lambda, success or
  // refusal.
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomAddManagerAck{p.userId, p.roomId, m.user, result}));
  };
  // Non-accounts, unknown accounts and the asker himself all end as kManagerNoSuchUser.
  auto standing = isAccountId(m.user) ? standingOf(p.roomId, m.user) : std::nullopt;
  if (!standing || m.user == p.userId) {
    refused("add manager (no such user)", p, m.user, req);
    return answer(kManagerNoSuchUser);
  }
  // A temporary manager may be promoted; any other role ends as kManagerAlreadyManaging. The order
  // of the checks decides the result: existence, then role, then right.
  if (standing->roomRole != kRoleNone && standing->roomRole != kRoleTempManager) {
    refused("add manager (manages already)", p, m.user, req);
    return answer(kManagerAlreadyManaging);
  }
  // Unlike removal, this is judged on the full standing, a temporary-manager role included.
  if (!mayActOn(rightsOf(*actor).managers, *standing)) {
    refused("add manager (no right)", p, m.user, req);
    return answer(kManagerNotAllowed);
  }
  // The ack goes out before the room notice; for an absent user only the store and the ack change.
  ctx_.rooms.setRole(p.roomId, static_cast<std::int32_t>(m.user), kRoleManager);
  answer(kManagerDone);
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  if (auto target = members.find(m.user); target != members.end()) {
    applyRole(target->second, kRoleManager);
    proto::Rights roleRights;
    if (auto t = ctx_.store.roleTemplate(TemplateKind::Role, kRoleManager)) roleRights = t->rights;
    toRoom(members,
           proto::build(proto::RoomManagerAdded{p.userId, p.roomId, m.user, target->second.user.role, 0,
                                                roleRights}),
           req.out);
  }
  done("add manager", p, m.user, req);
}

void RoomAdminHandlers::onRoomDelManager(const proto::RoomDelManager& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomDelManagerAck{p.userId, p.roomId, m.user, result}));
  };
  auto standing = isAccountId(m.user) ? standingOf(p.roomId, m.user) : std::nullopt;
  if (!standing || m.user == p.userId) {
    refused("remove manager (no such user)", p, m.user, req);
    return answer(kManagerNoSuchUser);
  }
  // Checked before the plain role test, so the owner and vice owners get kManagerAutomatic rather
  // than kManagerFailed.
  if (isAutomaticManager(standing->roomRole)) {
    refused("remove manager (automatic)", p, m.user, req);
    return answer(kManagerAutomatic);
  }
  if (standing->roomRole != kRoleManager) {
    refused("remove manager (not a manager)", p, m.user, req);
    return answer(kManagerFailed);
  }
  if (!mayActOn(rightsOf(*actor).managers, withoutRole(*standing))) {
    refused("remove manager (no right)", p, m.user, req);
    return answer(kManagerNotAllowed);
  }
  ctx_.rooms.setRole(p.roomId, static_cast<std::int32_t>(m.user), kRoleNone);
  answer(kManagerDone);
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  if (auto target = members.find(m.user); target != members.end()) {
    applyRole(target->second, kRoleNone);
    // The removal notice carries an empty role block and empty rights.
    toRoom(members, proto::build(proto::RoomManagerRemoved{p.userId, p.roomId, m.user, {}, 0, {}}),
           req.out);
  }
  done("remove manager", p, m.user, req);
}

// --- vice owners: the owner's own choice (or a special level's), kept in the room record

void RoomAdminHandlers::onRoomSetViceOwner(const proto::RoomSetViceOwner& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  auto answer = [&](const char* message) {
    req.reply(proto::build(proto::RoomSetViceOwnerAck{p.userId, p.roomId, m.user, m.operation, message}));
  };
  const RoomState* room = ctx_.rooms.find(p.roomId);
  const proto::RoomUser& self = actor->user;
  // An actor at a level from 1 to 4 may act as the owner does here, but both still need the
  // room-settings right.
  const bool special = self.level >= 1 && self.level <= 4;
  if (!room || !rightsOf(*actor).roomSettings || !(special || self.roomRole == kRoleOwner) ||
      m.user == p.userId || (m.operation != kViceOwnerAdd && m.operation != kViceOwnerDelete)) {
    refused("set vice owner", p, m.user, req);
    return answer(kViceOwnerNotAllowed);
  }
  // This works on a copy of the record; the stored one changes only through saveRoom below.
  proto::RoomInfo info = room->room.info;
  auto& vices = info.viceOwners;
  // Found once and used by both branches: as the duplicate test when adding, and as the slot to
  // clear when deleting.
  auto listed = std::find(vices.begin(), vices.end(), m.user);
  if (m.operation == kViceOwnerAdd) {
    // Adding needs only an existing account; the user need not be present.
    if (!isAccountId(m.user) || !ctx_.store.account(static_cast<std::int32_t>(m.user))) {
      return answer(kViceOwnerNoSuchUser);
    }
    if (listed != vices.end() || info.ownerId == m.user) return answer(kViceOwnerAlready);
    // A zero entry marks a free slot in viceOwners, and deleting writes zero back, so freed slots
    // are reused and the size of the array bounds the count.
    auto free = std::find(vices.begin(), vices.end(), 0u);
    if (free == vices.end()) return answer(kViceOwnersFull);
    *free = m.user;
  } else {
    if (listed == vices.end()) return answer(kViceOwnerNotListed);
    *listed = 0;
  }
  ctx_.rooms.saveRoom(p.roomId, info);
  // On removal, a present member gets whatever role the registry reports for him after the save,
  // not simply kRoleNone.
  const std::uint8_t role = m.operation == kViceOwnerAdd ? kRoleViceOwner
                                                         : ctx_.rooms.roleOf(p.roomId, static_cast<std::int32_t>(m.user));
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  // Only a present member's record changes, and no room notice follows; the record is not re-sent
  // to the room.
  if (auto target = members.find(m.user); target != members.end()) applyRole(target->second, role);
  // An empty text is what tells the client the change went through.
  answer("");
  done(m.operation == kViceOwnerAdd ? "add vice owner" : "remove vice owner", p, m.user, req);
}

// --- black-listed users

void RoomAdminHandlers::onRoomAddBlackUser(const proto::RoomAddBlackUser& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomAddBlackUserAck{p.userId, p.roomId, m.user, result}));
  };
  auto standing = isAccountId(m.user) ? standingOf(p.roomId, m.user) : std::nullopt;
  if (!standing || m.user == p.userId) {
    refused("add black user (no such user)", p, m.user, req);
    return answer(kBlackUserNoSuchUser);
  }
  // Both tests must pass: the asker's black-user right on the target's standing, and the target
  // must not be shielded from the asker.
  if (!mayActOn(rightsOf(*actor).blackUsers, *standing) || shieldedFrom(*standing, actor->user)) {
    refused("add black user (no right)", p, m.user, req);
    return answer(kBlackUserNotAllowed);
  }
  const RoomState* room = ctx_.rooms.find(p.roomId);
  // With kMaxBlackUsers entries the list is full: the 1001st addition is answered
  // kBlackUserFailed.
  if (!room || room->blackUsers.size() >= kMaxBlackUsers) {
    refused("add black user (list full)", p, m.user, req);
    return answer(kBlackUserFailed);
  }
  ctx_.rooms.addBlackUser(p.roomId, static_cast<std::int32_t>(m.user));
  answer(kBlackUserDone);
  done("add black user", p, m.user, req);
}

void RoomAdminHandlers::onRoomDelBlackUser(const proto::RoomDelBlackUser& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomDelBlackUserAck{p.userId, p.roomId, m.user, result}));
  };
  // Checked before the right, so an id that is not listed is answered as no such user even to an
  // asker who has no right.
  if (!ctx_.rooms.isBlackUser(p.roomId, static_cast<std::int32_t>(m.user))) {
    refused("remove black user (not listed)", p, m.user, req);
    return answer(kBlackUserNoSuchUser);
  }
  // Whoever may black-list users at all may lift a bar: the barred user is not in the room
  // to be judged by his standing.
  if (!proto::grants(rightsOf(*actor).blackUsers)) {
    refused("remove black user (no right)", p, m.user, req);
    return answer(kBlackUserNotAllowed);
  }
  ctx_.rooms.removeBlackUser(p.roomId, static_cast<std::int32_t>(m.user));
  answer(kBlackUserDone);
  done("remove black user", p, m.user, req);
}

// --- black-listed address ranges

bool RoomAdminHandlers::rangeSparesTheUnbarrable(std::uint32_t roomId, const RoomMember& actor,
                                                 const proto::Rights& rights, std::uint32_t first,
                                                 std::uint32_t last) {
  // Member addresses are held in network order while first and last are in host order; ntohl
  // brings each address into host order before it is compared.
  auto inside = [&](std::uint32_t networkOrder) {
    const std::uint32_t address = ntohl(networkOrder);
    return first <= address && address <= last;
  };
  // The asker's own address would lock him out too.
  if (inside(actor.ip)) return false;
  // Only present members are judged; absent users whose addresses fall in the range are not
  // checked.
  for (const auto& [userId, member] : ctx_.sessions.members(roomId)) {
    if (userId == actor.user.userId || !inside(member.ip)) continue;
    // The owner is let in whatever the ranges say; a range over his address would only
    // shut out whoever shares it with him.
    if (member.user.roomRole == kRoleOwner) return false;
    // A smaller rank than the asker's counts here as above him, and such a member blocks the range
    // just as a member outside the asker's black-IP right does.
    if (rankOf(member.user) < rankOf(actor.user) || !mayActOn(rights.blackIPs, member.user)) return false;
  }
  return true;
}

void RoomAdminHandlers::onRoomEditBlackIP(const proto::RoomEditBlackIP& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  // Prefilled with the request's entry and the success result; each branch changes only the result
  // or the entry id, and one reply goes out at the end.
  proto::RoomEditBlackIPAck ack{p.userId, p.roomId, m.type, {m.entryId, m.first, m.last}, kBlackIPDone};
  if (!proto::grants(rightsOf(*actor).blackIPs)) {
    refused("edit black IP (no right)", p, m.entryId, req);
    ack.result = kBlackIPNotAllowed;
  } else if (m.type == proto::ModifyType::Add) {
    const auto* ranges = ctx_.rooms.blackIPs(p.roomId);
    // A range is judged by whom it hits, not only by who asks: it must be narrow, and it
    // must spare the asker, the owner and everyone the asker may not bar.
    const bool acceptable = ranges && ranges->size() < kMaxBlackIPRanges && m.first <= m.last &&
                            m.last - m.first < kMaxBlackIPRangeWidth &&
                            rangeSparesTheUnbarrable(p.roomId, *actor, rightsOf(*actor), m.first, m.last);
    // A range refused here and a zero id returned by addBlackIP take the same path and are
    // answered kBlackIPAddFailed.
    const std::uint32_t entryId = acceptable ? ctx_.rooms.addBlackIP(p.roomId, m.first, m.last) : 0;
    if (entryId == 0) {
      refused("add black IP", p, m.first, req);
      ack.result = kBlackIPAddFailed;
    } else {
      ack.entry.entryId = entryId;
      done("add black IP", p, entryId, req);
    }
  } else if (m.type == proto::ModifyType::Delete && ctx_.rooms.removeBlackIP(p.roomId, m.entryId)) {
    done("remove black IP", p, m.entryId, req);
  } else {
    refused("remove black IP", p, m.entryId, req);
    ack.result = kBlackIPDeleteFailed;
  }
  req.reply(proto::build(ack));
}

// --- the lists of the user management page

void RoomAdminHandlers::sendNamedList(std::uint32_t command, const proto::RoomPrefix& p,
                                      const std::vector<std::int32_t>& ids, const Request& req) {
  std::vector<proto::NamedUser> rows;
  for (std::int32_t id : ids) {
    // At most kAdminListMaxRows rows; further ids are dropped without notice. An id without an
    // account still gets a row, with an empty nick.
    if (rows.size() == kAdminListMaxRows) break;
    auto account = ctx_.store.account(id);
    rows.push_back({static_cast<std::uint32_t>(id), account ? account->nick : std::string()});
  }
  switch (command) {
    case proto::cmdRoomManagers:
      return req.reply(proto::build(proto::RoomManagers{p.userId, p.roomId, std::move(rows)}));
    case proto::cmdRoomTempManagers:
      return req.reply(proto::build(proto::RoomTempManagers{p.userId, p.roomId, std::move(rows)}));
    // Any other command builds the black-user list.
    default:
      return req.reply(proto::build(proto::RoomBlackUsers{p.userId, p.roomId, std::move(rows)}));
  }
}

void RoomAdminHandlers::onRoomGetManagers(const proto::RoomGetManagers& m, const Request& req) {
  RoomMember* actor = ctx_.sessions.checkedMember(m.prefix, req.in);
  if (!actor) return;
  const proto::Rights r = rightsOf(*actor);
  // Either the settings right or any grant of the manager right lets the asker see the list.
  if (!r.roomSettings && !proto::grants(r.managers)) return refused("list managers", m.prefix, 0, req);
  sendNamedList(proto::cmdRoomManagers, m.prefix, ctx_.rooms.usersWithRole(m.prefix.roomId, kRoleManager), req);
}

void RoomAdminHandlers::onRoomGetTempManagers(const proto::RoomGetTempManagers& m, const Request& req) {
  RoomMember* actor = ctx_.sessions.checkedMember(m.prefix, req.in);
  if (!actor) return;
  const proto::Rights r = rightsOf(*actor);
  if (!r.roomSettings && !proto::grants(r.tempManagers)) {
    return refused("list temporary managers", m.prefix, 0, req);
  }
  sendNamedList(proto::cmdRoomTempManagers, m.prefix,
                ctx_.rooms.usersWithRole(m.prefix.roomId, kRoleTempManager), req);
}

void RoomAdminHandlers::onRoomGetBlackUsers(const proto::RoomGetBlackUsers& m, const Request& req) {
  RoomMember* actor = ctx_.sessions.checkedMember(m.prefix, req.in);
  if (!actor) return;
  const proto::Rights r = rightsOf(*actor);
  const RoomState* room = ctx_.rooms.find(m.prefix.roomId);
  if (!room || (!r.roomSettings && !proto::grants(r.blackUsers))) {
    return refused("list black users", m.prefix, 0, req);
  }
  // The room's black users are copied into the vector of ids that sendNamedList takes.
  sendNamedList(proto::cmdRoomBlackUsers, m.prefix, {room->blackUsers.begin(), room->blackUsers.end()}, req);
}

void RoomAdminHandlers::onRoomGetBlackIPs(const proto::RoomGetBlackIPs& m, const Request& req) {
  RoomMember* actor = ctx_.sessions.checkedMember(m.prefix, req.in);
  if (!actor) return;
  const proto::Rights r = rightsOf(*actor);
  const auto* ranges = ctx_.rooms.blackIPs(m.prefix.roomId);
  if (!ranges || (!r.roomSettings && !proto::grants(r.blackIPs))) {
    return refused("list black IPs", m.prefix, 0, req);
  }
  proto::RoomBlackIPs list{m.prefix.userId, m.prefix.roomId, {}};
  for (const BlackIPRange& range : *ranges) {
    // Capped like the named lists, so a room holding kMaxBlackIPRanges ranges still fits in one
    // answer.
    if (list.entries.size() == kAdminListMaxRows) break;
    list.entries.push_back({range.entryId, range.first, range.last});
  }
  req.reply(proto::build(list));
}

}  // namespace server
