#pragma once
// The hall's session with its server: login (through LoginExchange), the dispatcher of hall
// messages, keep-alive, stars and castle state, the way into a room, and the rooms the user
// has open. The hall window owns it, calls tick(now) from its timers and hands it received
// messages as they arrive.
//
// The open rooms are the session's: each `Room` the view made with its window is kept here
// from the entry on, ticked by tickRooms(), and dropped here when it ends, whichever way (its
// user closed the window, the server put the user out, the room was lost, the hall closes),
// with one view call, closeRoomWindow(id, why).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/dispatch.h"
#include "session/hall/hall_shared.h"
#include "session/hall/hall_view.h"
#include "session/hall/login_exchange.h"
#include "session/hall/login_store.h"
#include "session/hall/room_requests.h"
#include "proto/room_id.h"

namespace session {

// The hall's handlers come from the command table (proto/dispatch.h): every hall command the
// client receives has its on<Record> below, or the session does not build.
class HallSession : private proto::HallClientHandlers {
 public:
  static constexpr base::TickMs kKeepAliveIntervalMs = 30000;
  static constexpr base::TickMs kKeepAliveLossMs = 200001;
  static constexpr base::TickMs kEnterRoomSpacingMs = 2000;

  // `localNow` gives the local clock as a date-time (days since 30 December 1899); it converts
  // the server's castle times.
  HallSession(LoginSettings settings, HallShared& shared, HallView& view, LoginStore& store,
              RecordSender send, std::function<double()> localNow);
  ~HallSession();

  // The hall window was created: start probing for a login server. The credentials are the
  // id and password digest already in the shared own record.
  void start(base::TickMs now);
  // Probe rounds and the 30 s keep-alive.
  void tick(base::TickMs now);
  // One received message (sender address and deciphered record).
  void dispatch(base::TickMs now, std::uint32_t ip, std::uint16_t port,
                std::span<const std::uint8_t> record);
  // What became of the messages dispatched so far.
  using proto::HallClientHandlers::dispatchCounts;

  // A link of the hall page was clicked. Returns true when the hall took it (no navigation).
  bool onPageLink(base::TickMs now, const std::string& url);
  // A room window asked for another room (a room link clicked inside room `fromRoomId`).
  void onOpenRoom(proto::RoomId roomId, std::uint8_t param, proto::RoomId fromRoomId = 0);
  // The open rooms' timers (the owner's 30 ms timer); then every room that ended since is
  // dropped and its window closed with the room's exit text.
  void tickRooms();
  // The hall makes room for another (the room limit's "yes"): the room is left as its user
  // would close it, dropped, and its window closed. An id not open does nothing.
  void closeRoom(proto::RoomId roomId);
  // A room asked to report a web game.
  void sendWebGame(const std::string& gameName, std::int32_t valueA, std::int32_t valueB);

  // The hall closes: logout if connected, then every open room is left and dropped with its
  // window (last opened first). After it the session ignores everything.
  void close();

  bool connected() const { return login_.connected(); }
  bool loggedIn() const { return login_.state() == LoginExchange::State::LoggedIn; }
  bool ended() const { return ended_; }
  bool closingQuietly() const { return closingQuietly_; }
  std::uint32_t serverIp() const { return login_.serverIp(); }
  // The open rooms' ids, in the order they opened, and one of them (null when not open).
  std::vector<std::int32_t> rooms() const;
  Room* room(proto::RoomId roomId);
  const LoginExchange& login() const { return login_; }
  const RoomRequests& roomRequests() const { return requests_; }
  int keepAliveAnswers() const { return keepAliveAnswers_; }
  std::int32_t myUserId() const;
  // Room links are refused for 2 s after the session started and after each room link.
  bool mayEnterFromPage(base::TickMs now) const;

 private:
  struct OpenRoom {
    proto::RoomId id = 0;
    std::unique_ptr<Room> room;
  };

  void enterFromPage(base::TickMs now, proto::RoomId roomId);
  void dropRoom(proto::RoomId roomId);
  bool roomOpen(proto::RoomId roomId) const;
  bool roomLimitReached() const;
  void sendFindRoom(proto::RoomId roomId);
  void sendEnterRoom(proto::RoomId roomId, std::uint32_t ip, std::uint16_t port,
                     const std::string& roomPassword);
  void keepAlive(base::TickMs now);
  void endSession(const std::string& question);

  void onHallProbeAck(const proto::HallProbeAck& m) override;
  void onHallLoginAck(const proto::HallLoginAck& m) override;
  void onRegisterAck(const proto::RegisterAck& m) override;
  void onHallKeepAliveAck(const proto::HallKeepAliveAck& m) override;
  void onHallKicked(const proto::HallKicked& m) override;
  void onHallWeekStars(const proto::HallWeekStars& m) override;
  void onHallMonthStars(const proto::HallMonthStars& m) override;
  void onHallKingQueen(const proto::HallKingQueen& m) override;
  void onHallKingQueenRights(const proto::HallKingQueenRights& m) override;
  void onHallProfileSaved(const proto::HallProfileSaved& m) override;
  void onHallFindRoomAck(const proto::HallFindRoomAck& m) override;
  void onHallEnterRoomAck(const proto::HallEnterRoomAck& m) override;

  HallShared& shared_;
  HallView& view_;
  std::string programFolder_;
  RecordSender send_;
  std::function<double()> localNow_;
  LoginExchange login_;

  bool started_ = false;
  bool ended_ = false;   // kicked or timed out: the session ignores everything
  bool closed_ = false;
  bool closingQuietly_ = false;
  base::TickMs lastKeepAliveTick_ = 0;  // when the 30 s timer last fired
  base::TickMs lastKeepAliveAck_ = 0;
  base::TickMs lastEnterTick_ = 0;
  std::uint8_t enterParam_ = 0;
  int keepAliveAnswers_ = 0;
  std::vector<OpenRoom> rooms_;  // in the order they opened
  RoomRequests requests_;
  // The message being dispatched: when it arrived and from where.
  base::TickMs inboundNow_ = 0;
  std::uint32_t inboundIp_ = 0;
};

}  // namespace session
