// The queue in front of the dispatcher: a flood of logins is shed in its own lane and
// never keeps a live session's keep-alive out.

#include "server/inbound_queue.h"

#include <gtest/gtest.h>

#include "proto/hall_records.h"
#include "proto/room_entry_records.h"

namespace server {
namespace {

constexpr std::uint16_t kHall = 23456;
constexpr std::uint16_t kRoom = 20011;

Datagram at(std::uint16_t localPort, proto::Bytes data, std::uint32_t ip = 1) {
  return Datagram{localPort, ip, 2, std::move(data)};
}

TEST(InboundQueue, LoginFloodIsShedAndKeepAlivesStillGetIn) {
  InboundQueue queue(kHall, 4, 3, 3, 2);
  const Datagram login = at(kHall, proto::build(proto::HallLogin{1, 10002, "x", ""}));
  const Datagram keepAlive = at(kHall, proto::build(proto::HallKeepAlive{10002, 7, 1, 2}));
  const Datagram roomKeepAlive = at(kRoom, proto::build(proto::RoomKeepAlive{{10002, 1001, 5, 0, 0}}));
  int queuedLogins = 0;
  for (int i = 0; i < 100; ++i) queuedLogins += queue.push(login) ? 1 : 0;
  EXPECT_EQ(queuedLogins, 3);
  EXPECT_EQ(queue.shedUnauthenticated(), 97u);
  EXPECT_TRUE(queue.push(keepAlive));
  EXPECT_TRUE(queue.push(roomKeepAlive));
  EXPECT_EQ(queue.shedSession(), 0u);

  // Sessions first, then a slice of the logins; the rest waits for the next batch.
  auto batch = queue.takeBatch();
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_TRUE(proto::isCommand(batch[0].data, proto::cmdHallKeepAlive));
  EXPECT_EQ(batch[1].localPort, kRoom);
  EXPECT_TRUE(proto::isCommand(batch[2].data, proto::cmdHallLogin));
  EXPECT_EQ(queue.takeBatch().size(), 1u);
  EXPECT_TRUE(queue.empty());
}

TEST(InboundQueue, OneHostsFloodHoldsOnlyItsShareOfTheLoginLane) {
  InboundQueue queue(kHall, 4, 6, 2, 6);
  const proto::Bytes login = proto::build(proto::HallLogin{1, 10002, "x", ""});
  int fromFlooder = 0;
  for (int i = 0; i < 50; ++i) fromFlooder += queue.push(at(kHall, login, 7)) ? 1 : 0;
  EXPECT_EQ(fromFlooder, 2);
  EXPECT_TRUE(queue.push(at(kHall, login, 8)));
  EXPECT_TRUE(queue.push(at(kHall, login, 9)));
  auto batch = queue.takeBatch();
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch[2].ip, 8u);  // right behind the flooder's share
  // Taken messages give the address its share back.
  EXPECT_TRUE(queue.push(at(kHall, login, 7)));
  EXPECT_TRUE(queue.push(at(kHall, login, 7)));
  EXPECT_FALSE(queue.push(at(kHall, login, 7)));
}

TEST(InboundQueue, WhatCountsAsBeforeASession) {
  InboundQueue queue(kHall, 4, 4, 4, 4);
  struct Case {
    std::uint16_t localPort;
    proto::Bytes data;
    bool unauthenticated;
  };
  const Case cases[] = {
      {kHall, proto::build(proto::HallProbe{0, 10002}), true},
      {kHall, proto::build(proto::HallLogin{1, 0, "", ""}), true},
      {kHall, proto::build(proto::Registration{}), true},
      {kHall, proto::build(proto::HallKeepAlive{10002, 7, 1, 2}), false},
      {kHall, proto::build(proto::HallFindRoom{7, 10002, 1001, 0, 0}), false},
      {kRoom, proto::build(proto::HallLogin{1, 0, "", ""}), false},  // not the hall's: the dispatcher drops it
      {kHall, proto::Bytes{1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(queue.isUnauthenticated(at(c.localPort, c.data)), c.unauthenticated);
  }
}

}  // namespace
}  // namespace server
