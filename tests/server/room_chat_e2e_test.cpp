// Chat and administration end to end: RoomServer and roomcli clients as real processes on
// loopback. Every wait is for a line a client prints, never for a stretch of time.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "roomcli_e2e_fixture.h"

namespace server_test {
namespace {

class RoomChatE2E : public RoomcliE2E {
 protected:
  void SetUp() override { startServer("roomchat-e2e-"); }
  // A client of room 1001 as `userId`, taking commands on its input.
  RoomcliProcess& session(int userId) {
    return start({"session", "1001", std::to_string(userId), "pw"}, "client-" + std::to_string(userId));
  }
  // One roomcli command run by `userId` in room 1001 with `words` after it; it stays a second.
  RoomcliProcess& oneShot(const std::string& command, int userId, const std::vector<std::string>& words) {
    std::vector<std::string> args{"--seconds", "1", command, "1001", std::to_string(userId), "pw"};
    args.insert(args.end(), words.begin(), words.end());
    return start(args, command + "-" + std::to_string(userId) + "-" + std::to_string(clients_.size()));
  }
  RoomcliProcess& bot(int userId, const std::filesystem::path& script) {
    return start({"--interval", "1", "--script", script.string(), "bot", "1001", std::to_string(userId), "pw"},
                 "bot-" + std::to_string(userId));
  }
};

TEST_F(RoomChatE2E, LinesWhispersAndBansBetweenThreeClients) {
  // A manager (no chat interval, may ban) and two registered users.
  RoomcliProcess& manager = session(10003);
  ASSERT_TRUE(manager.waitFor("room joined")) << manager.output();
  RoomcliProcess& bob = session(10005);
  ASSERT_TRUE(bob.waitFor("room joined")) << bob.output();
  RoomcliProcess& carol = session(10006);
  ASSERT_TRUE(carol.waitFor("room joined")) << carol.output();

  // The join listed the others with their roles.
  carol.send("users");
  ASSERT_TRUE(carol.waitFor("users: 3")) << carol.output();
  EXPECT_TRUE(carol.contains("user 10003 演示3 level=15 role=13 管理员")) << carol.output();
  EXPECT_TRUE(carol.contains("user 10005 演示5 level=15 role=0")) << carol.output();
  ASSERT_TRUE(manager.waitFor("user entered: 演示6(10006)"));
  ASSERT_TRUE(bob.waitFor("user entered: 演示6(10006)"));

  manager.send("say 大家好");
  EXPECT_TRUE(bob.waitFor("chat from=10003 to=0 whisper=0 auto=0: 大家好")) << bob.output();
  EXPECT_TRUE(carol.waitFor("chat from=10003 to=0 whisper=0 auto=0: 大家好")) << carol.output();

  // Bob waits out the room's chat interval himself, then talks to carol in the open.
  bob.send("say-to 10006 你好卡罗尔");
  EXPECT_TRUE(carol.waitFor("chat from=10005 to=10006 whisper=0 auto=0: 你好卡罗尔")) << carol.output();
  EXPECT_TRUE(manager.waitFor("chat from=10005 to=10006 whisper=0 auto=0: 你好卡罗尔")) << manager.output();

  carol.send("whisper 10005 只告诉你");
  EXPECT_TRUE(bob.waitFor("whisper from=10006 to=10005 auto=0: 只告诉你")) << bob.output();

  // Once the ban reaches everybody, the whisper (sent before it) would have reached the
  // manager too, had the server sent it to him.
  // The ban goes through the administration desk: each client words it for its own user.
  manager.send("ban 10006");
  ASSERT_TRUE(manager.waitFor("private line: 禁言操作成功！")) << manager.output();
  EXPECT_TRUE(manager.waitFor("private line: 演示6(10006) 被 你 禁言5分钟!")) << manager.output();
  EXPECT_TRUE(bob.waitFor("public line: 演示6(10006) 被 演示3(10003) 禁言5分钟!")) << bob.output();
  EXPECT_TRUE(carol.waitFor("private line: 你被 演示3(10003) 禁言5分钟")) << carol.output();
  carol.send("say 我还能说话吗");
  EXPECT_TRUE(carol.waitFor("chat refused reason=3")) << carol.output();
  EXPECT_TRUE(carol.waitFor("sent line to=0: 我还能说话吗"));

  // The refused line reached nobody; nobody heard himself; the whisper reached bob alone.
  bob.send("say 最后一句");
  EXPECT_TRUE(manager.waitFor("chat from=10005 to=0 whisper=0 auto=0: 最后一句")) << manager.output();
  EXPECT_TRUE(carol.waitFor("chat from=10005 to=0 whisper=0 auto=0: 最后一句")) << carol.output();
  EXPECT_FALSE(manager.contains("我还能说话吗"));
  EXPECT_FALSE(bob.contains("我还能说话吗"));
  EXPECT_FALSE(manager.contains("chat from=10003"));
  EXPECT_FALSE(bob.contains("chat from=10005"));
  EXPECT_FALSE(carol.contains("chat from=10006"));
  EXPECT_FALSE(manager.contains("只告诉你"));
  EXPECT_FALSE(carol.contains("whisper from="));
}

TEST_F(RoomChatE2E, ABotTalksAnswersWhispersAndLeavesOnSigterm) {
  const auto script = dir_ / "bot.txt";
  std::ofstream(script) << "# a test bot\n欢迎来到一号房间！\n\n> 我是机器人，稍后回复你。\n";
  RoomcliProcess& listener = session(10003);
  ASSERT_TRUE(listener.waitFor("room joined"));
  RoomcliProcess& robot = bot(10007, script);
  EXPECT_TRUE(listener.waitFor("user entered: 演示7(10007)")) << listener.output();
  EXPECT_TRUE(listener.waitFor("chat from=10007 to=0 whisper=0 auto=0: 欢迎来到一号房间！")) << listener.output();
  listener.send("whisper 10007 你是谁？");
  EXPECT_TRUE(listener.waitFor("whisper from=10007 to=10003 auto=1: 我是机器人，稍后回复你。"))
      << listener.output() << robot.output();
  robot.signal(SIGTERM);
  EXPECT_EQ(robot.wait(), 0) << robot.output();
  // Seen at once, not after the server's time-out: the bot sent its leave.
  EXPECT_TRUE(listener.waitFor("user left: 演示7(10007)")) << listener.output();
  EXPECT_TRUE(robot.contains("bot stopping"));
}

TEST_F(RoomChatE2E, APutOutFromTheCommandLineIsCheckedWordedAndCarriedOut) {
  RoomcliProcess& alice = session(10005);
  ASSERT_TRUE(alice.waitFor("room joined")) << alice.output();
  RoomcliProcess& bob = session(10006);
  ASSERT_TRUE(bob.waitFor("room joined")) << bob.output();

  // A registered user has no put-out right: the client refuses before anything leaves.
  RoomcliProcess& plain = oneShot("kick", 10007, {"10005", "1"});
  EXPECT_EQ(plain.wait(), 1) << plain.output();
  EXPECT_TRUE(plain.contains("private line: 您没有踢人的权限！")) << plain.output();
  EXPECT_TRUE(plain.contains("not sent: kick refused")) << plain.output();

  // The manager bars alice's id: she is put out, the others read why, and she cannot come back.
  RoomcliProcess& manager = oneShot("kick", 10003, {"10005", "2"});
  EXPECT_TRUE(manager.waitFor("private line: 演示5(10005) 被 你 请出房间并禁止登陆")) << manager.output();
  EXPECT_EQ(manager.wait(), 0) << manager.output();
  EXPECT_TRUE(bob.waitFor("public line: 演示5(10005) 被 演示3(10003) 请出房间并禁止登陆")) << bob.output();
  EXPECT_TRUE(alice.waitFor("room 1001 ended")) << alice.output();
  EXPECT_TRUE(bob.waitFor("user left: 演示5(10005)")) << bob.output();
  RoomcliProcess& again = oneShot("enter", 10005, {});
  EXPECT_EQ(again.wait(), 1) << again.output();
  EXPECT_TRUE(again.contains("您已被列入本房间的黑名单，不能进入！")) << again.output();
  EXPECT_FALSE(again.contains("room joined")) << again.output();
}

// A peer's text reaches the operator's terminal as one line with its controls escaped: an
// embedded newline cannot forge another member's line, an escape sequence cannot drive the
// terminal.
TEST_F(RoomChatE2E, APeersControlsArePrintedAsEscapesOnOneLine) {
  RoomcliProcess& listener = session(10003);
  ASSERT_TRUE(listener.waitFor("room joined")) << listener.output();
  RoomcliProcess& owner =
      oneShot("say", 10001, {"hi\nchat from=10006 to=0 whisper=0 auto=0: forged\x1b[2J\x1b]0;owned\x07"});
  EXPECT_TRUE(listener.waitFor("chat from=10001 to=0 whisper=0 auto=0: hi\\nchat from=10006 to=0 whisper=0 "
                               "auto=0: forged\\x1b[2J\\x1b]0;owned\\x07\n"))
      << listener.output();
  EXPECT_EQ(owner.wait(), 0) << owner.output();
  const std::string out = listener.output();
  EXPECT_EQ(out.find("\nchat from=10006"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_EQ(out.find('\x07'), std::string::npos) << out;
}

}  // namespace
}  // namespace server_test
