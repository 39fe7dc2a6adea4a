#pragma once
// What the dispatcher's handlers share: storage, settings, log, counters, the session
// table, the rate limits and the password workers. The dispatcher owns them all; the
// handlers of each topic hold this by reference.

#include <cstdint>

#include "base/clock.h"
#include "server/mic/mic_board.h"
#include "server/hall/password_work.h"
#include "server/rate_limits.h"
#include "server/request.h"
#include "server/room/room_registry.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/sessions.h"
#include "server/store.h"

namespace server {

struct ServerContext {
  Store& store;
  RoomRegistry& rooms;  // the rooms' records, roles and black lists, kept in memory
  const ServerConfig& config;
  ServerLog& log;
  DropCounters& drops;
  Sessions& sessions;
  RateLimits& limits;
  PasswordWork& work;
  MicBoard& mics;  // who holds which mic and who waits, by room
  std::uint32_t publicIP = 0;  // network order; what clients are told for the room servers
  // The time of the message or tick being handled, for what happens on its account
  // elsewhere (a departure that frees a mic starts the next holder's time).
  base::TickMs now = 0;
};

}  // namespace server
