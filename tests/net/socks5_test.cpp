// The SOCKS5 UDP relay against a real Dante server on loopback, with and without
// user/password authentication; then against a small scripted proxy in this process for
// what Dante never does: replies split into single bytes, every address type, silence,
// and relayed datagrams that must be refused.
#include "fixtures/free_port.h"
#include "net/socks5.h"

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
    port_ = test_ports::tcp();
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

// While the relay is in use, only what comes from the relay is believed: a datagram sent
// straight to the socket, past the proxy, is dropped.
TEST_F(Socks5Relay, DatagramsPastTheRelayAreDropped) {
  a.setProxy(proxy());
  a.setActive(true);
  RawPeer stranger;
  stranger.sendTo(a.boundPort(), {'s', 'n', 'e', 'a', 'k'});
  roundTrip();
  for (const auto& d : gotA.snapshot()) EXPECT_NE(d.port, stranger.port());
  EXPECT_EQ(gotA.snapshot().size(), 1u);
}

TEST_F(Socks5Relay, NoProxyListeningIsReported) {
  auto p = proxy();
  p.proxyPort = test_ports::tcp();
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

// A proxy that answers by a script, one byte per write with pauses between, so that every
// reply arrives in as many reads as it has bytes.
class ScriptedProxy {
 public:
  // `associateReply`: the whole answer to the UDP association request; empty = silence
  // after the greeting.
  explicit ScriptedProxy(std::vector<std::uint8_t> associateReply, bool answerGreeting = true)
      : associateReply_(std::move(associateReply)), answerGreeting_(answerGreeting) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = kLoopback;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 4) != 0)
      throw std::runtime_error("scripted proxy socket");
    socklen_t sz = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &sz);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedProxy() {
    ::shutdown(listenFd_, SHUT_RDWR);
    if (clientFd_ >= 0) ::shutdown(clientFd_, SHUT_RDWR);
    thread_.join();
    if (clientFd_ >= 0) ::close(clientFd_);
    ::close(listenFd_);
  }
  std::uint16_t port() const { return port_; }
  std::vector<std::uint8_t> associateRequest() const { return request_; }

 private:
  bool readN(std::size_t n, std::vector<std::uint8_t>& out) {
    out.resize(n);
    for (std::size_t got = 0; got < n;) {
      ssize_t r = ::recv(clientFd_, out.data() + got, n - got, 0);
      if (r <= 0) return false;
      got += std::size_t(r);
    }
    return true;
  }
  void dribble(const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) {
      ::send(clientFd_, &b, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void serve() {
    clientFd_ = ::accept(listenFd_, nullptr, nullptr);
    if (clientFd_ < 0) return;
    std::vector<std::uint8_t> in;
    if (!readN(3, in) || !answerGreeting_) return waitForClose();
    dribble({5, 0});
    if (!readN(10, request_)) return;
    if (associateReply_.empty()) return waitForClose();
    dribble(associateReply_);
    waitForClose();
  }
  // The association lasts as long as its control connection.
  void waitForClose() {
    std::uint8_t b;
    while (::recv(clientFd_, &b, 1, 0) > 0) {
    }
  }

  std::vector<std::uint8_t> associateReply_;
  bool answerGreeting_;
  std::vector<std::uint8_t> request_;
  int listenFd_ = -1;
  int clientFd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

std::vector<std::uint8_t> relayReply(std::uint8_t type, std::vector<std::uint8_t> address,
                                     std::uint16_t port) {
  std::vector<std::uint8_t> r{5, 0, 0, type};
  if (type == 3) r.push_back(std::uint8_t(address.size()));
  r.insert(r.end(), address.begin(), address.end());
  r.push_back(std::uint8_t(port >> 8));
  r.push_back(std::uint8_t(port));
  return r;
}

std::vector<std::uint8_t> mappedLoopback() {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
}

ProxyInfo scripted(const ScriptedProxy& p, int timeoutMs = 5000) {
  ProxyInfo info{true, "127.0.0.1", p.port(), "", ""};
  info.timeoutMs = timeoutMs;
  return info;
}

// Every address type a proxy may give for its relay, each reply arriving a byte at a time.
TEST(Socks5Scripted, RelayAddressOfEveryTypeFromRepliesSplitIntoBytes) {
  RawPeer relay;  // stands in for the proxy's UDP relay
  struct Case {
    const char* what;
    std::uint8_t type;
    std::vector<std::uint8_t> address;
  };
  const std::vector<Case> cases = {
      {"IPv4", 1, {127, 0, 0, 1}},
      {"name", 3, {'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't'}},
      {"IPv4 mapped into IPv6", 4, mappedLoopback()},
      {"IPv6 any-address: the proxy's own", 4, std::vector<std::uint8_t>(16, 0)},
      {"IPv4 any-address: the proxy's own", 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ScriptedProxy proxy(relayReply(c.type, c.address, relay.port()));
    PackUdp a;
    a.setProxy(scripted(proxy));
    a.setActive(true);
    const auto request = proxy.associateRequest();
    ASSERT_EQ(request.size(), 10u) << c.what;
    EXPECT_EQ(request[0], 5) << c.what;
    EXPECT_EQ(request[1], 3) << c.what;
    EXPECT_EQ(std::uint16_t(request[8] << 8 | request[9]), a.boundPort()) << c.what;
    // What A sends leaves through the relay with the destination in front.
    const std::vector<std::uint8_t> hello{'h', 'i'};
    a.sendData(kLoopback, 4321, hello.data(), hello.size(), false);
    auto relayed = relay.receive(5000);
    ASSERT_TRUE(relayed) << c.what;
    const std::vector<std::uint8_t> expect{0, 0, 0, 1, 127, 0, 0, 1, 0x10, 0xE1, 'h', 'i'};
    EXPECT_EQ(*relayed, expect) << c.what;
  }
}

TEST(Socks5Scripted, AnIPv6OnlyRelayIsRefused) {
  std::vector<std::uint8_t> v6(16, 0);
  v6[15] = 1;  // ::1
  ScriptedProxy proxy(relayReply(4, v6, 1080));
  PackUdp a;
  a.setProxy(scripted(proxy));
  try {
    a.setActive(true);
    ADD_FAILURE() << "an IPv6 relay was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("代理服务器不支持UDP!错误码是", 0), 0u) << e.what();
  }
  EXPECT_FALSE(a.active());
}

// A proxy that takes the connection and then says nothing, at either step, fails the
// activation within its time limit instead of hanging the caller.
TEST(Socks5Scripted, SilenceEndsInATimeOut) {
  struct Case {
    const char* what;
    bool answerGreeting;
    const char* text;
  };
  for (const Case& c : {Case{"greeting", false, "代理服务器身份验证失败!错误码是"},
                        Case{"association", true, "代理服务器不支持UDP!错误码是"}}) {
    ScriptedProxy proxy({}, c.answerGreeting);
    PackUdp a;
    a.setProxy(scripted(proxy, 300));
    try {
      a.setActive(true);
      ADD_FAILURE() << c.what << ": activation succeeded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.text + std::to_string(ETIMEDOUT)) << c.what;
    }
    EXPECT_FALSE(a.active()) << c.what;
  }
}

// A listener whose queue of unaccepted connections is full lets further connections hang
// at their first step: the connection to such a proxy ends within its time limit.
TEST(Socks5Scripted, AConnectionThatNeverCompletesEndsInATimeOut) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = kLoopback;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t sz = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &sz);
  std::vector<int> fillers;
  // On loopback each handshake runs within connect(), so the queue is full once they return.
  for (int i = 0; i < 4; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  PackUdp a;
  ProxyInfo info{true, "127.0.0.1", ntohs(addr.sin_port), "", ""};
  info.timeoutMs = 300;
  a.setProxy(info);
  try {
    a.setActive(true);
    ADD_FAILURE() << "activation succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "无法连接到代理服务器，错误码是" + std::to_string(ETIMEDOUT));
  }
  EXPECT_FALSE(a.active());
  for (int fd : fillers) ::close(fd);
  ::close(listener);
}

// Datagrams from the relay: whole ones naming an IPv4 sender (plain or mapped) are
// delivered as from that sender; fragments of larger ones, names, IPv6 senders and
// anything not from the relay are dropped.
TEST(Socks5Scripted, RelayedDatagramsAreCheckedBeforeDelivery) {
  RawPeer relay, stranger;
  ScriptedProxy proxy(relayReply(1, {127, 0, 0, 1}, relay.port()));
  PackUdp a;
  Collector got;
  a.setOnDataOnRecvThread([&](auto ip, auto port, auto d, auto n) { got.add(ip, port, d, n); });
  a.setProxy(scripted(proxy));
  a.setActive(true);
  auto header = [](std::uint8_t frag, std::uint8_t type, std::vector<std::uint8_t> address,
                   std::uint16_t port) {
    std::vector<std::uint8_t> h{0, 0, frag, type};
    if (type == 3) h.push_back(std::uint8_t(address.size()));
    h.insert(h.end(), address.begin(), address.end());
    h.push_back(std::uint8_t(port >> 8));
    h.push_back(std::uint8_t(port));
    return h;
  };
  auto with = [](std::vector<std::uint8_t> h, char tag) {
    h.push_back(std::uint8_t(tag));
    return h;
  };
  std::vector<std::uint8_t> v6(16, 0);
  v6[15] = 1;
  relay.sendTo(a.boundPort(), with(header(1, 1, {10, 0, 0, 1}, 7000), 'f'));
  relay.sendTo(a.boundPort(), with(header(0, 3, {'h', 'o', 's', 't'}, 7000), 'n'));
  relay.sendTo(a.boundPort(), with(header(0, 4, v6, 7000), '6'));
  relay.sendTo(a.boundPort(), {0, 0, 0, 1, 10, 0, 0});  // header cut short
  stranger.sendTo(a.boundPort(), with(header(0, 1, {10, 0, 0, 1}, 7000), 's'));
  relay.sendTo(a.boundPort(), with(header(0, 1, {10, 0, 0, 1}, 7000), 'A'));
  relay.sendTo(a.boundPort(), with(header(0, 4, mappedLoopback(), 7001), 'B'));
  const auto items = got.waitFor(2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].data, std::vector<std::uint8_t>{'A'});
  EXPECT_EQ(items[0].ip, htonl(0x0A000001));
  EXPECT_EQ(items[0].port, 7000);
  EXPECT_EQ(items[1].data, std::vector<std::uint8_t>{'B'});
  EXPECT_EQ(items[1].ip, kLoopback);
  EXPECT_EQ(items[1].port, 7001);
}

TEST(Socks5Header, ReadsEveryShapeAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool accepted;
    std::size_t headerBytes;
  };
  std::vector<std::uint8_t> mapped{0, 0, 0, 4};
  for (auto b : mappedLoopback()) mapped.push_back(b);
  mapped.push_back(0x1F);
  mapped.push_back(0x90);
  const std::vector<Case> cases = {
      {"IPv4", {0, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90, 'x'}, true, 10},
      {"IPv4, no data", {0, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90}, true, 10},
      {"mapped IPv6", mapped, true, 22},
      {"fragment 1", {0, 0, 1, 1, 10, 0, 0, 1, 0x1F, 0x90, 'x'}, false, 0},
      {"fragment 0x80 (last)", {0, 0, 0x80, 1, 10, 0, 0, 1, 0x1F, 0x90, 'x'}, false, 0},
      {"name", {0, 0, 0, 3, 1, 'h', 0x1F, 0x90, 'x'}, false, 0},
      {"unknown type", {0, 0, 0, 2, 10, 0, 0, 1, 0x1F, 0x90}, false, 0},
      {"short IPv4", {0, 0, 0, 1, 10, 0, 0, 1, 0x1F}, false, 0},
      {"short mapped", std::vector<std::uint8_t>(mapped.begin(), mapped.end() - 1), false, 0},
      {"three bytes", {0, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    socks5::RelayedSender s;
    ASSERT_EQ(socks5::readRelayHeader(c.bytes.data(), c.bytes.size(), s), c.accepted) << c.what;
    if (!c.accepted) continue;
    EXPECT_EQ(s.headerBytes, c.headerBytes) << c.what;
    EXPECT_EQ(s.port, 8080) << c.what;
  }
}

}  // namespace
}  // namespace net
