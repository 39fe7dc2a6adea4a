/*
 * These tests exercise a watcher that times room requests keyed by command and user id.
 * registerRequest stores a send time. tick reports, through the callback, each request that is at
 * least 10 s old, exactly once, and drops it. Before that, answered (given the request command) or
 * settle (given the answer command) removes the matching pair. timeoutText builds the message from
 * the command and, for most commands, the key. requestSettledBy maps each answer command to the
 * request it closes, and two answers share one request.
 */
#include "session/room/request_watcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/commands.h"

namespace session {
namespace {

class RequestWatcherTest : public ::testing::Test {
 protected:
  // The lambda captures this rather than shown. It runs only from tick, after every member has
  // been built.
  RequestWatcher watcher{[this](const std::string& text) { shown.push_back(text); }};
  base::FakeClock clock{5000};
  std::vector<std::string> shown;
};

// The deadline is inclusive: nothing at 9999 ms, one report at exactly 10000 ms. The entry is then
// removed, so later ticks stay silent and size() drops to 0.
TEST_F(RequestWatcherTest, UnansweredGiftIsReportedOnceAfterTenSeconds) {
  watcher.registerRequest(proto::cmdRoomSendGift, 42, clock.now());
  clock.advance(9999);
  watcher.tick(clock.now());
  EXPECT_TRUE(shown.empty());
  clock.advance(1);
  watcher.tick(clock.now());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "网络超时!给用户(42)送礼失败!请稍候再试!");
  clock.advance(30);
  watcher.tick(clock.now());
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(watcher.size(), 0u);
}

// Registering the same pair again returns the first handle and keeps the first send time. The
// timeout therefore comes 10 s after the first send, not the second.
TEST_F(RequestWatcherTest, RepeatedRequestKeepsItsFirstSendTime) {
  const auto first = watcher.registerRequest(proto::cmdRoomGetUserInfo, 7, clock.now());
  clock.advance(6000);
  EXPECT_EQ(watcher.registerRequest(proto::cmdRoomGetUserInfo, 7, clock.now()), first);
  EXPECT_EQ(watcher.size(), 1u);
  clock.advance(4000);  // 10 s after the first send, 4 s after the second
  watcher.tick(clock.now());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "网络超时!查看用户(7)信息失败!请稍候再试!");
}

// Entries match on command and key together. Answering kick 1 leaves kick 2 and the IP request for
// user 1 pending. An answer for a ban-chat request that was never registered removes nothing.
TEST_F(RequestWatcherTest, AnswerSettlesOnlyItsOwnPair) {
  watcher.registerRequest(proto::cmdRoomKick, 1, clock.now());
  watcher.registerRequest(proto::cmdRoomKick, 2, clock.now());
  watcher.registerRequest(proto::cmdRoomGetUserIP, 1, clock.now());
  watcher.answered(proto::cmdRoomKick, 1);
  watcher.answered(proto::cmdRoomBanChat, 2);  // never asked
  clock.advance(10000);
  watcher.tick(clock.now());
  EXPECT_EQ(shown, (std::vector<std::string>{"网络超时!查看用户(1)IP失败！请稍候再试!",
                                             "网络超时!踢用户(2)出房间时失败!请稍候再试!"}));
}

// Once reported, the entry is gone. A late settle then finds nothing, and no second report
// follows.
TEST_F(RequestWatcherTest, LateAnswerFindsNothing) {
  watcher.registerRequest(proto::cmdRoomExchange, 99, clock.now());
  clock.advance(10000);
  watcher.tick(clock.now());
  ASSERT_EQ(shown.size(), 1u);
  watcher.settle(proto::cmdRoomExchangeAck, 99);
  EXPECT_EQ(watcher.size(), 0u);
  clock.advance(20000);
  watcher.tick(clock.now());
  EXPECT_EQ(shown.size(), 1u);
}

// The start tick sits 4096 ms below the 32-bit wrap. The deadline still counts elapsed
// milliseconds across zero: 9999 ms later there is no report, and 10000 ms later there is one.
TEST_F(RequestWatcherTest, DeadlineHoldsAcrossTickWrap) {
  clock.set(0xFFFFF000u);
  watcher.registerRequest(proto::cmdRoomSendFunWord, 3, clock.now());
  clock.advance(9999);  // wraps past zero
  watcher.tick(clock.now());
  EXPECT_TRUE(shown.empty());
  clock.advance(1);
  watcher.tick(clock.now());
  EXPECT_EQ(shown, std::vector<std::string>{"网络超时!请稍候再试!"});
}

// The callback registers the same pair again while tick is reporting. tick keeps that new entry
// and times it from the current moment, so an immediate second tick reports nothing.
TEST_F(RequestWatcherTest, HandlerMayRegisterWhileReporting) {
  RequestWatcher reentrant([&](const std::string& text) {
    shown.push_back(text);
    reentrant.registerRequest(proto::cmdRoomGetUserInfo, 5, clock.now());
  });
  reentrant.registerRequest(proto::cmdRoomGetUserInfo, 5, clock.now());
  clock.advance(10000);
  reentrant.tick(clock.now());
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(reentrant.size(), 1u);  // the new request, timed from now
  reentrant.tick(clock.now());
  EXPECT_EQ(shown.size(), 1u);
}

// The key is printed as unsigned, which the 4000000000 case checks. Ban-chat and fun-word timeouts
// carry no user id in their text.
TEST(RequestWatcherTexts, EveryTimedRequest) {
  struct Case {
    std::uint32_t command;
    std::uint32_t key;
    const char* text;
  };
  const Case cases[] = {
      {proto::cmdRoomGetUserInfo, 10, "网络超时!查看用户(10)信息失败!请稍候再试!"},
      {proto::cmdRoomKick, 11, "网络超时!踢用户(11)出房间时失败!请稍候再试!"},
      {proto::cmdRoomGetUserIP, 12, "网络超时!查看用户(12)IP失败！请稍候再试!"},
      {proto::cmdRoomBanChat, 13, "网络超时!请稍候再试!"},
      {proto::cmdRoomSendGift, 14, "网络超时!给用户(14)送礼失败!请稍候再试!"},
      {proto::cmdRoomSendFunWord, 15, "网络超时!请稍候再试!"},
      {proto::cmdRoomExchange, 16, "网络超时!兑换礼品不成功!请稍候再试!"},
      {proto::cmdRoomConnectMic, 4000000000u, "网络超时!打开用户(4000000000)私麦失败!请稍候再试!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequestWatcher::timeoutText(c.command, c.key), c.text) << c.command;
  }
}

// Each answer settles only the entry with its own key. Both connect-mic answers close the same
// request. A chat command maps to no request at all.
TEST(RequestWatcherTexts, AnswersSettleTheirRequests) {
  struct Case {
    std::uint32_t answer;
    std::uint32_t request;
  };
  const Case cases[] = {
      {proto::cmdRoomUserInfo, proto::cmdRoomGetUserInfo},
      {proto::cmdRoomKickAck, proto::cmdRoomKick},
      {proto::cmdRoomUserIP, proto::cmdRoomGetUserIP},
      {proto::cmdRoomBanChatAck, proto::cmdRoomBanChat},
      {proto::cmdRoomSendGiftAck, proto::cmdRoomSendGift},
      {proto::cmdRoomSendFunWordAck, proto::cmdRoomSendFunWord},
      {proto::cmdRoomExchangeAck, proto::cmdRoomExchange},
      {proto::cmdRoomConnectMicGranted, proto::cmdRoomConnectMic},
      {proto::cmdRoomConnectMicFailed, proto::cmdRoomConnectMic},
  };
  for (const auto& c : cases) {
    std::vector<std::string> shown;
    RequestWatcher watcher([&](const std::string& text) { shown.push_back(text); });
    watcher.registerRequest(c.request, 8, 0);
    watcher.settle(c.answer, 9);  // another key: stays
    EXPECT_EQ(watcher.size(), 1u) << c.answer;
    watcher.settle(c.answer, 8);
    EXPECT_EQ(watcher.size(), 0u) << c.answer;
  }
  EXPECT_FALSE(RequestWatcher::requestSettledBy(proto::cmdRoomChat));
}

}  // namespace
}  // namespace session
