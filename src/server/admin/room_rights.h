#pragma once
// What a room member may do, as the server decides it: the same union of level, role and
// castle rights the client computes for itself (proto/rights_rules.h), built from the
// store's templates. Every room check of the server asks here, so a client that skips its
// own checks still meets the refusal.

#include <cstdint>

#include "proto/rights_rules.h"
#include "proto/room_types.h"
#include "server/server_config.h"
#include "server/store.h"

namespace server {

// The member's effective rights: his level's template, his room role's template (when he
// has a role), and the castle lord's or lady's template while the castle is his.
proto::Rights memberRights(Store& store, const ServerConfig& config, const proto::RoomUser& member);

// A right given as a set names whom it may be used on: the set must grant, and the target's
// room role — or, without a role, his level — must be in it. So a manager whose set holds
// the registered and guest levels may ban those users, but not another manager or the owner.
bool mayActOn(const proto::RightSet& set, const proto::RoomUser& target);

// The site's own levels (1 … 4): they stand above every room's roles, its owner included.
bool isSiteLevel(std::uint8_t level);

// Where a member stands in the room, lower is higher: a site level (1 … 4), else his room
// role (owner 5, vice owners 6, … managers 13, temporary managers 14), else registered
// users (15) and guests (16). Any other level without a role counts as a registered user.
std::uint8_t rankOf(const proto::RoomUser& member);

// The room's owner and the site's own levels are never put out, banned or barred by
// someone below them, whatever the rights templates name: true when `actor` stands below
// such a `target`. Users of equal standing are judged by the rights alone.
bool shieldedFrom(const proto::RoomUser& target, const proto::RoomUser& actor);

// Registered users and guests without a room role: they wait the room's chat interval and
// need the room's chat permission bits.
bool isPlainUser(const proto::RoomUser& member);

}  // namespace server
