#pragma once
// The server's whole behaviour, without sockets: a deciphered message, the local port it
// arrived on, its sender and the clock go in; the messages to send come out. The
// dispatcher only routes: each command of a port goes, decoded, to one handler of its
// topic (login_handlers, hall_handlers, room_handlers), and each message is handled inside
// its own failure boundary, so a handler that throws costs that one request and nothing
// else. Every hall and room request must carry the session key (or session value) and
// user id of a live session, from that session's address; anything else is dropped and
// counted, and so is every message that is not well formed or too short for its handler.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "server/hall_handlers.h"
#include "server/login_handlers.h"
#include "server/password_work.h"
#include "server/rate_limits.h"
#include "server/request.h"
#include "server/room_handlers.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/sessions.h"
#include "server/store.h"

namespace server {

class Dispatcher {
 public:
  // `store`, `config` and `log` must outlive the dispatcher. Passwords are checked with
  // PBKDF2 on the caller's thread.
  Dispatcher(Store& store, const ServerConfig& config, ServerLog& log);
  // Passwords go to `work` (which must outlive the dispatcher); call `finishPasswordWork`
  // when it has outcomes.
  Dispatcher(Store& store, const ServerConfig& config, ServerLog& log, PasswordWork& work);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  std::vector<Datagram> handle(const Datagram& in, base::TickMs now);
  // Answers the logins and registrations whose password work is done.
  std::vector<Datagram> finishPasswordWork(base::TickMs now);
  // Time-outs of sessions, room presences and pending entries. Call about once a second.
  std::vector<Datagram> tick(base::TickMs now);

  const DropCounters& drops() const { return drops_; }
  std::size_t sessionCount() const { return sessions_.count(); }
  std::size_t roomMemberCount(std::uint32_t roomId) const { return sessions_.memberCount(roomId); }
  std::size_t waitingForPasswords() const { return login_.waitingForPasswords(); }

 private:
  Dispatcher(Store& store, const ServerConfig& config, ServerLog& log, PasswordWork* work,
             std::unique_ptr<PasswordHasher> ownHasher);
  void routeHall(std::uint32_t command, const Request& req);
  void routeRoomPort(std::uint32_t command, const Request& req);
  void answerStoreFailure(std::uint32_t command, const Request& req);
  bool isRoomPort(std::uint16_t port) const;

  ServerLog& log_;
  const ServerConfig& config_;
  std::unique_ptr<PasswordHasher> ownHasher_;
  std::unique_ptr<PasswordWork> ownWork_;
  DropCounters drops_;
  Sessions sessions_;
  RateLimits limits_;
  ServerContext context_;
  LoginHandlers login_;
  HallHandlers hall_;
  RoomHandlers room_;
};

}  // namespace server
