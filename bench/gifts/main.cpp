// bench_gifts: RoomServer (the real program, in its own process) with one room of bots on
// loopback, each bot a MessageChannel of this process on the real transport. Every bot sends
// gifts to the next one as fast as the server accepts them (a new gift as soon as the last
// one is answered and the server's pause between a sender's gifts has passed) for a while.
// It prints the money in the database before and after (every account's coins and points
// and the house's coins: they must be equal), the gifts accepted per second, and the time
// from a gift to its answer (p50, p99).
//
//   bench_gifts [--bots 50] [--seconds 300] [--pause-ms 200]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "config/keys.h"
#include "common/loopback_window.h"
#include "net/message_channel.h"
#include "proto/hall_records.h"
#include "proto/message.h"
#include "proto/record.h"
#include "proto/room_entry_records.h"
#include "proto/room_gift_records.h"
#include "server/store.h"
#include "server/store_admin.h"


namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr std::uint32_t kRoom = 1001;
constexpr const char* kPassword = "bench-pw";
// Cheap gifts of the demo catalogue, ordinary and lucky, so the balances last the run and the
// house pays out prizes as it goes.
constexpr std::uint32_t kGifts[] = {1, 3, 4, 6, 7, 15, 16};
constexpr auto kAnswerLimit = 5s;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

using bench::alive;
using bench::freeUdpPort;
using bench::kLoopback;

// A bot's window: the transport steps every 10 ms, so a lost answer is asked for again
// within the answer times measured.
class Window : public bench::LoopbackWindow {
 public:
  Window(const net::PacketCipher& cipher, std::uint32_t host) : LoopbackWindow(cipher, host, 10) {}
};

struct Bot {
  std::unique_ptr<Window> window;
  proto::SelfInfo self;
  // The gift in flight, if any, and when the next may go.
  bool waiting = false;
  std::int64_t sentAtNs = 0;
  Clock::time_point nextAt{};
  std::size_t nextGift = 0;
};

struct Money {
  std::int64_t total = 0;  // coins and points of every account, and the house's coins
  std::int64_t coins = 0;
  std::int64_t house = 0;
};

class Run {
 public:
  Run(int bots, std::chrono::milliseconds pause, const net::PacketCipher& cipher)
      : count_(bots), pause_(pause), cipher_(cipher) {
    dir_ = std::filesystem::temp_directory_path() / ("bench_gifts_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Run() {
    stopThreads();
    bots_.clear();
    stopServer();
    std::filesystem::remove_all(dir_);
  }

  bool start() {
    {
      server::Store store(db());
      server::DemoOptions options;
      options.users = std::max(10, count_);
      server::initDemo(store, 1000, std::string(kPassword), std::string("door"), options);
    }
    hallPort_ = freeUdpPort();
    roomPort_ = freeUdpPort();
    std::ofstream(dir_ / "server.ini")
        << "[Server]\nDatabase=server.db\nHallPort=" << hallPort_ << "\nRoomPorts=" << roomPort_ << ","
        << freeUdpPort() << "," << freeUdpPort() << "\nPasswordIterations=1000\n"
        << "LogLevel=error\nHallTimeoutMs=3600000\nRoomTimeoutMs=3600000\n"  // the bots send no keep-alives
        << "[Limits]\nLoginPerAddress=0/0\nLoginPerUser=0/0\nInboundUnauthenticated=4096\n"
        << "InboundUnauthenticatedPerAddress=4096\nHashQueue=4096\nInboundQueue=65536\n"
        << "[Gifts]\nSeed=1\nMinIntervalMs=" << pause_.count() << "\n";
    return bench::startRoomServer(ROOMSERVER_PROGRAM, dir_ / "server.ini", dir_ / "server.log", cipher_, hallPort_,
                                  pid_);
  }

  // Logs every bot in, enters and joins the room, in waves the server's queues take.
  bool fill() {
    bots_.resize(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) bots_[static_cast<std::size_t>(i)].window = std::make_unique<Window>(cipher_, bench::clientHost(i));
    constexpr int kWave = 16;
    for (int from = 0; from < count_; from += kWave) {
      const int to = std::min(count_, from + kWave);
      for (int i = from; i < to; ++i) {
        bot(i).window->send(hallPort_, proto::build(proto::HallLogin{1, 10001 + i, server::clientDigest(kPassword), ""}));
      }
      for (int i = from; i < to; ++i) {
        auto ack = bot(i).window->expect(proto::cmdHallLoginAck, 20s);
        if (!ack) return fail("login", i);
        auto own = proto::read<proto::HallLoginAck>(*ack)->self;
        bot(i).window->send(roomPort_, proto::build(proto::HallEnterRoom{own.userId, static_cast<std::int32_t>(kRoom),
                                                                          own.sessionKey, 2, own.password, "", 0, 0,
                                                                          kLoopback, roomPort_}));
      }
      for (int i = from; i < to; ++i) {
        auto enter = bot(i).window->expect(proto::cmdHallEnterRoomAck, 20s);
        if (!enter) return fail("enter", i);
        bot(i).self = proto::read<proto::HallEnterRoomAck>(*enter)->self;
        const proto::SelfInfo& s = bot(i).self;
        bot(i).window->send(roomPort_, proto::build(proto::RoomJoin{s.userId, kRoom, s.sessionValue, 0, ""}));
      }
      for (int i = from; i < to; ++i) {
        if (!bot(i).window->expect(proto::cmdRoomJoinAck, 20s)) return fail("join", i);
      }
    }
    for (auto& b : bots_) b.window->drop();
    return true;
  }

  // Every bot gives for `seconds`; then the answers still on their way are waited for.
  void give(int seconds) {
    start_ = Clock::now();
    end_ = start_ + std::chrono::seconds(seconds);
    stop_ = false;
    constexpr int kThreads = 4;
    for (int t = 0; t < kThreads; ++t) threads_.emplace_back([this, t] { drive(t, kThreads); });
    while (Clock::now() < end_ + kAnswerLimit && !allAnswered()) std::this_thread::sleep_for(50ms);
    stopThreads();
  }

  Money money() {
    server::Store store(db());
    Money m;
    m.total = store.moneyTotal();
    m.house = store.houseCoins();
    for (int i = 0; i < std::max(10, count_); ++i) m.coins += store.account(10001 + i)->coins;
    return m;
  }

  void report(const Money& before, const Money& after, int seconds) {
    std::lock_guard guard(lock_);
    std::sort(answerNs_.begin(), answerNs_.end());
    auto percentileMs = [&](double p) {
      if (answerNs_.empty()) return 0.0;
      return static_cast<double>(answerNs_[static_cast<std::size_t>(p * static_cast<double>(answerNs_.size() - 1))]) / 1e6;
    };
    std::printf("  bots %d, %d s, pause between a sender's gifts %lld ms\n", count_, seconds,
                static_cast<long long>(pause_.count()));
    std::printf("  gifts accepted %lld (%.1f per second), refused %lld", static_cast<long long>(accepted_),
                static_cast<double>(accepted_) / seconds, static_cast<long long>(refusedTotal()));
    for (const auto& [result, n] : refused_) std::printf(" [result %d: %lld]", result, static_cast<long long>(n));
    std::printf(", unanswered %lld\n", static_cast<long long>(unanswered_.load()));
    std::printf("  gift -> answer: p50 %.2f ms  p99 %.2f ms  max %.2f ms (%zu answers)\n", percentileMs(0.5),
                percentileMs(0.99), percentileMs(1.0), answerNs_.size());
    std::printf("  money before %lld, after %lld: %s\n", static_cast<long long>(before.total),
                static_cast<long long>(after.total), before.total == after.total ? "equal" : "NOT EQUAL");
    std::printf("  bots' coins before %lld, after %lld; house before %lld, after %lld; server %s\n",
                static_cast<long long>(before.coins), static_cast<long long>(after.coins),
                static_cast<long long>(before.house), static_cast<long long>(after.house),
                alive(pid_) ? "running" : "GONE");
  }

  void stopServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  Bot& bot(int i) { return bots_[static_cast<std::size_t>(i)]; }
  std::string db() const { return (dir_ / "server.db").string(); }

  bool fail(const char* what, int i) {
    std::printf("  %s of bot %d got no answer (server %s)\n", what, i, alive(pid_) ? "running" : "gone");
    return false;
  }

  bool allAnswered() {
    if (Clock::now() < end_) return false;
    return inFlight_.load() == 0;
  }

  void stopThreads() {
    stop_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  // Drives every `stride`-th bot: sends its next gift when due, takes what arrived.
  void drive(int first, int stride) {
    std::vector<std::int64_t> answers;
    std::map<int, std::int64_t> refused;
    std::int64_t accepted = 0;
    while (!stop_.load()) {
      const auto now = Clock::now();
      bool any = false;
      for (int i = first; i < count_; i += stride) {
        Bot& b = bot(i);
        if (!b.waiting && now < end_ && now >= b.nextAt) {
          const std::uint32_t to = bot((i + 1) % count_).self.userId;
          const std::uint32_t gift = kGifts[b.nextGift++ % std::size(kGifts)];
          proto::RoomSendGift m{{b.self.userId, kRoom, b.self.sessionValue, 0, 0}, to, gift, 1, 0, false, ""};
          b.sentAtNs = nowNs();
          b.waiting = true;
          ++inFlight_;
          b.window->send(roomPort_, proto::build(m));
        } else if (b.waiting && nowNs() - b.sentAtNs > std::chrono::nanoseconds(kAnswerLimit).count()) {
          b.waiting = false;  // lost for good: counted, and the bot goes on
          --inFlight_;
          ++unanswered_;
        }
        for (const auto& in : b.window->takeBatch(512)) {
          any = true;
          if (!proto::isCommand(in.data, proto::cmdRoomSendGiftAck) || !b.waiting) continue;
          const auto ack = proto::read<proto::RoomSendGiftAck>(in.data);
          if (!ack) continue;
          answers.push_back(nowNs() - b.sentAtNs);
          b.waiting = false;
          --inFlight_;
          if (ack->result == 0 || ack->result == 6 || ack->result == 7) {
            ++accepted;
          } else {
            ++refused[ack->result];
          }
          b.nextAt = Clock::now() + pause_;
        }
        b.window->step();
      }
      if (!any) std::this_thread::sleep_for(200us);
    }
    std::lock_guard guard(lock_);
    answerNs_.insert(answerNs_.end(), answers.begin(), answers.end());
    for (const auto& [result, n] : refused) refused_[result] += n;
    accepted_ += accepted;
  }

  std::int64_t refusedTotal() const {
    std::int64_t n = 0;
    for (const auto& [result, count] : refused_) n += count;
    return n;
  }

  int count_;
  std::chrono::milliseconds pause_;
  const net::PacketCipher& cipher_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::uint16_t hallPort_ = 0, roomPort_ = 0;
  std::vector<Bot> bots_;
  Clock::time_point start_, end_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> unanswered_{0};
  std::atomic<int> inFlight_{0};  // gifts sent and not yet answered or given up
  std::mutex lock_;
  std::vector<std::int64_t> answerNs_;
  std::map<int, std::int64_t> refused_;
  std::int64_t accepted_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int bots = 50, seconds = 300, pauseMs = 200;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::puts("bench_gifts [--bots 50] [--seconds 300] [--pause-ms 200]");
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value (see --help)\n", a.c_str());
      return 2;
    }
    if (a == "--bots") bots = std::clamp(std::stoi(argv[++i]), 2, server::kMaxDemoUsers);
    else if (a == "--seconds") seconds = std::max(1, std::stoi(argv[++i]));
    else if (a == "--pause-ms") pauseMs = std::max(0, std::stoi(argv[++i]));
    else {
      std::fprintf(stderr, "unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  net::PacketCipher cipher(config::Keys{}.packetKey);
  Run run(bots, std::chrono::milliseconds(pauseMs), cipher);
  std::printf("bench_gifts: %d bots giving for %d s\n", bots, seconds);
  if (!run.start()) {
    std::puts("  RoomServer did not start");
    return 1;
  }
  if (!run.fill()) return 1;
  // The database is read while the server runs: it holds no money in memory.
  const Money before = run.money();
  run.give(seconds);
  const Money after = run.money();
  run.report(before, after, seconds);
  return before.total == after.total ? 0 : 1;
}
