// bench_room: RoomServer (the real program, in its own process) with one room of joined
// clients on loopback, each client a MessageChannel of this process on the real transport.
// A few members chat at a steady rate; for each line it prints how long until every other
// member had it (p50, p99) and per delivery, the server's CPU time per delivered message,
// and the server's memory as the room fills and while it chats. Run with more clients to
// see that the server stays up and its memory stays flat while the room talks.
//
//   bench_room [--clients 1000,2000] [--rate 20] [--seconds 10]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "common/loopback_window.h"
#include "net/message_channel.h"
#include "proto/record.h"
#include "proto/message.h"
#include "config/keys.h"
#include "proto/hall_records.h"
#include "proto/room_chat_records.h"
#include "proto/room_entry_records.h"
#include "server/store_admin.h"
#include "server/store.h"


namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr std::uint32_t kRoom = 1001;
constexpr const char* kPassword = "bench-pw";
constexpr int kSenders = 10;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The server's CPU time (user + system) and resident memory, from /proc.
struct ServerUsage {
  double cpuUs = 0;
  long rssKb = 0;
};
ServerUsage usageOf(pid_t pid) {
  ServerUsage u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stoul(f);
      if (i == 15) stime = std::stoul(f);
    }
    u.cpuUs = static_cast<double>(utime + stime) * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) u.rssKb = std::stol(line.substr(6));
  }
  return u;
}

using bench::alive;
using bench::freeUdpPort;
using bench::kLoopback;

// A member's window: the transport steps every 500 ms, as a room member's does.
class Window : public bench::LoopbackWindow {
 public:
  Window(const net::PacketCipher& cipher, std::uint32_t host) : LoopbackWindow(cipher, host, 500) {}
};

struct Member {
  std::unique_ptr<Window> client;
  proto::SelfInfo self;
};

// One server process with `count` members in its room.
class Run {
 public:
  Run(int count, const net::PacketCipher& cipher) : count_(count), cipher_(cipher) {
    dir_ = std::filesystem::temp_directory_path() / ("bench_room_" + std::to_string(::getpid()) + "_" + std::to_string(count));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Run() {
    stopConsumers();
    members_.clear();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }

  bool start() {
    prepareDatabase();
    writeConfig();
    return bench::startRoomServer(ROOMSERVER_PROGRAM, dir_ / "server.ini", dir_ / "server.log", cipher_, hallPort_,
                                  pid_);
  }

  // Logs every member in, enters and joins the room, in waves the server's queues take.
  bool fill() {
    members_.resize(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) members_[static_cast<std::size_t>(i)].client = std::make_unique<Window>(cipher_, bench::clientHost(i));
    // Logins wait in a lane where one address may hold 16: the waves stay within it.
    constexpr int kWave = 16;
    for (int from = 0; from < count_; from += kWave) {
      int to = std::min(count_, from + kWave);
      for (int i = from; i < to; ++i) {
        members_[i].client->send(hallPort_, proto::build(proto::HallLogin{1, 10001 + i, server::clientDigest(kPassword), ""}));
      }
      for (int i = from; i < to; ++i) {
        auto ack = members_[i].client->expect(proto::cmdHallLoginAck, 20s);
        if (!ack) return fail("login", i);
        auto own = proto::read<proto::HallLoginAck>(*ack)->self;
        members_[i].client->send(roomPort_, proto::build(proto::HallEnterRoom{own.userId, static_cast<std::int32_t>(kRoom), own.sessionKey, 2, own.password, "", 0, 0, kLoopback, roomPort_}));
      }
      for (int i = from; i < to; ++i) {
        auto enter = members_[i].client->expect(proto::cmdHallEnterRoomAck, 20s);
        if (!enter) return fail("enter", i);
        members_[i].self = proto::read<proto::HallEnterRoomAck>(*enter)->self;
        const proto::SelfInfo& s = members_[i].self;
        members_[i].client->send(roomPort_, proto::build(proto::RoomJoin{s.userId, kRoom, s.sessionValue, 0, ""}));
      }
      for (int i = from; i < to; ++i) {
        if (!members_[i].client->expect(proto::cmdRoomJoinAck, 20s)) return fail("join", i);
        members_[i].client->drop();  // the list and the others' entering: not measured
      }
    }
    return true;
  }

  // Chats `rate` lines a second for `seconds` from the first members. A few threads each own
  // a share of the windows (a window is driven from one thread): they send their senders'
  // lines when due and take every receipt as it arrives.
  void chat(int rate, int seconds) {
    const int lines = rate * seconds;
    rate_ = rate;
    sentAt_ = std::vector<std::atomic<std::int64_t>>(static_cast<std::size_t>(lines));
    lastArrival_ = std::vector<std::atomic<std::int64_t>>(static_cast<std::size_t>(lines));
    arrivals_ = std::vector<std::atomic<int>>(static_cast<std::size_t>(lines));
    for (auto& m : members_) m.client->drop();
    const ServerUsage before = usageOf(pid_);
    long maxRss = before.rssKb;
    chatStart_ = Clock::now() + 200ms;
    startConsumers();
    for (int s = 0; s < seconds; ++s) {
      std::this_thread::sleep_for(1s);
      maxRss = std::max(maxRss, usageOf(pid_).rssKb);
    }
    // Every line reaches count − 1 members (the sender gets no echo); wait for the last ones.
    const int expected = count_ - 1;
    auto until = Clock::now() + 30s;
    while (Clock::now() < until &&
           std::any_of(arrivals_.begin(), arrivals_.end(), [&](const auto& a) { return a.load() < expected; })) {
      std::this_thread::sleep_for(50ms);
    }
    const ServerUsage after = usageOf(pid_);
    maxRss = std::max(maxRss, after.rssKb);
    stopConsumers();
    report(lines, expected, after.cpuUs - before.cpuUs, before.rssKb, maxRss, after.rssKb);
  }

  long serverRssKb() { return usageOf(pid_).rssKb; }

 private:
  bool fail(const char* what, int i) {
    std::printf("  %s of member %d got no answer (server %s); the server's log ends:\n", what, i,
                alive(pid_) ? "running" : "gone");
    std::ifstream log(dir_ / "server.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    for (std::size_t k = lines.size() > 5 ? lines.size() - 5 : 0; k < lines.size(); ++k) {
      std::printf("    %s\n", lines[k].c_str());
    }
    return false;
  }

  void prepareDatabase() {
    server::Store store((dir_ / "server.db").string());
    store.transaction([&] {
      server::putDefaultTemplates(store);
      for (int i = 0; i < count_; ++i) {
        server::addUser(store, 10001 + i, "成员" + std::to_string(i), server::kLevelRegistered, kPassword, 1000);
      }
      server::Room room = server::plainRoom(kRoom, "欢乐大厅", 1, 10001);
      room.info.maxUsers = 0;             // no cap: the bench fills it
      room.info.chatIntervalSeconds = 0;  // the senders chat faster than a plain user may
      store.putRoom(room);
    });
  }

  void writeConfig() {
    hallPort_ = freeUdpPort();
    roomPort_ = freeUdpPort();
    std::ofstream ini(dir_ / "server.ini");
    ini << "[Server]\nDatabase=server.db\nHallPort=" << hallPort_ << "\nRoomPorts=" << roomPort_ << ","
        << freeUdpPort() << "," << freeUdpPort() << "\nPasswordIterations=1000\n"
        << "LogLevel=info\nHallTimeoutMs=3600000\nRoomTimeoutMs=3600000\n"  // the windows send no keep-alives here
        << "[Limits]\nLoginPerAddress=0/0\nLoginPerUser=0/0\nInboundUnauthenticated=4096\n"
        << "InboundUnauthenticatedPerAddress=4096\nHashQueue=4096\nInboundQueue=65536\n";
  }

  void startConsumers() {
    stop_ = false;
    const int threads = 4;
    for (int t = 0; t < threads; ++t) {
      consumers_.emplace_back([this, t, threads] { consume(t, threads); });
    }
  }
  void stopConsumers() {
    stop_ = true;
    for (auto& c : consumers_) c.join();
    consumers_.clear();
  }
  // Takes the receipts of every `stride`-th member; runs each one's 500 ms transport step.
  void consume(int first, int stride) {
    std::vector<std::size_t> mine;  // the lines this thread's senders say, in order
    for (std::size_t seq = 0; seq < sentAt_.size(); ++seq) {
      if (static_cast<int>(seq % kSenders) % stride == first) mine.push_back(seq);
    }
    std::size_t next = 0;
    while (!stop_.load()) {
      while (next < mine.size() && Clock::now() >= chatStart_ + std::chrono::microseconds(mine[next] * 1000000 / rate_)) {
        say(mine[next++]);
      }
      bool any = false;
      for (std::size_t i = static_cast<std::size_t>(first); i < members_.size(); i += static_cast<std::size_t>(stride)) {
        auto taken = members_[i].client->takeBatch(256);
        for (const auto& m : taken) {
          any = true;
          if (!proto::isCommand(m.data, proto::cmdRoomChat)) continue;
          auto chat = proto::read<proto::RoomChat>(m.data);
          if (!chat || chat->text.rfind("bench ", 0) != 0) continue;
          std::size_t seq = std::stoul(chat->text.substr(6));
          if (seq >= arrivals_.size()) continue;
          const std::int64_t at = nowNs();
          std::int64_t held = lastArrival_[seq].load();
          while (at > held && !lastArrival_[seq].compare_exchange_weak(held, at)) {
          }
          arrivals_[seq].fetch_add(1);
          std::lock_guard guard(lock_);
          deliveries_.push_back(at - sentAt_[seq].load());
        }
      }
      for (std::size_t i = static_cast<std::size_t>(first); i < members_.size(); i += static_cast<std::size_t>(stride)) {
        members_[i].client->step();
      }
      if (!any) std::this_thread::sleep_for(1ms);
    }
  }

  void say(std::size_t seq) {
    const Member& from = members_[seq % kSenders];
    proto::RoomSendChat line;
    line.prefix = {from.self.userId, kRoom, from.self.sessionValue, 0, 0};
    line.time = "12:00:00";
    line.fontName = "宋体";
    line.fontSize = 10;
    line.text = "bench " + std::to_string(seq);
    sentAt_[seq].store(nowNs());
    from.client->send(roomPort_, proto::build(line));
  }

  static double percentileMs(std::vector<std::int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))]) / 1e6;
  }

  void report(int lines, int expected, double cpuUs, long rssBefore, long rssMax, long rssAfter) {
    std::vector<std::int64_t> allMembers;
    int complete = 0;
    for (int seq = 0; seq < lines; ++seq) {
      if (arrivals_[static_cast<std::size_t>(seq)].load() >= expected) {
        ++complete;
        allMembers.push_back(lastArrival_[static_cast<std::size_t>(seq)].load() - sentAt_[static_cast<std::size_t>(seq)].load());
      }
    }
    std::printf("  lines sent %d, reached every member %d, deliveries %zu of %lld\n", lines, complete,
                deliveries_.size(), static_cast<long long>(lines) * expected);
    std::printf("  send -> delivered at every member: p50 %.1f ms  p99 %.1f ms\n", percentileMs(allMembers, 0.5),
                percentileMs(allMembers, 0.99));
    std::printf("  send -> one delivery:              p50 %.1f ms  p99 %.1f ms\n", percentileMs(deliveries_, 0.5),
                percentileMs(deliveries_, 0.99));
    std::printf("  server CPU per delivered message: %.2f us (%.0f ms CPU for the chat)\n",
                deliveries_.empty() ? 0.0 : cpuUs / static_cast<double>(deliveries_.size()), cpuUs / 1000);
    std::printf("  server RSS: %ld KiB before chat, %ld KiB at most, %ld KiB after; server %s\n", rssBefore, rssMax,
                rssAfter, alive(pid_) ? "running" : "GONE");
  }

  int count_;
  const net::PacketCipher& cipher_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::uint16_t hallPort_ = 0, roomPort_ = 0;
  std::vector<Member> members_;
  std::vector<std::atomic<std::int64_t>> sentAt_;
  int rate_ = 1;
  Clock::time_point chatStart_;
  std::vector<std::atomic<std::int64_t>> lastArrival_;
  std::vector<std::atomic<int>> arrivals_;
  std::mutex lock_;
  std::vector<std::int64_t> deliveries_;
  std::vector<std::thread> consumers_;
  std::atomic<bool> stop_{false};
};

std::vector<int> parseCounts(const std::string& text) {
  std::vector<int> counts;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) counts.push_back(std::stoi(item));
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts{1000, 2000};
  int rate = 20, seconds = 10;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::puts("bench_room [--clients 1000,2000] [--rate LINES_PER_SECOND] [--seconds S]");
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value (see --help)\n", a.c_str());
      return 2;
    }
    if (a == "--clients") counts = parseCounts(argv[++i]);
    else if (a == "--rate") rate = std::max(1, std::stoi(argv[++i]));
    else if (a == "--seconds") seconds = std::max(1, std::stoi(argv[++i]));
  }
  // Each client is a socket and the machine's default descriptor limit is often 1,024.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  ::signal(SIGPIPE, SIG_IGN);

  net::PacketCipher cipher(config::Keys{}.packetKey);
  std::printf("bench_room: one room, members on loopback, %d lines/s for %d s from %d members\n", rate, seconds, kSenders);
  for (int count : counts) {
    std::printf("%d members:\n", count);
    Run run(count, cipher);
    if (!run.start()) {
      std::puts("  the server did not start");
      return 1;
    }
    auto started = Clock::now();
    if (!run.fill()) continue;
    std::printf("  joined in %.1f s; server RSS %ld KiB\n",
                std::chrono::duration<double>(Clock::now() - started).count(), run.serverRssKb());
    run.chat(rate, seconds);
  }
  return 0;
}
