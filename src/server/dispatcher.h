#pragma once
// The server's whole behaviour, without sockets: a deciphered message, the local port it
// arrived on, its sender and the clock go in; the messages to send come out. The
// dispatcher only routes: the hall port's commands go through the hall set and the room
// ports' through the room set generated from the command table (proto/dispatch.h), each
// decoded, to one handler of its topic (login_handlers, hall_handlers, room_handlers and
// the room_*_handlers), and each message is handled inside its own failure boundary, so a
// handler that throws costs that one request and nothing else. Every hall and room request must carry the session key (or session value) and
// user id of a live session, from that session's address; anything else is dropped and
// counted, and so is every message that is not well formed or too short for its handler.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/dispatch.h"
#include "server/hall_handlers.h"
#include "server/login_handlers.h"
#include "server/password_work.h"
#include "server/rate_limits.h"
#include "server/request.h"
#include "server/room_admin_handlers.h"
#include "server/room_chat_handlers.h"
#include "server/room_gift_handlers.h"
#include "server/room_handlers.h"
#include "server/room_mic_handlers.h"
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

  // Hall set: each forwards to its handler with the current request.
  void onHallProbe(const proto::HallProbe& m) override;
  void onHallLogin(const proto::HallLogin& m) override;
  void onRegistration(const proto::Registration& m) override;
  void onHallKeepAlive(const proto::HallKeepAlive& m) override;
  void onHallLogout(const proto::HallLogout& m) override;
  void onHallFindRoom(const proto::HallFindRoom& m) override;
  void onHallEnterRoom(const proto::HallEnterRoom& m) override;
  void onHallWebGame(const proto::HallWebGame& m) override;
  // Room set.
  void onRoomJoin(const proto::RoomJoin& m) override;
  void onRoomKeepAlive(const proto::RoomKeepAlive& m) override;
  void onRoomLeave(const proto::RoomLeave& m) override;
  // The other room rows go to their topic's handler with the current request.
#define RC_SERVER_FORWARD_TO_TOPIC(topic, Name)                     \
  void on##Name(const proto::Name& m) override { topic.on##Name(m, request()); }
  RC_SERVER_FORWARD_TO_TOPIC(room_, RoomCollect)
  RC_SERVER_FORWARD_TO_TOPIC(chat_, RoomSendChat)
  RC_SERVER_FORWARD_TO_TOPIC(chat_, RoomSendFunWord)
  RC_SERVER_FORWARD_TO_TOPIC(chat_, RoomThrowDice)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomGetMicStream)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomMicRequest)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomHoldMic)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomAddMicTime)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomMoveQueue)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomBuyPaidMic)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomRemoveFriend)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomConnectMic)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomConnectMicAnswer)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomStopWatch)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomForbidWatch)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomFriendRequest)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomFriendAnswer)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomRecordRequest)
  RC_SERVER_FORWARD_TO_TOPIC(mic_, RoomRecordAnswer)
  RC_SERVER_FORWARD_TO_TOPIC(gift_, RoomSendGift)
  RC_SERVER_FORWARD_TO_TOPIC(gift_, RoomAddSeal)
  RC_SERVER_FORWARD_TO_TOPIC(gift_, RoomClearSeal)
  RC_SERVER_FORWARD_TO_TOPIC(gift_, RoomSendHorn)
  RC_SERVER_FORWARD_TO_TOPIC(gift_, RoomExchange)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetUserInfo)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetUserIP)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomKick)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomBanChat)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomAddTempManager)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomDelTempManager)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomAddManager)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomDelManager)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomSetViceOwner)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomAddBlackUser)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomDelBlackUser)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomEditBlackIP)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetSettings)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomSaveSettings)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomSetWelcomeStyle)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetBlackUsers)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetBlackIPs)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetManagers)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomGetTempManagers)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomPostNotice)
  RC_SERVER_FORWARD_TO_TOPIC(admin_, RoomForceClear)
#undef RC_SERVER_FORWARD_TO_TOPIC

  void answerStoreFailure(std::uint32_t command, const Request& req);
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
