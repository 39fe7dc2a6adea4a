// The hand-over run. A pool of holders (twice as many as mics) take the room's public mics in
// turn: each holder publishes the synthetic camera from its grant, leaves 2 s later, and the
// next idle holder asks for a public mic (landing on the freed one, or in the queue and then
// on it). Every watcher plays each stream its panels are told of and notes when the first
// readable test pattern arrives; after that its player only reads, to stay cheap, until the
// panel changes. At the end every holder leaves and what is still running is counted.
//
// The members and their fixtures are the end-to-end tests' own (RoomServer with its media
// gate, nginx-rtmp), run as one GoogleTest case so their checks on set-up are reported.

#include "handover.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot_publisher.h"
#include "media/rtmp/rtmp_live.h"
#include "media/video/synthetic_camera.h"
#include "mic_media_clients.h"
#include "proc_stats.h"
#include "server/store_admin.h"
#include "server/store.h"

namespace bench {

namespace {

using Steady = std::chrono::steady_clock;
using session::test::MicClient;
using session::test::RecordingMicView;

constexpr std::uint32_t kRoom = 1001;  // three public mics, up to 500 members
constexpr std::int32_t kFirstHolder = 10002;
constexpr std::int32_t kFirstExtraUser = 10011;  // the demo database holds 10001-10010

HandoverOptions gOptions;

double msSince(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Publishes what the bot publishes, and counts the publishers started and not yet stopped.
class CountedPublisher final : public session::MicPublisher {
 public:
  explicit CountedPublisher(std::atomic<int>& running) : running_(running) {}
  void start(const std::vector<std::string>& servers, const std::string& stream) override {
    if (!started_) ++running_;
    started_ = true;
    bot_.start(servers, stream);
  }
  void stop() override {
    bot_.stop();
    if (started_) --running_;
    started_ = false;
  }

 private:
  std::atomic<int>& running_;
  bool started_ = false;
  roomcli::BotPublisher bot_;
};

struct Holder {
  MicClient* user = nullptr;
  session::MicDesk* desk = nullptr;
  std::unique_ptr<CountedPublisher> publisher;
  enum class State { Idle, Asking, Holding, Leaving } state = State::Idle;
  Steady::time_point leaveAt;
};

// One panel as one watcher sees it: the stream it plays and when its first picture came.
struct PanelPlay {
  std::string stream;
  Steady::time_point toldAt;
  std::atomic<std::int64_t> firstPictureNs{0};  // steady clock; set on the decoding thread
  bool noted = false;
  std::unique_ptr<media::RtmpLive> live;  // last: stopped before the fields it writes go
};

struct Watcher {
  MicClient* user = nullptr;
  RecordingMicView* view = nullptr;
  std::vector<std::unique_ptr<PanelPlay>> panels;
};

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
};

Percentiles percentiles(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

struct Memory {
  double self = 0, server = 0, nginx = 0;
  double heap = 0;  // this process's heap in use
};

class MicHandover : public session::test::MicMediaClients {
 protected:
  void SetUp() override {
    // Every member comes from this machine's loopback, so the per-address login limit is
    // lifted; the media gate and nginx are set up as in the media tests.
    gatePort = static_cast<std::uint16_t>(30000 + ::getpid() % 20000);
    startServer("MediaGatePort=" + std::to_string(gatePort) + "\n[Media]\nServers=" +
                session::test::ServerProcess::kAddressMark + "\n[Limits]\nLoginPerAddress=0\nLoginPerUser=0\n");
    nginxDir = dir / "nginx";
    ASSERT_EQ(script("start", "http://127.0.0.1:" + std::to_string(gatePort)), 0) << "nginx did not start";
    ::setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
  }
  void TearDown() override {
    for (Watcher& w : watchers_) w.panels.clear();
    MicMediaClients::TearDown();
  }

  // The demo database has ten users; the rest are added beside the running server.
  void addUsers(int count) {
    ::server::Store store((dir / "server" / "demo.db").string());
    for (int i = 0; i < count; ++i) {
      const std::int32_t id = kFirstExtraUser + i;
      ::server::addUser(store, id, "观众" + std::to_string(i), 15, "demo123", 1000);
    }
  }

  // One pass of the run's loop: 10 ms of real time, everybody stepped.
  void pass() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clock.clock.advance(10);
    stepAll();
  }

  void driveHolders(Steady::time_point now, bool ending) {
    for (Holder& h : holders_) {
      switch (h.state) {
        case Holder::State::Asking:
          if (h.desk->ownKind() == 1 && h.desk->publishing()) {
            grants_[h.desk->ownStream()] = now;
            h.leaveAt = now + std::chrono::milliseconds(gOptions.holdMs);
            h.state = Holder::State::Holding;
            ++grantCount_;
          }
          break;
        case Holder::State::Holding:
          if (ending || now >= h.leaveAt) {
            h.desk->requestMic(0);
            h.state = Holder::State::Leaving;
            if (!ending) askNext();
          }
          break;
        case Holder::State::Leaving:
          if (h.desk->ownKind() == 0) {
            h.state = Holder::State::Idle;
            idle_.push_back(&h);
          }
          break;
        case Holder::State::Idle:
          break;
      }
    }
  }

  void askNext() {
    if (idle_.empty()) {
      ++noIdleHolder_;
      return;
    }
    Holder* next = idle_.front();
    idle_.pop_front();
    next->desk->requestMic(1);
    next->state = Holder::State::Asking;
  }

  void driveWatchers(Steady::time_point now) {
    for (Watcher& w : watchers_) {
      for (std::size_t i = 0; i < w.panels.size(); ++i) {
        PanelPlay& p = *w.panels[i];
        auto shown = w.view->panels.find(i);
        const std::string stream = shown == w.view->panels.end() ? std::string() : shown->second.second;
        if (stream != p.stream) {
          if (!p.stream.empty() && !p.noted) ++missed_;
          if (p.live) p.live->stop();
          p.live.reset();
          p.stream = stream;
          p.toldAt = now;
          p.firstPictureNs = 0;
          p.noted = false;
          if (!stream.empty()) startPlay(p);
        }
        const std::int64_t first = p.firstPictureNs.load();
        if (p.live && !p.noted && first != 0) {
          p.noted = true;
          // Seen: from here on the player only reads, nothing is decoded.
          p.live->setOnVideo({});
          const Steady::time_point at{Steady::duration(first)};
          fromBroadcast_.push_back(msSince(p.toldAt, at));
          auto grant = grants_.find(p.stream);
          if (grant != grants_.end()) {
            fromGrant_.push_back(msSince(grant->second, at));
          } else {
            ++grantUnknown_;
          }
        }
      }
    }
  }

  void startPlay(PanelPlay& p) {
    p.live = std::make_unique<media::RtmpLive>();
    p.live->setOnVideo([&p](const std::uint8_t* data, std::size_t size) {
      if (p.firstPictureNs.load() == 0 && media::SyntheticCamera::readCounter(data, size)) {
        p.firstPictureNs = Steady::now().time_since_epoch().count();
      }
    });
    p.live->start({server->address()}, p.stream);
    ++playsStarted_;
  }

  int playersRunning() const {
    int n = 0;
    for (const Watcher& w : watchers_) {
      for (const auto& p : w.panels) n += p->live && p->live->active() ? 1 : 0;
    }
    return n;
  }

  Memory memory() const {
    Memory m;
    m.self = rssMb(::getpid());
    m.heap = heapInUseMb();
    for (pid_t pid : pidsWithArgument((dir / "server" / "server.ini").string())) m.server += rssMb(pid);
    std::ifstream pidFile(nginxDir / "nginx.pid");
    pid_t master = 0;
    if (pidFile >> master) {
      for (pid_t pid : withChildren(master)) m.nginx += rssMb(pid);
    }
    return m;
  }

  std::vector<Holder> holders_;
  std::vector<Watcher> watchers_;
  std::deque<Holder*> idle_;
  std::atomic<int> publishersRunning_{0};
  std::map<std::string, Steady::time_point> grants_;
  std::vector<double> fromGrant_, fromBroadcast_;
  int grantCount_ = 0, playsStarted_ = 0, missed_ = 0, grantUnknown_ = 0, noIdleHolder_ = 0;
};

TEST_F(MicHandover, Run) {
  const int holderCount = 2 * gOptions.mics;
  const int needed = holderCount + gOptions.watchers;
  if (kFirstHolder + needed > kFirstExtraUser) addUsers(kFirstHolder + needed - kFirstExtraUser);

  std::fprintf(stderr, "bench_mics: %d holders and %d watchers entering...\n", holderCount, gOptions.watchers);
  for (int i = 0; i < holderCount; ++i) {
    Holder h;
    h.user = &login(kFirstHolder + i);
    h.publisher = std::make_unique<CountedPublisher>(publishersRunning_);
    h.desk = enter(*h.user, kRoom, h.publisher.get());
    ASSERT_NE(h.desk, nullptr) << "holder " << kFirstHolder + i << " did not enter";
    holders_.push_back(std::move(h));
  }
  for (int i = 0; i < gOptions.watchers; ++i) {
    Watcher w;
    w.user = &login(kFirstHolder + holderCount + i);
    ASSERT_NE(enter(*w.user, kRoom), nullptr) << "watcher " << i << " did not enter";
    w.view = w.user->micViews[kRoom].get();
    for (int m = 0; m < gOptions.mics; ++m) w.panels.push_back(std::make_unique<PanelPlay>());
    watchers_.push_back(std::move(w));
  }
  for (Holder& h : holders_) idle_.push_back(&h);

  const Memory startMemory = memory();
  const int startThreads = threadCount(::getpid());
  const auto start = Steady::now();
  const auto end = start + std::chrono::milliseconds(static_cast<long>(gOptions.minutes * 60000));
  // The first holders come in staggered, so that the mics change hands at different times.
  std::vector<Steady::time_point> firstAsks;
  for (int m = 0; m < gOptions.mics; ++m) firstAsks.push_back(start + std::chrono::milliseconds(m * gOptions.holdMs / gOptions.mics));
  std::size_t asked = 0;
  auto lastReport = start;
  std::fprintf(stderr, "bench_mics: handing over for %.1f min...\n", gOptions.minutes);
  while (Steady::now() < end) {
    pass();
    const auto now = Steady::now();
    while (asked < firstAsks.size() && now >= firstAsks[asked]) {
      askNext();
      ++asked;
    }
    driveHolders(now, false);
    driveWatchers(now);
    if (now - lastReport >= std::chrono::seconds(30)) {
      lastReport = now;
      std::fprintf(stderr, "bench_mics: %.0f s, %d grants, %zu pictures, p50 so far %.0f ms, RSS %.1f MiB, heap in use %.1f MiB\n",
                   msSince(start, now) / 1000, grantCount_, fromGrant_.size(), percentiles(fromGrant_).p50,
                   rssMb(::getpid()), heapInUseMb());
    }
  }

  // Everybody leaves; the watchers' panels clear and their players stop.
  const auto ending = Steady::now();
  const bool settled = stepUntil(clock, [&] {
    stepAll();
    const auto now = Steady::now();
    driveHolders(now, true);
    driveWatchers(now);
  }, [&] {
    for (const Holder& h : holders_) {
      if (h.state != Holder::State::Idle && h.state != Holder::State::Leaving) return false;
      if (h.desk->ownKind() != 0) return false;
    }
    for (const Watcher& w : watchers_) {
      if (!w.view->panels.empty()) return false;
    }
    return playersRunning() == 0;
  });
  const double settleMs = msSince(ending, Steady::now());
  // Give the media server a moment to see the last sockets close before counting them.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const int sockets = establishedConnections(server->address(), 6665) + establishedConnections(server->address(), 1935);
  const Memory endMemory = memory();
  const int endThreads = threadCount(::getpid());
  // What the allocator keeps for reuse (arenas of the many short-lived media threads) is
  // not a leak: handing the free pages back tells the two apart.
  ::malloc_trim(0);
  const double trimmedSelf = rssMb(::getpid());
  const int publishersLeft = publishersRunning_.load();
  const int playersLeft = playersRunning();

  const Percentiles grant = percentiles(fromGrant_);
  const Percentiles told = percentiles(fromBroadcast_);
  std::printf("%-34s %10s %10s %10s %8s\n", "hand-over to first picture", "p50 ms", "p99 ms", "max ms", "count");
  std::printf("%-34s %10.0f %10.0f %10.0f %8zu\n", "from the holder's grant", grant.p50, grant.p99, grant.max, fromGrant_.size());
  std::printf("%-34s %10.0f %10.0f %10.0f %8zu\n", "from the watcher's mic change", told.p50, told.p99, told.max,
              fromBroadcast_.size());
  std::printf("%-34s %10d\n", "grants", grantCount_);
  std::printf("%-34s %10d\n", "plays started", playsStarted_);
  std::printf("%-34s %10d\n", "plays ended before a picture", missed_);
  std::printf("%-34s %10d\n", "publishers left", publishersLeft);
  std::printf("%-34s %10d\n", "players left", playersLeft);
  std::printf("%-34s %10d\n", "media sockets left (both ends)", sockets);
  std::printf("%-34s %10d %10d\n", "threads of this process start/end", startThreads, endThreads);
  std::printf("%-34s %10.1f %10.1f\n", "RSS MiB this process start/end", startMemory.self, endMemory.self);
  std::printf("%-34s %10.1f\n", "RSS MiB this process, free pages returned", trimmedSelf);
  std::printf("%-34s %10.1f %10.1f\n", "heap in use MiB start/end", startMemory.heap, endMemory.heap);
  std::printf("%-34s %10.1f %10.1f\n", "RSS MiB RoomServer start/end", startMemory.server, endMemory.server);
  std::printf("%-34s %10.1f %10.1f\n", "RSS MiB nginx start/end", startMemory.nginx, endMemory.nginx);
  std::printf("%-34s %10.0f %10s\n", "everybody gone after ms", settleMs, settled ? "settled" : "NOT settled");
  std::printf("handover_p50_ms=%.0f handover_p99_ms=%.0f publishers_left=%d players_left=%d rss_start_mb=%.1f "
              "rss_end_mb=%.1f rss_end_trimmed_mb=%.1f heap_start_mb=%.1f heap_end_mb=%.1f server_rss_start_mb=%.1f server_rss_end_mb=%.1f nginx_rss_start_mb=%.1f "
              "nginx_rss_end_mb=%.1f media_sockets_left=%d threads_start=%d threads_end=%d grants=%d pictures=%zu "
              "missed=%d minutes=%.1f watchers=%d mics=%d\n",
              grant.p50, grant.p99, publishersLeft, playersLeft, startMemory.self, endMemory.self, trimmedSelf, startMemory.heap, endMemory.heap, startMemory.server,
              endMemory.server, startMemory.nginx, endMemory.nginx, sockets, startThreads, endThreads, grantCount_,
              fromGrant_.size(), missed_, gOptions.minutes, gOptions.watchers, gOptions.mics);
  std::fflush(stdout);
  if (grantUnknown_ > 0 || noIdleHolder_ > 0) {
    std::fprintf(stderr, "bench_mics: %d pictures of streams with no grant seen, %d hand-overs with no idle holder\n",
                 grantUnknown_, noIdleHolder_);
  }
}

}  // namespace

int runHandover(const HandoverOptions& options) {
  gOptions = options;
  int argc = 1;
  char name[] = "bench_mics";
  char* argv[] = {name, nullptr};
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(filter, "MicHandover.*");
  return RUN_ALL_TESTS();
}

}  // namespace bench
