// The operator's control socket: the command lines, one answer per connection, the file's
// mode, and who may not use it.

#include "server/control_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "server/hall/web_game_list.h"

namespace server {
namespace {

// Each case feeds one line to parseControlCommand, and kind None marks a line that must be
// refused. Fields a case leaves out keep the struct defaults, so count stays 0 except on web-games
// lines. From the cases: a bare "web-games" gives count 10, and 1 through 100 are accepted while 0
// and 101 are refused. "room-changed 99999999999" is refused because it exceeds the uint32 range.
// A tab inside a restart reason rejects the whole line.
TEST(ControlCommandLine, ParsesTheCommandsAndRefusesTheRest) {
  using K = ControlCommand::Kind;
  struct Case {
    std::string line;
    K kind;
    std::string reason;
    std::uint32_t roomId;
    std::uint32_t count = 0;
  };
  const Case cases[] = {
      {"restart-notice", K::RestartNotice, "", 0},
      {"restart-notice 系统升级 今晚", K::RestartNotice, "系统升级 今晚", 0},
      {"room-changed 1001", K::RoomChanged, "", 1001},
      {"room-changed", K::None, "", 0},
      {"room-changed 0", K::None, "", 0},
      {"room-changed 10x", K::None, "", 0},
      {"room-changed -5", K::None, "", 0},
      {"room-changed 99999999999", K::None, "", 0},
      {"restart-notice a\tb", K::None, "", 0},
      {"web-games", K::WebGames, "", 0, 10},
      {"web-games 3", K::WebGames, "", 0, 3},
      {"web-games 100", K::WebGames, "", 0, 100},
      {"web-games 101", K::None, "", 0},
      {"web-games 0", K::None, "", 0},
      {"web-games many", K::None, "", 0},
      {"shutdown", K::None, "", 0},
      {"", K::None, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    auto command = parseControlCommand(c.line, error);
    // A parsed command must leave error empty and a refusal must fill it, so the two expectations
    // are checked together for every case.
    EXPECT_EQ(command.has_value(), c.kind != K::None);
    EXPECT_EQ(error.empty(), c.kind != K::None);
    if (!command) continue;
    EXPECT_EQ(command->kind, c.kind);
    EXPECT_EQ(command->reason, c.reason);
    EXPECT_EQ(command->roomId, c.roomId);
    EXPECT_EQ(command->count, c.count);
  }
}

// A player's nickname or game name cannot add a line or a field to the operator's list.
TEST(WebGameList, OneLinePerResultWhateverThePlayersWrote) {
  // The first report's nick and game name carry a newline and tabs. The expected text shows both
  // turned into spaces, so each report stays on one tab-separated line.
  const std::vector<WebGameReport> reports = {
      {7, 10002, "坏\n0\tforged", "猜\t数字", 1, -2, "2026-12-17 22:50:01"},
      {6, 10001, "演示1", "翻牌配对", 18, 6, "2026-12-17 22:49:00"},
  };
  // The header counts the reports. Each line then reorders the struct's fields: the id, the
  // trailing time string, the user id, the nick, the game name, then the two numbers as given.
  EXPECT_EQ(webGameList(reports),
            "ok: 2 game results\n"
            "7\t2026-12-17 22:50:01\t10002\t坏 0 forged\t猜 数字\t1\t-2\n"
            "6\t2026-12-17 22:49:00\t10001\t演示1\t翻牌配对\t18\t6");
  // An empty list still yields the header line, with no trailing newline.
  EXPECT_EQ(webGameList({}), "ok: 0 game results");
}

class ControlSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named by process id so that concurrent runs get separate paths. remove_all
    // first clears anything a crashed earlier run left there.
    dir_ = std::filesystem::temp_directory_path() / ("rc_ctl_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "roomserver.control";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The handler counts how often it is reached and answers with the numeric kind and roomId. For
  // example, "room-changed 1001" comes back as "ok: 2 1001", which shows the command and its
  // argument reached it.
  ControlSocket::Handler echo() {
    return [this](const ControlCommand& c) {
      ++calls_;
      return "ok: " + std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.roomId);
    };
  }

  std::filesystem::path dir_, path_;
  ServerLog log_{LogLevel::Error, nullptr};
  int calls_ = 0;
};

// The socket must be created at construction with mode 0600. Lines the parser refuses are answered
// with an error text and never reach the handler.
TEST_F(ControlSocketTest, OneCommandOneAnswerAndAFileOnlyItsOwnerMayUse) {
  ControlSocket control(path_, echo(), log_);
  struct stat st {};
  ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(sendControlCommand(path_, "room-changed 1001"), "ok: 2 1001");
  EXPECT_EQ(sendControlCommand(path_, "restart-notice"), "ok: 1 0");
  // Only the answer's prefix is checked; rfind at position 0 is a starts-with test.
  EXPECT_EQ(sendControlCommand(path_, "format-disk").rfind("error: unknown command", 0), 0u);
  // A 2000-byte line must be refused with some error rather than parsed.
  EXPECT_EQ(sendControlCommand(path_, std::string(2000, 'x')).rfind("error:", 0), 0u);
  // Only the two accepted commands reached the handler; the unknown and oversized lines did not.
  EXPECT_EQ(calls_, 2);
}

TEST_F(ControlSocketTest, AnAnswerOfSeveralLinesArrivesWhole) {
  ControlSocket control(
      path_, [](const ControlCommand&) { return std::string("ok: 2 game results\n2\tb\n1\ta"); },
      log_);
  // The whole three-line text must reach the client with its newlines intact, not just the first
  // line.
  EXPECT_EQ(sendControlCommand(path_, "web-games 2"), "ok: 2 game results\n2\tb\n1\ta");
}

TEST_F(ControlSocketTest, SecondServerOnTheSamePathIsRefusedAndALeftoverIsReplaced) {
  {
    ControlSocket first(path_, echo(), log_);
    // The second constructor must throw on a path where a server is live, and the first must keep
    // answering afterwards.
    EXPECT_THROW(ControlSocket second(path_, echo(), log_), std::runtime_error);
    EXPECT_EQ(sendControlCommand(path_, "restart-notice"), "ok: 1 0");  // the first still answers
  }
  // Destroying the ControlSocket deletes its file.
  EXPECT_FALSE(std::filesystem::exists(path_));  // removed when it stopped
  // A socket file left by a server that died: nobody answers on it, so it is taken over.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path_.c_str());
  // Binding creates the socket file. Closing without listening leaves a file that no process
  // accepts on.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::close(fd);
  // The constructor must see that nothing answers on that file and take the path over instead of
  // throwing.
  ControlSocket again(path_, echo(), log_);
  EXPECT_EQ(sendControlCommand(path_, "restart-notice"), "ok: 1 0");
}

TEST_F(ControlSocketTest, PathsThatAreNotSocketsOrTooLongAreRefused) {
  // A regular file sits at the socket path.
  std::ofstream(path_) << "operator notes";
  // Construction must throw and leave the regular file untouched.
  EXPECT_THROW(ControlSocket c(path_, echo(), log_), std::runtime_error);
  EXPECT_TRUE(std::filesystem::exists(path_));  // never deleted
  // A 120-character name under the directory is longer than sockaddr_un's sun_path can hold, so
  // construction must throw.
  EXPECT_THROW(ControlSocket c(dir_ / std::string(120, 'a'), echo(), log_), std::runtime_error);
  // The client side throws when no socket exists at the path.
  EXPECT_THROW(sendControlCommand(dir_ / "nobody.control", "restart-notice"), std::runtime_error);
}

// Another user of the machine can neither open the socket nor get a command through.
TEST_F(ControlSocketTest, AnotherUserIsKeptOut) {
  // Changing to another user id needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ControlSocket control(path_, echo(), log_);
  ::chmod(dir_.c_str(), 0755);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 3 marks a failed user switch, distinct from 0 (refused) and 1 (connected).
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path_.c_str());
    ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 0 means connect failed for the other user.
  EXPECT_EQ(WEXITSTATUS(status), 0);  // refused
  // No command reached the handler.
  EXPECT_EQ(calls_, 0);
  // Even with the file opened up by mistake, the peer's user is checked.
  ::chmod(path_.c_str(), 0666);
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path_.c_str());
    // With the socket at 0666 the connect is expected to succeed, so exit 4 flags a refusal that
    // came from the file mode and not from the server's peer check.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(4);
    const char line[] = "restart-notice\n";
    // The server may have closed already: a failed send is a refusal too.
    if (::send(fd, line, sizeof line - 1, MSG_NOSIGNAL) < 0) ::_exit(0);
    char answer[64];
    ::_exit(::recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0);  // closed without an answer
  }
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The handler never ran, so the server refused the peer before parsing its line.
  EXPECT_EQ(calls_, 0);
}

}  // namespace
}  // namespace server
