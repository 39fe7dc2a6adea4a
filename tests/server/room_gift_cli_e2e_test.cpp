// roomcli's gifts and horns end to end: RoomServer and roomcli clients as real processes on
// loopback. Every wait is for a line a client prints, never for a stretch of time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "roomcli_e2e_fixture.h"

namespace server_test {
namespace {

class RoomGiftCliE2E : public RoomcliE2E {
 protected:
  void SetUp() override { startServer("roomgift-e2e-"); }
};

TEST_F(RoomGiftCliE2E, AGiftAndAHornFromTheCommandLine) {
  RoomcliProcess& bob = start({"session", "1001", "10008", "pw"}, "bob");
  ASSERT_TRUE(bob.waitFor("room joined")) << bob.output();
  RoomcliProcess& carol = start({"session", "1002", "10009", "pw"}, "carol");
  ASSERT_TRUE(carol.waitFor("room joined")) << carol.output();

  RoomcliProcess& alice = start({"--seconds", "1", "gift", "1001", "10007", "pw", "10008", "4", "2"}, "alice-gift");
  EXPECT_TRUE(alice.waitFor("gift answer result=0 to=10008 sent=2")) << alice.output();
  EXPECT_TRUE(alice.waitFor("own coins=99980 points=0")) << alice.output();
  EXPECT_TRUE(bob.waitFor("gift from=10007 to=10008 gift=4 count=2 luxury=0 own coins=100000 points=20")) << bob.output();

  RoomcliProcess& horn = start({"--seconds", "1", "horn", "1001", "10007", "pw", "今晚八点有节目"}, "alice-horn");
  EXPECT_TRUE(horn.waitFor("horn answer result=0 coins=99880")) << horn.output();
  EXPECT_TRUE(carol.waitFor("horn from=10007 room=1001 big=0: <p></p>今晚八点有节目")) << carol.output();

  // Typed in a session: a gift the balance cannot pay is refused with its reason.
  bob.send("gift 10007 26 20");
  EXPECT_TRUE(bob.waitFor("gift answer result=6 to=10007 sent=10")) << bob.output();
}

TEST_F(RoomGiftCliE2E, ABotSendsTheGiftsAndHornsOfItsScript) {
  RoomcliProcess& bob = start({"session", "1001", "10008", "pw"}, "bob");
  ASSERT_TRUE(bob.waitFor("room joined")) << bob.output();
  const auto script = dir_ / "bot.txt";
  std::ofstream(script) << "大家好\n!gift * 1 3\n!horn 机器人的喇叭\n";
  RoomcliProcess& bot = start({"--interval", "1", "--script", script.string(), "bot", "1001", "10007", "pw"}, "bot");
  EXPECT_TRUE(bob.waitFor("gift from=10007 to=10008 gift=1 count=3")) << bob.output() << bot.output();
  EXPECT_TRUE(bob.waitFor("horn from=10007 room=1001 big=0: <p></p>机器人的喇叭")) << bob.output() << bot.output();
}

}  // namespace
}  // namespace server_test
