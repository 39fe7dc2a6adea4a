#pragma once
// A dispatcher with the demo data and helpers to put users into room 1001 and to read what
// the server sends to whom. Time is the test's own.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "proto/records.h"
#include "server/store_admin.h"
#include "server/dispatcher.h"

namespace server_test {

inline constexpr std::uint32_t kClientIP = 0x0100007f;
inline constexpr std::uint32_t kRoom = 1001;

// One member of the room as the test holds it.
struct Member {
  proto::SelfInfo self;
  std::uint16_t roomPort = 0;
  std::uint32_t ip = kClientIP;  // network order
  proto::RoomPrefix prefix() const { return {self.userId, kRoom, self.sessionValue, 0, 0}; }
  proto::RoomHeader header() const { return {self.userId, kRoom, self.sessionValue}; }
};

class RoomFixture : public ::testing::Test {
 protected:
  RoomFixture() : store_(":memory:"), log_(server::LogLevel::Error, nullptr), dispatcher_(store_, config_, log_) {
    server::initDemo(store_, 1000, std::string("pw"), std::string("door"));
  }

  std::vector<server::Datagram> hall(std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.hallPort, kClientIP, fromPort, std::move(data)}, now_);
  }
  std::vector<server::Datagram> room(std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.roomPorts[0], kClientIP, fromPort, std::move(data)}, now_);
  }
  std::vector<server::Datagram> from(const Member& m, proto::Bytes data) {
    return dispatcher_.handle({config_.roomPorts[0], m.ip, m.roomPort, std::move(data)}, now_);
  }
  static const server::Datagram* find(const std::vector<server::Datagram>& out, std::uint32_t command) {
    for (const auto& d : out) {
      if (proto::isCommand(d.data, command)) return &d;
    }
    return nullptr;
  }
  // What `to` received of `command` in `out`, decoded.
  template <typename Record>
  static std::vector<Record> received(const std::vector<server::Datagram>& out, const Member& to) {
    std::vector<Record> got;
    for (const auto& d : out) {
      if (d.port != to.roomPort || !proto::isCommand(d.data, Record::wire().command)) continue;
      if (auto r = proto::read<Record>(d.data)) got.push_back(*r);
    }
    return got;
  }
  // The room ports that got `command` in `out`.
  static std::set<std::uint16_t> portsGetting(const std::vector<server::Datagram>& out, std::uint32_t command) {
    std::set<std::uint16_t> ports;
    for (const auto& d : out) {
      if (proto::isCommand(d.data, command)) ports.insert(d.port);
    }
    return ports;
  }

  // Logs `userId` in (0: a guest) from `ip` (network order), enters room 1001 and joins it;
  // each member has ports of his own.
  Member join(std::int32_t userId, std::uint32_t ip = kClientIP) {
    const auto hallPort = static_cast<std::uint16_t>(41000 + 2 * joined_);
    const auto roomPort = static_cast<std::uint16_t>(hallPort + 1);
    ++joined_;
    auto login = proto::read<proto::HallLoginAck>(
        find(dispatcher_.handle({config_.hallPort, ip, hallPort,
                                 proto::build(proto::HallLogin{1, userId, userId ? server::clientDigest("pw") : "", ""})},
                                now_),
             proto::cmdHallLoginAck)->data);
    auto enter = dispatcher_.handle({config_.roomPorts[0], ip, hallPort,
                                     proto::build(proto::HallEnterRoom{userId, kRoom, login->self.sessionKey, 2, "",
                                                                       "", 0, 0, 0, 0})},
                                    now_);
    auto self = proto::read<proto::HallEnterRoomAck>(find(enter, proto::cmdHallEnterRoomAck)->data)->self;
    lastJoin_ = dispatcher_.handle(
        {config_.roomPorts[0], ip, roomPort, proto::build(proto::RoomJoin{self.userId, kRoom, self.sessionValue, 0, ""})},
        now_);
    EXPECT_TRUE(dispatcher_.roomMemberCount(kRoom) >= 1);
    return Member{self, roomPort, ip};
  }

  void changeRoom(const std::function<void(proto::RoomInfo&)>& change) {
    auto r = store_.room(static_cast<std::int32_t>(kRoom));
    change(r->info);
    store_.putRoom(*r);
  }

  server::ServerConfig config_;
  server::Store store_;
  server::ServerLog log_;
  server::Dispatcher dispatcher_;
  base::TickMs now_ = 5000;
  int joined_ = 0;
  std::vector<server::Datagram> lastJoin_;  // what the latest join was answered
};

}  // namespace server_test
