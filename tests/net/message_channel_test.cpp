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

std::vector<std::uint8_t> record(std::int32_t command, std::size_t size = 40) {
  proto::RecordWriter w(size, command);
  w.putShortString(8, 20, "大厅 hall");
  return w.take();
}

class MessageChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setActive(true);
    client.setActive(true);
  }
  base::FakeClock clock;
  PacketCipher cipher{config::Keys{}.packetKey};
  MessageChannel server{cipher, clock};
  MessageChannel client{cipher, clock};
};

TEST_F(MessageChannelTest, RecordArrivesDecipheredWithItsSender) {
  const auto r = record(19012);
  client.send(kLoopback, server.boundPort(), r);
  auto m = server.waitForMessage(5000);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data, r);
  EXPECT_EQ(m->command(), 19012);
  EXPECT_EQ(m->ip, kLoopback);
  EXPECT_EQ(m->port, client.boundPort());
  proto::RecordReader reader(m->data);
  EXPECT_EQ(reader.shortString(8, 20), "大厅 hall");
  EXPECT_FALSE(server.takeOne());
  // And back the other way, as a server answers.
  server.send(m->ip, m->port, record(9013, 2000));
  auto answer = client.waitForMessage(5000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->command(), 9013);
  EXPECT_EQ(answer->data.size(), 2000u);
}

TEST_F(MessageChannelTest, OnlyMessagesOfThisProtocolAreQueued) {
  RawPeer peer;
  PacketCipher otherKey("another key, 16+ bytes long");
  proto::RecordWriter wrongMagic(16);
  wrongMagic.putI32(0, 1234).putI32(4, 1);
  auto valid = cipher.encrypt(record(1));
  auto truncated = valid;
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
  EXPECT_FALSE(server.waitForMessage(200));
}

TEST_F(MessageChannelTest, TakesOneAtATimeInOrderAndClearDropsTheRest) {
  for (int c = 1; c <= 5; ++c) client.send(kLoopback, server.boundPort(), record(c, 8 + 100 * c));
  for (int i = 0; i < 100 && server.queued() < 5; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.queued(), 5u);
  EXPECT_EQ(server.takeOne()->command(), 1);
  EXPECT_EQ(server.takeOne()->command(), 2);
  server.clear();
  EXPECT_EQ(server.queued(), 0u);
  EXPECT_FALSE(server.takeOne());
}

TEST_F(MessageChannelTest, SeveralChannelsReceivingAtOnceShareTheCipher) {
  MessageChannel third{cipher, clock};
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
      const int c = m->command();
      ASSERT_GE(c, 0);
      ASSERT_LT(c, kEach);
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
