/*
 * Works out, from the store's rights templates, what a room member may do and how members stand
 * against each other. memberRights reads the member's level template, his room-role template when
 * he has a role, and the two castle templates only while the castle is enabled and he holds it. It
 * passes all three to proto::effectiveRights, which combines them. mayActOn, rankOf and
 * shieldedFrom judge a target by his room role first and his level second.
 */
#include "server/admin/room_rights.h"

namespace server {

proto::Rights memberRights(Store& store, const ServerConfig& config, const proto::RoomUser& member) {
  proto::Rights level;
  if (auto t = store.roleTemplate(TemplateKind::Level, member.level)) level = t->rights;
  proto::Rights role;
  if (member.roomRole != kRoleNone) {
    if (auto t = store.roleTemplate(TemplateKind::Role, member.roomRole)) role = t->rights;
  }
  proto::HallKingQueenRights castleRights;
  proto::Castle castle;
  const CastleState& held = config.castle;
  // A member id of 0 never holds the castle, even when kingId or queenId is 0.
  const bool holdsCastle = held.enabled && member.userId != 0 &&
                           (static_cast<std::uint32_t>(held.kingId) == member.userId ||
                            static_cast<std::uint32_t>(held.queenId) == member.userId);
  if (holdsCastle) {
    // The same templates the hall hands every client after its login.
    if (auto king = store.roleTemplate(TemplateKind::Castle, 0)) castleRights.king = king->rights;
    if (auto queen = store.roleTemplate(TemplateKind::Castle, 1)) castleRights.queen = queen->rights;
    // castle points at the local castleRights, which lives until effectiveRights returns; a member
    // without the castle gets a default Castle.
    castle = {static_cast<std::uint32_t>(held.kingId), static_cast<std::uint32_t>(held.queenId),
              &castleRights};
  }
  return proto::effectiveRights(member.userId, level, role, castle);
}

bool mayActOn(const proto::RightSet& set, const proto::RoomUser& target) {
  const std::uint8_t standing = target.roomRole != kRoleNone ? target.roomRole : target.level;
  return proto::grants(set) && proto::setHas(set, standing);
}

bool isSiteLevel(std::uint8_t level) { return level >= 1 && level <= 4; }

std::uint8_t rankOf(const proto::RoomUser& member) {
  if (isSiteLevel(member.level)) return member.level;
  if (member.roomRole >= kRoleOwner && member.roomRole <= kRoleTempManager) return member.roomRole;
  return member.level == kLevelGuest ? kLevelGuest : kLevelRegistered;
}

bool shieldedFrom(const proto::RoomUser& target, const proto::RoomUser& actor) {
  const bool guarded = isSiteLevel(target.level) || target.roomRole == kRoleOwner;
  // Example: a target at site level 3 and an actor at site level 2 give 2 > 3, false, so the actor
  // is not shielded against. With the two swapped the result is true, and equal ranks are never
  // shielded.
  return guarded && rankOf(actor) > rankOf(target);
}

bool isPlainUser(const proto::RoomUser& member) {
  return member.roomRole == kRoleNone &&
         (member.level == kLevelRegistered || member.level == kLevelGuest);
}

}  // namespace server
