#pragma once
// The server's whole behaviour, without sockets: a deciphered message, the local port it
// arrived on, its sender and the clock go in; the messages to send come out. The
// dispatcher only routes: the hall port's commands go through the hall set and the room
// ports' through the room set generated from the command table (proto/dispatch.h), each
// decoded, to the handler of its row's topic (hall/login_handlers, hall/hall_handlers,
// room/room_presence for the Session topic, and each topic folder's *_requests), and each message is handled inside its
// own failure boundary, so a handler that throws costs that one request and nothing else.
// Every hall and room request must carry the session key (or session value) and
// user id of a live session, from that session's address; anything else is dropped and
// counted, and so is every message that is not well formed or too short for its handler.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/dispatch.h"
#include "server/hall/hall_handlers.h"
#include "server/hall/login_handlers.h"
#include "server/hall/password_work.h"
#include "server/hall/profile_save.h"
#include "server/rate_limits.h"
#include "server/request.h"
#include "server/admin/admin_requests.h"
#include "server/chat/chat_requests.h"
#include "server/gifts/gift_requests.h"
#include "server/room/room_presence.h"
#include "server/mic/mic_requests.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/sessions.h"
#include "server/store.h"

namespace server {

class Dispatcher : private proto::HallServerHandlers, private proto::RoomServerHandlers {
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

  // Operator commands to the running server: the restart notice to every room, and a room
  // record the operator changed in the store to the room's members (none: no such room).
  std::vector<Datagram> restartNotice(const std::string& reason);
  std::optional<std::vector<Datagram>> roomChanged(std::uint32_t roomId);

  // The personal-details page reads the account and saves what the user changed; the
  // save tells the user's hall sessions the result (19022) through `out`.
  std::optional<Account> account(std::int32_t userId);
  std::int32_t saveProfile(const ProfileChange& change, Out& out);

  const DropCounters& drops() const { return drops_; }
  // The stream names handed out with mics; the media gate asks them from its own thread.
  const StreamGrants& streamGrants() const { return streams_; }
  const MicBoard& micBoard() const { return mics_; }
  std::size_t sessionCount() const { return sessions_.count(); }
  std::size_t roomMemberCount(std::uint32_t roomId) const { return sessions_.memberCount(roomId); }
  std::size_t waitingForPasswords() const { return login_.waitingForPasswords(); }

 private:
  Dispatcher(Store& store, const ServerConfig& config, ServerLog& log, PasswordWork* work,
             std::unique_ptr<PasswordHasher> ownHasher);
  void routeHall(std::uint32_t command, const Request& req);
  void routeRoomPort(std::uint32_t command, const Request& req);
  // Counts what the generated dispatch refused; `fieldsEnd` is what its record reads.
  void countRefusal(proto::DispatchResult result, std::size_t fieldsEnd, const Request& req);
  // The message being dispatched, for the generated handlers.
  const Request& request() const { return *current_; }

  // Every row either server set receives goes to the handler set of its topic with the
  // current request, as the command table says: one forwarder per row, made from the table.
#define RC_SERVER_TOPIC_Login login_
#define RC_SERVER_TOPIC_Hall hall_
#define RC_SERVER_TOPIC_Session room_
#define RC_SERVER_TOPIC_Chat chat_
#define RC_SERVER_TOPIC_Gift gift_
#define RC_SERVER_TOPIC_Mic mic_
#define RC_SERVER_TOPIC_Admin admin_
#define RC_SERVER_ROUTE(name, number, channel, direction, topic, Record)         \
  RC_PROTO_WHEN(channel, direction, Hall, Server, RC_SERVER_FORWARD(topic, Record)) \
  RC_PROTO_WHEN(channel, direction, Room, Server, RC_SERVER_FORWARD(topic, Record))
#define RC_SERVER_FORWARD(topic, Record) \
  void on##Record(const proto::Record& m) override { RC_SERVER_TOPIC_##topic.on##Record(m, request()); }
  RC_PROTO_COMMANDS(RC_SERVER_ROUTE)
#undef RC_SERVER_FORWARD
#undef RC_SERVER_ROUTE

  void answerStoreFailure(std::uint32_t command, const Request& req);
  // The password work done: logins, registrations and exchanges.
  void finishPasswords(base::TickMs now, Out& out);
  bool isRoomPort(std::uint16_t port) const;

  ServerLog& log_;
  const ServerConfig& config_;
  std::unique_ptr<PasswordHasher> ownHasher_;
  std::unique_ptr<PasswordWork> ownWork_;
  DropCounters drops_;
  RoomRegistry rooms_;
  Sessions sessions_;
  RateLimits limits_;
  StreamGrants streams_;
  MicBoard mics_;
  ServerContext context_;
  LoginHandlers login_;
  HallHandlers hall_;
  RoomChatHandlers chat_;
  RoomHandlers room_;  // after chat_: a joining member's record shows his chat ban
  RoomMicHandlers mic_;
  RoomGiftHandlers gift_;
  RoomAdminHandlers admin_;
  const Request* current_ = nullptr;
};

}  // namespace server
