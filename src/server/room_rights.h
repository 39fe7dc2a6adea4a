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

// Registered users and guests without a room role: they wait the room's chat interval and
// need the room's chat permission bits.
bool isPlainUser(const proto::RoomUser& member);

}  // namespace server
