#pragma once
// The server's whole behaviour, without sockets: a deciphered message, the local port it
// arrived on, its sender and the clock go in; the messages to send come out. Sessions of
// the hall and presences in rooms live here. Every hall and room request must carry the
// session key (or session value) and user id of a live session, from that session's
// address; anything else is dropped and counted, and so is every message that is not
// well formed or too short for what its handler reads.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/hall_records.h"
#include "proto/room_entry_records.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/store.h"

namespace server {

struct Datagram {
  std::uint16_t localPort = 0;  // the server's port it arrived on / leaves from
  std::uint32_t ip = 0;         // the peer, network byte order
  std::uint16_t port = 0;       // the peer, host order
  proto::Bytes data;            // a deciphered message
};

struct DropCounters {
  std::uint64_t malformed = 0;       // not a message of the protocol
  std::uint64_t tooShort = 0;        // shorter than what its handler reads
  std::uint64_t badSession = 0;      // no live session of that id, key and address
  std::uint64_t unknownCommand = 0;  // nothing handles it on that port
  std::uint64_t total() const { return malformed + tooShort + badSession + unknownCommand; }
};

class Dispatcher {
 public:
  // `store`, `config` and `log` must outlive the dispatcher.
  Dispatcher(Store& store, const ServerConfig& config, ServerLog& log);

  std::vector<Datagram> handle(const Datagram& in, base::TickMs now);
  // Time-outs of sessions, room presences and pending entries. Call about once a second.
  std::vector<Datagram> tick(base::TickMs now);

  const DropCounters& drops() const { return drops_; }
  std::size_t sessionCount() const { return sessions_.size(); }
  std::size_t roomMemberCount(std::uint32_t roomId) const;

 private:
  struct HallSession {
    std::int32_t userId = 0;         // 0 for a guest
    std::uint32_t roomUserId = 0;    // the id in rooms: the user id, or a guest number
    std::string nick;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    base::TickMs lastHeard = 0;
  };
  struct PendingEntry {
    std::int32_t sessionKey = 0;
    std::uint32_t roomId = 0;
    std::uint16_t roomPort = 0;
    base::TickMs since = 0;
    proto::RoomUser user;
  };
  struct RoomMember {
    std::int32_t sessionKey = 0;
    std::uint32_t sessionValue = 0;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::uint16_t localPort = 0;
    base::TickMs lastHeard = 0;
    proto::RoomUser user;
  };
  struct Ended {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::int32_t userId = 0;
    base::TickMs since = 0;
  };
  using Out = std::vector<Datagram>;

  void onHall(std::uint32_t command, const Datagram& in, base::TickMs now, Out& out);
  void onRoomPort(std::uint32_t command, const Datagram& in, base::TickMs now, Out& out);
  void onProbe(const Datagram& in, Out& out);
  void onLogin(const Datagram& in, base::TickMs now, Out& out);
  void onRegister(const Datagram& in, Out& out);
  void onHallKeepAlive(const Datagram& in, base::TickMs now, Out& out);
  void onLogout(const Datagram& in, base::TickMs now, Out& out);
  void onFindRoom(const Datagram& in, base::TickMs now, Out& out);
  void onEnterRoom(const Datagram& in, base::TickMs now, Out& out);
  void onWebGame(const Datagram& in);
  void onRoomJoin(const Datagram& in, base::TickMs now, Out& out);
  void onRoomKeepAlive(const Datagram& in, base::TickMs now, Out& out);
  void onRoomLeave(const Datagram& in, Out& out);

  // The live session of that key, user id and address, or null (counted as a drop).
  HallSession* checkedSession(std::int32_t sessionKey, std::int32_t userId,
                              const Datagram& in);
  RoomMember* checkedMember(const proto::RoomPrefix& prefix, const Datagram& in);
  void endSession(std::int32_t sessionKey, const char* why, base::TickMs now, Out& out);
  void removeMember(std::uint32_t roomId, std::uint32_t userId, const char* why, Out& out);
  void pushHallState(const Datagram& to, Out& out);
  proto::HallLoginAck loginRefusal(std::string_view text) const;
  proto::SelfInfo selfInfoFor(const HallSession& session, const Room& room,
                              std::uint32_t sessionValue);
  proto::RoomUser roomUserFor(const HallSession& session, const proto::SelfInfo& self);
  proto::RoomInfo roomRecordFor(const Room& room) const;
  std::int32_t freshSessionKey();
  std::uint32_t freshSessionValue();
  bool isRoomPort(std::uint16_t port) const;
  void send(Out& out, std::uint16_t localPort, std::uint32_t ip, std::uint16_t port,
            proto::Bytes data);

  Store& store_;
  const ServerConfig& config_;
  ServerLog& log_;
  std::uint32_t publicIP_ = 0;
  std::uint32_t nextGuestId_ = 0;
  DropCounters drops_;
  std::map<std::int32_t, HallSession> sessions_;                          // by session key
  std::map<std::int32_t, Ended> ended_;                                   // by session key
  std::map<std::uint32_t, PendingEntry> pending_;                         // by session value
  std::map<std::uint32_t, std::map<std::uint32_t, RoomMember>> rooms_;    // room -> user
};

// Guests get room ids from here up, one per login.
inline constexpr std::uint32_t kFirstGuestRoomId = 900000001;

}  // namespace server
