// The SOCKS5 UDP relay against a real Dante server on loopback, with and without
// user/password authentication.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "net/pack_udp.h"

extern char** environ;

namespace net {
namespace {

using namespace net::testing;
namespace fs = std::filesystem;

constexpr const char* kPassword = "Relay-pass-7";

// Runs a program with an argument array (no shell), optionally feeding `input` on stdin.
int runProgram(const std::vector<std::string>& args, const std::string& input = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  if (rc != 0) {
    ::close(pipeFds[1]);
    return -1;
  }
  if (!input.empty()) [[maybe_unused]]
    auto n = ::write(pipeFds[1], input.data(), input.size());
  ::close(pipeFds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint16_t freeTcpPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = kLoopback;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t sz = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &sz);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool accepting(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = kLoopback;
  a.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

class Socks5Relay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("rc_socks5_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    if (::geteuid() == 0) {
      // Dante checks user names and passwords against the system's accounts: a throwaway
      // account serves the test and goes again afterwards.
      // Named after the process: test cases may run side by side.
      user_ = "rcsocks" + std::to_string(::getpid());
      userMade_ = runProgram({"useradd", "-M", "-s", "/usr/sbin/nologin", user_}) == 0 &&
                  runProgram({"chpasswd"}, user_ + ":" + kPassword + "\n") == 0;
    }
    port_ = freeTcpPort();
    const fs::path conf = dir_ / "danted.conf";
    std::ofstream(conf) << "logoutput: " << (dir_ / "danted.log").string() << "\n"
                        << "internal: 127.0.0.1 port = " << port_ << "\n"
                        << "external: 127.0.0.1\n"
                        << "socksmethod: username none\n"
                        << "clientmethod: none\n"
                        << "user.privileged: root\n"
                        << "user.unprivileged: nobody\n"
                        << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                        << "socks pass { from: 0.0.0.0/0 to: 0.0.0.0/0 "
                           "command: udpassociate udpreply }\n";
    const std::string confPath = conf.string(), pidPath = (dir_ / "danted.pid").string();
    std::vector<std::string> args{"/usr/sbin/danted", "-f", confPath, "-p", pidPath, "-N", "1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 100 && pid_ > 0 && !accepting(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  static void TearDownTestSuite() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (userMade_) runProgram({"userdel", user_});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void SetUp() override {
    ASSERT_GT(pid_, 0) << "could not start /usr/sbin/danted (package dante-server)";
    ASSERT_TRUE(accepting(port_)) << "danted does not listen; see " << (dir_ / "danted.log");
    b.setOnDataOnRecvThread(
        [this](auto ip, auto port, auto d, auto n) { gotB.add(ip, port, d, n); });
    a.setOnDataOnRecvThread(
        [this](auto ip, auto port, auto d, auto n) { gotA.add(ip, port, d, n); });
    b.setActive(true);
  }

  ProxyInfo proxy(std::string user = {}, std::string password = {}) const {
    return ProxyInfo{true, "127.0.0.1", port_, std::move(user), std::move(password)};
  }

  // A talks through the relay to B, which answers whoever it sees; the answer must come
  // back through the relay naming B as its sender.
  void roundTrip() {
    const auto m = pattern(1700);
    a.sendData(kLoopback, b.boundPort(), m.data(), m.size(), true);
    auto got = gotB.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, m);
    EXPECT_NE(got[0].port, a.boundPort());  // it came from the relay, not from A
    const auto answer = pattern(900, 9);
    b.sendData(got[0].ip, got[0].port, answer.data(), answer.size(), true);
    auto back = gotA.waitFor(1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].data, answer);
    EXPECT_EQ(back[0].ip, kLoopback);
    EXPECT_EQ(back[0].port, b.boundPort());
    for (int i = 0; i < 200 && (a.engine().pendingCount() || b.engine().pendingCount()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(a.engine().pendingCount(), 0);  // acknowledgements made it back through
    EXPECT_EQ(b.engine().pendingCount(), 0);
  }

  static inline fs::path dir_;
  static inline pid_t pid_ = -1;
  static inline std::uint16_t port_ = 0;
  static inline bool userMade_ = false;
  static inline std::string user_;

  base::FakeClock clock;
  PackUdp a{clock}, b{clock};
  Collector gotA, gotB;
};

TEST_F(Socks5Relay, WithoutAuthentication) {
  a.setProxy(proxy());
  a.setActive(true);
  roundTrip();
}

TEST_F(Socks5Relay, BlankUserNameOffersNoAuthentication) {
  a.setProxy(proxy("   ", "ignored"));
  a.setActive(true);
  roundTrip();
}

TEST_F(Socks5Relay, WithUserNameAndPassword) {
  if (!userMade_) GTEST_SKIP() << "user/password needs a system account; only root makes one";
  a.setProxy(proxy(user_, kPassword));
  a.setActive(true);
  roundTrip();
}

TEST_F(Socks5Relay, WrongPasswordIsRefused) {
  if (!userMade_) GTEST_SKIP() << "user/password needs a system account; only root makes one";
  a.setProxy(proxy(user_, "wrong"));
  try {
    a.setActive(true);
    ADD_FAILURE() << "activation succeeded with a wrong password";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("代理服务器身份验证失败!错误码是", 0), 0u) << e.what();
  }
  EXPECT_FALSE(a.active());
}

TEST_F(Socks5Relay, NoProxyListeningIsReported) {
  auto p = proxy();
  p.proxyPort = freeTcpPort();
  a.setProxy(p);
  try {
    a.setActive(true);
    ADD_FAILURE() << "activation succeeded without a proxy";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("无法连接到代理服务器，错误码是", 0), 0u) << e.what();
  }
  EXPECT_FALSE(a.active());
  // The endpoint is usable again once the proxy is turned off.
  a.setProxy({});
  a.setActive(true);
  const auto m = pattern(10);
  a.sendData(kLoopback, b.boundPort(), m.data(), m.size(), true);
  EXPECT_EQ(gotB.waitFor(1).size(), 1u);
}

}  // namespace
}  // namespace net
