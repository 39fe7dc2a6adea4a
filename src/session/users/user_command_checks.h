#pragma once
// The checks a request about one user passes before it is sent (putting on or taking off a
// mic, adding mic time, managers, putting out, banning), and the record each request becomes.
// The user menu and the panels ask the same questions, so the rules live here once.

#include <cstdint>
#include <optional>

#include "proto/records.h"
#include "proto/room_types.h"
#include "session/room/system_line.h"
#include "session/users/user_command.h"

namespace session {

struct CommandCheck {
  bool allowed = false;
  // Said to the own user when the request is refused; some refusals say nothing.
  std::optional<SystemLine> refusal;
};

// `user` is the named user as the store lists him now, nullptr when he is not listed.
// Requests without rules of their own (profile, IP, friend, seal) are always allowed.
CommandCheck checkUserCommand(const UserCommand& command, const proto::RoomUser* user,
                              std::uint32_t ownId, const proto::Rights& rights);

// The record a request is sent as; empty for a command that is not a request about a user.
proto::Bytes userCommandRecord(const UserCommand& command, const proto::RoomPrefix& prefix);

}  // namespace session
