/*
 * Runs real processes to test HelperSlot and GiftShowLauncher. The echo helper writes the
 * arguments it received to <pid>.args under RC_ARGV_ECHO_DIR, which SetUp points at a fresh
 * directory, so a test can read back exactly what a started process got. A slot acts on start()
 * requests in the background. Tests therefore poll handled(), the count of requests acted on, and
 * runningPid(), which reads 0 after a failed start or once the helper has exited.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "gifts/gift_show_launcher.h"

namespace gifts {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for a state, with a generous bound so that a broken build fails instead of hanging.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound = 20s) {
  // Polls every 5 ms and gives up with false once the bound has passed.
  auto until = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Signal 0 only tests that the id exists. The pid must be positive, since 0 or a negative id would
// address process groups. A zombie still passes, so false here means the process was also reaped.
bool alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

class HelperSlotTest : public testing::Test {
 protected:
  // Removes leftovers from an earlier run with the same pid, and overwrites the variable so every
  // child started here inherits this directory.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("helper_slot_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("RC_ARGV_ECHO_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Waits for the file, which the helper renames into place whole, then splits it at the NUL bytes
  // back into arguments.
  std::vector<std::string> argsOf(pid_t pid) {
    fs::path file = dir_ / (std::to_string(pid) + ".args");
    EXPECT_TRUE(waitFor([&] { return fs::exists(file); })) << file;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
  }

  HelperSlot::Log collect() {
    // Appends under logMutex_, the same lock log() takes to read, so a read never sees half an
    // append.
    return [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_ += line + "\n";
    };
  }
  std::string log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }

  fs::path dir_;
  std::mutex logMutex_;
  std::string log_;
};

const std::string kEcho = RC_ARGV_ECHO;

TEST_F(HelperSlotTest, AHostileNicknameArrivesUnchanged) {
  GiftShowLauncher launcher({kEcho, kEcho}, collect());
  // Quoting, command substitution and leading or trailing spaces must all reach the card player
  // untouched. The last two texts arrive joined as one argument.
  GiftShowFacts facts{"a \"quoted\" $(touch pwned); rm -rf ~ `id`", "  两 个 空格 ", 1, 520, "x'y", "\\z"};
  facts.inCatalogue = true;
  facts.giftPicturePath = "/pics/with space/rose.png";
  launcher.onGiftShown(facts, true);
  ASSERT_TRUE(waitFor([&] { return launcher.cardSlot().handled() == 1; }));
  pid_t pid = launcher.cardSlot().runningPid();
  ASSERT_TRUE(alive(pid)) << log();
  EXPECT_EQ(argsOf(pid), (std::vector<std::string>{facts.senderName, facts.receiverName, facts.giftPicturePath,
                                                    "520", "x'y\\z"}));
  // Had a shell run the name, the touch would have created this file.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(HelperSlotTest, ASecondStartEndsTheFirstBeforeStarting) {
  HelperSlot slot("effect player", collect());
  slot.start({kEcho, {"first"}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 1; }));
  pid_t first = slot.runningPid();
  ASSERT_TRUE(alive(first));
  EXPECT_EQ(argsOf(first), std::vector<std::string>{"first"});
  slot.start({kEcho, {"second"}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 2; }));
  pid_t second = slot.runningPid();
  // The first was reaped by the slot before the second began: its id is gone.
  EXPECT_FALSE(alive(first));
  EXPECT_NE(second, first);
  EXPECT_TRUE(alive(second));
  EXPECT_EQ(argsOf(second), std::vector<std::string>{"second"});
}

TEST_F(HelperSlotTest, AHelperThatIgnoresSigtermIsKilled) {
  HelperSlot slot("GiftPlayer", collect());
  // The shell ignores SIGTERM and only then writes ready, so the next start meets a helper that
  // really ignores SIGTERM and must be ended some other way.
  slot.start({"/bin/sh", {"-c", "trap '' TERM; echo > \"$RC_ARGV_ECHO_DIR/ready\"; while :; do sleep 1; done"}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 1 && fs::exists(dir_ / "ready"); }));
  pid_t stubborn = slot.runningPid();
  slot.start({kEcho, {"next"}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 2; }));
  EXPECT_FALSE(alive(stubborn));
  EXPECT_TRUE(alive(slot.runningPid()));
}

TEST_F(HelperSlotTest, AHelperThatCannotStartIsLoggedAndTheSlotStaysEmpty) {
  HelperSlot slot("GiftPlayer", collect());
  slot.start({(dir_ / "no-such-player").string(), {}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 1; }));
  // A failed start leaves no pid, and the log names the slot and gives the system's error text.
  EXPECT_EQ(slot.runningPid(), 0);
  EXPECT_NE(log().find("GiftPlayer: cannot start"), std::string::npos) << log();
  EXPECT_NE(log().find("No such file"), std::string::npos) << log();
  // The slot still works afterwards.
  slot.start({kEcho, {"after"}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 2; }));
  EXPECT_TRUE(alive(slot.runningPid()));
}

TEST_F(HelperSlotTest, AHelperThatEndsByItselfIsReaped) {
  HelperSlot slot("effect player", collect());
  slot.start({"/bin/true", {}});
  ASSERT_TRUE(waitFor([&] { return slot.handled() == 1; }));
  // /bin/true exits at once; the slot notices and clears runningPid without another start.
  EXPECT_TRUE(waitFor([&] { return slot.runningPid() == 0; }));
}

TEST_F(HelperSlotTest, DestroyingTheSlotEndsItsHelper) {
  pid_t pid = 0;
  {
    HelperSlot slot("effect player", collect());
    slot.start({kEcho, {}});
    ASSERT_TRUE(waitFor([&] { return slot.handled() == 1; }));
    pid = slot.runningPid();
    ASSERT_TRUE(alive(pid));
  }
  // This is checked after the slot's scope has ended.
  EXPECT_FALSE(alive(pid));
}

// The client stand-in quits normally or is killed outright; either way its helpers must go.
// This test process adopts the orphans (child subreaper), so it can tell a dead helper from one
// that lives on.
class ClientEndTest : public HelperSlotTest, public testing::WithParamInterface<const char*> {};

TEST_P(ClientEndTest, NoHelperOutlivesTheClient) {
  // As subreaper, this process becomes the parent of the helpers once the host exits, so waitpid
  // can collect a dead one.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::string command = std::string(RC_LAUNCHER_HOST) + " " + kEcho + " " + GetParam();
  FILE* host = popen(command.c_str(), "r");
  ASSERT_NE(host, nullptr);
  int effect = 0, card = 0;
  // The host prints the effect pid and then the card pid.
  ASSERT_EQ(std::fscanf(host, "%d %d", &effect, &card), 2);
  pclose(host);
  ASSERT_GT(effect, 0);
  ASSERT_GT(card, 0);
  for (pid_t pid : {effect, card}) {
    // Orphans come to this process; a dead one is collected here, a live one never is.
    EXPECT_TRUE(waitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid || !alive(pid); }, 10s))
        << "helper " << pid << " outlived the client (" << GetParam() << ")";
  }
}

// In "crash" mode SIGKILL arrives inside the launcher's scope, so its destructor never runs and
// the helpers must still end.
INSTANTIATE_TEST_SUITE_P(Ends, ClientEndTest, testing::Values("quit", "crash"));

}  // namespace
}  // namespace gifts
