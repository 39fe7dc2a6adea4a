// The message road over loopback: records enciphered, sent, deciphered, checked and queued.
#include "net/message_channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "config/keys.h"
#include "loopback.h"
#include "proto/record.h"

namespace net {
namespace {

using namespace net::testing;

// Every record carries the same short string, which holds non-ASCII text, so byte comparisons of
// whole records also cover how multi-byte text is stored.
std::vector<std::uint8_t> record(std::int32_t command, std::size_t size = 40) {
  proto::RecordWriter w(size, command);
  w.putShortString(8, 20, "大厅 hall");
  return w.take();
}

std::int32_t commandOf(const InboundMessage& m) {
  return proto::RecordReader(m.data).command();
}

// Both channels share one cipher and one fake clock, so time moves only when a test advances it
// and ticks the channels.
class MessageChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setActive(true);
    client.setActive(true);
  }
  base::FakeClock clock;
  PacketCipher cipher{config::Keys{}.packetKey};
  MessageChannel server{cipher, proto::isMessage, clock};
  MessageChannel client{cipher, proto::isMessage, clock};
};

TEST_F(MessageChannelTest, RecordArrivesDecipheredWithItsSender) {
  const auto r = record(19012);
  client.send(kLoopback, server.boundPort(), r);
  auto m = server.waitForMessage(5000);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data, r);
  EXPECT_EQ(commandOf(*m), 19012);
  EXPECT_EQ(m->ip, kLoopback);
  EXPECT_EQ(m->port, client.boundPort());
  proto::RecordReader reader(m->data);
  EXPECT_EQ(reader.shortString(8, 20), "大厅 hall");
  // waitForMessage has already removed the one message, so nothing is left to take.
  EXPECT_FALSE(server.takeOne());
  // And back the other way, as a server answers.
  server.send(m->ip, m->port, record(9013, 2000));
  auto answer = client.waitForMessage(5000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(commandOf(*answer), 9013);
  EXPECT_EQ(answer->data.size(), 2000u);
}

TEST_F(MessageChannelTest, OnlyMessagesOfThisProtocolAreQueued) {
  RawPeer peer;
  // Each refused input is tried twice: directly through acceptOnRecvThread, and as a datagram from
  // the raw peer. Only the valid one is queued each way, once with port 1 and once with the peer's
  // port.
  PacketCipher otherKey("another key, 16+ bytes long");
  proto::RecordWriter wrongMagic(16);
  wrongMagic.putI32(0, 1234).putI32(4, 1);
  auto valid = cipher.encrypt(record(1));
  auto truncated = valid;
  // Taking out one byte leaves a length that is no longer a whole number of cipher blocks.
  truncated.erase(truncated.begin() + 3);
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> refused = {
      {"command 100000", cipher.encrypt(record(100000))},
      {"command -1", cipher.encrypt(record(-1))},
      {"wrong magic", cipher.encrypt(wrongMagic.bytes())},
      {"other key", otherKey.encrypt(record(1))},
      {"not whole blocks", truncated},
      {"too short", {1, 2, 3}},
      {"plain record", record(1)},
  };
  for (const auto& [what, bytes] : refused) {
    EXPECT_FALSE(server.acceptOnRecvThread(kLoopback, 1, bytes.data(), bytes.size())) << what;
    peer.sendTo(server.boundPort(), bytes);  // also as raw datagrams over the wire
  }
  EXPECT_TRUE(server.acceptOnRecvThread(kLoopback, 1, valid.data(), valid.size()));
  peer.sendTo(server.boundPort(), valid);
  auto first = server.waitForMessage(5000);
  auto second = server.waitForMessage(5000);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->port, 1);
  EXPECT_EQ(second->port, peer.port());
  EXPECT_EQ(second->data, record(1));
  // After two valid messages nothing else comes, so none of the refused datagrams sent over the
  // wire was queued.
  EXPECT_FALSE(server.waitForMessage(200));
}

TEST_F(MessageChannelTest, TakesOneAtATimeInOrderAndClearDropsTheRest) {
  for (int c = 1; c <= 5; ++c) client.send(kLoopback, server.boundPort(), record(c, 8 + 100 * c));
  // Waits up to about one second for all five sends to be received and queued.
  for (int i = 0; i < 100 && server.queued() < 5; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.queued(), 5u);
  EXPECT_EQ(commandOf(*server.takeOne()), 1);
  EXPECT_EQ(commandOf(*server.takeOne()), 2);
  // Three messages were still queued; clear drops them all.
  server.clear();
  EXPECT_EQ(server.queued(), 0u);
  EXPECT_FALSE(server.takeOne());
}

TEST_F(MessageChannelTest, WhatCountsAsAMessageIsTheOwnersCheck) {
  std::vector<std::size_t> seenSizes;
  MessageChannel onlySeven{cipher, [&](std::span<const std::uint8_t> m) {
                             seenSizes.push_back(m.size());
                             return proto::isMessage(m) && proto::RecordReader(m).command() == 7;
                           }};
  for (int c : {6, 7, 8}) {
    const auto bytes = cipher.encrypt(record(c, 30 + c));
    EXPECT_EQ(onlySeven.acceptOnRecvThread(kLoopback, 1, bytes.data(), bytes.size()), c == 7);
  }
  // The check sees the deciphered record, not the datagram.
  EXPECT_EQ(seenSizes, (std::vector<std::size_t>{36, 37, 38}));
  ASSERT_EQ(onlySeven.queued(), 1u);
  EXPECT_EQ(commandOf(*onlySeven.takeOne()), 7);
  // Without a check nothing is taken for a message.
  MessageChannel none{cipher, nullptr};
  const auto bytes = cipher.encrypt(record(7));
  EXPECT_FALSE(none.acceptOnRecvThread(kLoopback, 1, bytes.data(), bytes.size()));
}

TEST_F(MessageChannelTest, TheQueueIsBoundedInMessagesAndBytesAndDropsWhatDoesNotFit) {
  struct Case {
    const char* what;
    InboundQueueLimits limits;
    std::size_t kept;
  };
  // The first field of the limits bounds the message count and the second bounds the bytes. With
  // 100-byte records, {100, 250} keeps two (200 bytes), because a third would make 300. Defaults
  // keep all ten. After one message is taken, one more fits in every case.
  for (const Case& c : {Case{"by count", {3, 1u << 20}, 3}, Case{"by bytes", {100, 250}, 2},
                        Case{"defaults", {}, 10}}) {
    MessageChannel ch{cipher, proto::isMessage, clock, {}, c.limits};
    for (int i = 1; i <= 10; ++i) {
      const auto bytes = cipher.encrypt(record(i, 100));
      ch.acceptOnRecvThread(kLoopback, 1, bytes.data(), bytes.size());
    }
    EXPECT_EQ(ch.queued(), c.kept) << c.what;
    // Queued bytes count deciphered record sizes: kept * 100.
    EXPECT_EQ(ch.queuedBytes(), c.kept * 100) << c.what;
    EXPECT_EQ(ch.dropped(), 10 - c.kept) << c.what;
    // The oldest stay; the newest found no room.
    EXPECT_EQ(commandOf(*ch.takeOne()), 1) << c.what;
    // Room again once the owner has taken some.
    const auto more = cipher.encrypt(record(11, 100));
    EXPECT_TRUE(ch.acceptOnRecvThread(kLoopback, 1, more.data(), more.size())) << c.what;
  }
  // The default message bound, checked by value.
  EXPECT_EQ(InboundQueueLimits{}.maxMessages, 4096u);
}

TEST_F(MessageChannelTest, TakesABoundedBatchOldestFirst) {
  for (int i = 1; i <= 5; ++i) {
    const auto bytes = cipher.encrypt(record(i, 50));
    ASSERT_TRUE(server.acceptOnRecvThread(kLoopback, 1, bytes.data(), bytes.size()));
  }
  auto first = server.takeBatch(2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(commandOf(first[0]), 1);
  EXPECT_EQ(commandOf(first[1]), 2);
  // Five 50-byte records, two taken: 3 * 50 = 150 bytes still queued.
  EXPECT_EQ(server.queuedBytes(), 150u);
  auto rest = server.takeBatch(10);
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(commandOf(rest[2]), 5);
  EXPECT_TRUE(server.takeBatch(10).empty());
  EXPECT_EQ(server.queuedBytes(), 0u);
}

// Client sends to the server while third sends to the client, so client sends and receives at
// once. Record sizes are offset by 64 and 900 so that drain can check every record's exact
// content.
TEST_F(MessageChannelTest, SeveralChannelsReceivingAtOnceShareTheCipher) {
  MessageChannel third{cipher, proto::isMessage, clock};
  third.setActive(true);
  constexpr int kEach = 200;
  std::thread t1([&] {
    for (int i = 0; i < kEach; ++i) client.send(kLoopback, server.boundPort(), record(i, 64 + i));
  });
  std::thread t2([&] {
    for (int i = 0; i < kEach; ++i) third.send(kLoopback, client.boundPort(), record(i, 900 + i));
  });
  t1.join();
  t2.join();
  // Takes up to kEach messages and gives up after 20 empty waits; each empty wait moves the fake
  // clock on by 500 ms and ticks both senders so that lost fragments are sent again.
  auto drain = [&](MessageChannel& ch, std::size_t base) {
    std::vector<bool> seen(kEach);
    int idle = 0;
    for (int got = 0; got < kEach && idle < 20;) {
      auto m = ch.waitForMessage(500);
      if (!m) {
        // Keep the senders' timers going so that anything lost is sent again.
        clock.advance(500);
        client.tick(clock.now());
        third.tick(clock.now());
        ++idle;
        continue;
      }
      const int c = commandOf(*m);
      ASSERT_GE(c, 0);
      ASSERT_LT(c, kEach);
      // A command seen twice means a message was delivered twice.
      EXPECT_FALSE(seen[std::size_t(c)]);
      seen[std::size_t(c)] = true;
      EXPECT_EQ(m->data, record(c, base + std::size_t(c)));
      ++got;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kEach);
  };
  drain(server, 64);
  drain(client, 900);
}

}  // namespace
}  // namespace net
