// The dispatch generated from the command table: each routed message reaches its own
// handler decoded, everything else is counted and dropped.

#include "proto/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace proto {
namespace {

// Records which handler saw what; every handler of the set must exist for this to build.
class ServerSide : public HallServerHandlers {
 public:
  // The ShortRecords choice passes to the base and decides how a cut record is handled.
  explicit ServerSide(ShortRecords shortRecords) : HallServerHandlers(shortRecords) {}
  std::vector<std::string> seen;

 private:
  // Each handler records its name and one decoded field, so a wrong route and a wrong decode both
  // show in seen.
  void onHallProbe(const HallProbe& m) override { seen.push_back("probe " + std::to_string(m.userId)); }
  void onHallLogin(const HallLogin& m) override { seen.push_back("login " + m.adapter); }
  void onRegistration(const Registration& m) override { seen.push_back("register " + m.nick); }
  void onHallKeepAlive(const HallKeepAlive& m) override {
    seen.push_back("keep-alive " + std::to_string(m.keepAliveA));
  }
  void onHallLogout(const HallLogout&) override { seen.push_back("logout"); }
  void onHallFindRoom(const HallFindRoom& m) override {
    seen.push_back("find " + std::to_string(m.roomId));
  }
  void onHallEnterRoom(const HallEnterRoom& m) override { seen.push_back("enter " + m.roomPassword); }
  void onHallWebGame(const HallWebGame& m) override { seen.push_back("game " + m.gameName); }
};

TEST(Dispatch, EachRoutedMessageReachesItsHandlerDecoded) {
  ServerSide server(ShortRecords::ReadAsZero);
  const std::vector<Bytes> messages = {
      build(HallProbe{1, 10001}),        build(HallLogin{0, 1, "", "00AA"}),
      build(HallKeepAlive{1, 2, 77, 0}), build(HallFindRoom{1, 2, 1003, 0, 0}),
      build(HallWebGame{1, "n", "egg", 0, 0}), build(Registration{0, "新人"}),
  };
  // The test expects each handler to have run by the time dispatchRecord returns, so seen follows
  // message order.
  for (const Bytes& m : messages) EXPECT_EQ(server.dispatchRecord(m), DispatchResult::Handled);
  EXPECT_EQ(server.seen, (std::vector<std::string>{"probe 10001", "login 00AA", "keep-alive 77",
                                                   "find 1003", "game egg", "register 新人"}));
  EXPECT_EQ(server.dispatchCounts().handled, messages.size());
}

TEST(Dispatch, OtherSidesCommandsAndForeignBytesAreCountedNotHandled) {
  ServerSide server(ShortRecords::ReadAsZero);
  struct Case {
    Bytes bytes;
    DispatchResult result;
  };
  Bytes wrongMagic = build(HallProbe{});
  wrongMagic[0] ^= 1;
  // HallKicked has no handler on the server side, and a room command number has no hall route, so
  // both count as unrouted. A flipped low bit in the magic, or three bytes too short for a prefix,
  // are not messages at all.
  const Case cases[] = {
      {build(HallKicked{1}), DispatchResult::Unrouted},  // the client's side
      {startMessage(cmdRoomJoin, 43), DispatchResult::Unrouted},
      {wrongMagic, DispatchResult::NotAMessage},
      {Bytes{1, 2, 3}, DispatchResult::NotAMessage},
  };
  for (const Case& c : cases) EXPECT_EQ(server.dispatchRecord(c.bytes), c.result);
  EXPECT_TRUE(server.seen.empty());
  EXPECT_EQ(server.dispatchCounts().unrouted, 2u);
  EXPECT_EQ(server.dispatchCounts().notAMessage, 2u);
}

TEST(Dispatch, ShortRecordsAreReadAsZeroOrRefusedAsTheSetChose) {
  // Cut inside the room id (+16..+19): the reader sees room 0.
  Bytes cut = build(HallFindRoom{1, 2, 1003, 4, 5});
  // 18 bytes keep +16 and +17 of the room id, yet the room still reads as 0, so a field cut in
  // half reads as zero as a whole.
  cut.resize(18);
  ServerSide lenient(ShortRecords::ReadAsZero);
  EXPECT_EQ(lenient.dispatchRecord(cut), DispatchResult::Handled);
  EXPECT_EQ(lenient.seen, std::vector<std::string>{"find 0"});
  ServerSide strict(ShortRecords::Refuse);
  // The strict set refuses the same bytes, calls no handler and counts the record as undecodable.
  EXPECT_EQ(strict.dispatchRecord(cut), DispatchResult::Undecodable);
  EXPECT_TRUE(strict.seen.empty());
  EXPECT_EQ(strict.dispatchCounts().undecodable, 1u);
}

}  // namespace
}  // namespace proto
