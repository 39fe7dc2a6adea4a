// bench_room_ui: one room window under a display (Xvfb) fed as a busy room: a user list of
// N users and chat lines at a steady rate, decoded and dispatched exactly as the room's
// server messages are. It prints the user-interface thread's event-loop latency (p50, p99),
// the lines handed to the room per second, and the resident memory of the client and of its
// web processes at start and end; then a second room window opens and it prints what that
// one added. A peer for the latency: the same loop with no room window open.
//
// First it measures how long a room message waits between its datagram leaving a local room
// server and the room's view call (a system notice, drawn as an HTML line): handled when the
// room's channel signals it, and, as the peer, drained by a 30 ms timer as the room did
// before it was woken by arrivals. --arrival-only stops after that.
//
//   bench_room_ui [--users 1000] [--rate 20] [--seconds 600] [--notices 300] [--arrival-only]
// Run it with a display: DISPLAY=:99 (Xvfb :99 -screen 0 1280x800x24), and as root with
// QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu. In a sanitizer
// build add ASAN_OPTIONS=new_delete_type_mismatch=0: while the second window's pages start,
// the web engine's own uninstrumented code frees an object with a size the sanitizer's
// operator delete disagrees with.

#include <arpa/inet.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/ole_date.h"
#include "chat/catalogues.h"
#include "gui/room/chat_screen.h"
#include "config/keys.h"
#include "gui/room/room_window.h"
#include "gui/tick.h"
#include "net/packet_cipher.h"
#include "proto/record.h"
#include "proto/room_chat_records.h"
#include "proto/room_entry_records.h"
#include "proto/room_session_records.h"

namespace {

struct Options {
  int users = 1000;
  int rate = 20;
  int seconds = 600;
  int notices = 300;
  bool arrivalOnly = false;
};

// Resident memory in KiB of one process, from /proc.
long rssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The web engine's helper processes are children of this one.
long webRssKiB() {
  long total = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
    if (std::to_string(ppid) == self) total += rssKiB(std::stoi(name));
  }
  return total;
}

// Posts a zero-delay call every 20 ms and records how long each waited for the loop.
class LoopLatency {
 public:
  LoopLatency() {
    probe_.setInterval(20);
    QObject::connect(&probe_, &QTimer::timeout, [this] {
      const qint64 posted = clock_.nsecsElapsed();
      QTimer::singleShot(0, [this, posted] { samplesUs_.push_back((clock_.nsecsElapsed() - posted) / 1000); });
    });
    clock_.start();
    probe_.start();
  }
  // p50 and p99 in ms of the samples since the last call.
  std::pair<double, double> take() {
    std::vector<qint64> s;
    s.swap(samplesUs_);
    if (s.empty()) return {0, 0};
    std::sort(s.begin(), s.end());
    return {s[s.size() / 2] / 1000.0, s[std::min(s.size() - 1, s.size() * 99 / 100)] / 1000.0};
  }

 private:
  QTimer probe_;
  QElapsedTimer clock_;
  std::vector<qint64> samplesUs_;
};

void runFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

session::RoomEntry benchEntry(std::uint32_t roomId) {
  session::RoomEntry entry;
  entry.roomId = static_cast<std::int32_t>(roomId);
  entry.self.userId = 10001;
  entry.self.nick = "测试者";
  entry.self.level = 15;
  entry.room.roomId = roomId;
  entry.room.name = "压力测试房间";
  entry.room.publicMics = 3;
  entry.room.line = 1;
  // Nobody answers there: the room's messages come from this program.
  entry.room.serverIP = inet_addr("127.0.0.1");
  entry.room.serverPort = 20011;
  return entry;
}

// Feeds a window as its server would: the user list, then chat lines at `rate` a second.
class Feeder {
 public:
  Feeder(gui::room::RoomWindow& window, int users, int rate) : window_(window), users_(users) {
    proto::RoomUserList list{static_cast<std::uint32_t>(window.roomId()), base::oleNowLocal(), {}};
    for (int i = 0; i < users; ++i) {
      proto::RoomUser u;
      u.userId = 20000 + i;
      u.nick = "用户" + std::to_string(i);
      u.level = static_cast<std::uint8_t>(1 + i % 15);
      list.users.push_back(u);
      if (list.users.size() == proto::kUserListChunk || i + 1 == users) {
        deliver(proto::build(list));
        list.users.clear();
      }
    }
    timer_.setInterval(1000 / std::max(1, rate));
    QObject::connect(&timer_, &QTimer::timeout, [this] { chat(); });
    timer_.start();
  }
  long lines() const { return lines_; }

 private:
  void deliver(const proto::Bytes& message) {
    auto& room = window_.roomSession();
    room.dispatch(gui::nowMs(), room.serverIp(), room.serverPort(), message);
  }
  void chat() {
    proto::RoomChat m;
    m.sender = 20000 + static_cast<std::uint32_t>(lines_ % users_);
    m.roomId = static_cast<std::uint32_t>(window_.roomId());
    m.time = "12:00:00";
    m.fontName = "宋体";
    m.fontSize = 10;
    m.text = "第" + std::to_string(lines_) + "行：大家好，今天的节目真精彩！<b>加油</b>";
    deliver(proto::build(m));
    ++lines_;
  }

  gui::room::RoomWindow& window_;
  int users_;
  QTimer timer_;
  long lines_ = 0;
};

// A room window that notes when the room hands it an HTML line.
class TimedRoomWindow : public gui::room::RoomWindow {
 public:
  using RoomWindow::RoomWindow;
  void showHtmlLine(const std::string& html) override {
    lastLineNs = clock.nsecsElapsed();
    ++linesSeen;
    RoomWindow::showHtmlLine(html);
    if (waiting) waiting->quit();
  }
  QEventLoop* waiting = nullptr;
  QElapsedTimer clock;
  qint64 lastLineNs = 0;
  long linesSeen = 0;
};

struct Spread {
  double p50 = 0, p99 = 0, max = 0;
};

Spread spreadOf(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

// Sends `count` system notices from a local room server one at a time, at uneven moments
// against the room's 30 ms timer, and takes each one's time from its datagram leaving to the
// window's view call.
Spread measureArrival(net::PacketCipher& cipher, const gui::room::RoomContext& ctx, int count, bool onTimer) {
  net::MessageChannel server(cipher, proto::isMessage);
  server.setActive(true);
  session::RoomEntry entry = benchEntry(onTimer ? 1102 : 1101);
  // Line 0 keeps the record's port: this program's server.
  entry.room.line = 0;
  entry.room.serverPort = server.boundPort();
  TimedRoomWindow window(ctx, entry, {});
  window.clock.start();
  window.show();
  QTimer drain;
  if (onTimer) {
    // The way before: the arrival signal ignored, the queue drained every 30 ms.
    for (auto* notifier : window.findChildren<QSocketNotifier*>()) notifier->setEnabled(false);
    drain.setInterval(30);
    QObject::connect(&drain, &QTimer::timeout, [&window] { window.room().handleMessages(); });
    drain.start();
  }
  runFor(500);
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    // Uneven idle gaps (7 ms steps over a 30 ms timer) so the sends fall on every phase of
    // it; the loop sleeps in its poll as the program's does.
    {
      QEventLoop idle;
      QTimer::singleShot(10 + (i * 7) % 31, &idle, &QEventLoop::quit);
      idle.exec();
    }
    const long seen = window.linesSeen;
    proto::RoomSystemNotice notice{static_cast<std::uint32_t>(window.roomId()), "第" + std::to_string(i) + "条"};
    QEventLoop until;
    window.waiting = &until;
    QTimer::singleShot(2000, &until, &QEventLoop::quit);
    const qint64 sentNs = window.clock.nsecsElapsed();
    server.send(inet_addr("127.0.0.1"), window.room().driver().channel().boundPort(), proto::build(notice));
    until.exec();
    window.waiting = nullptr;
    if (window.linesSeen == seen) continue;
    ms.push_back((window.lastLineNs - sentNs) / 1e6);
  }
  return spreadOf(ms);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    auto value = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (!std::strcmp(argv[i], "--users")) o.users = value();
    else if (!std::strcmp(argv[i], "--rate")) o.rate = value();
    else if (!std::strcmp(argv[i], "--seconds")) o.seconds = value();
    else if (!std::strcmp(argv[i], "--notices")) o.notices = value();
    else if (!std::strcmp(argv[i], "--arrival-only")) o.arrivalOnly = true;
    else {
      std::puts("usage: bench_room_ui [--users 1000] [--rate 20] [--seconds 600] [--notices 300] [--arrival-only]"
                "  (needs a display)");
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  gui::room::registerChatScheme();  // before the application, as the program does
  QApplication app(argc, argv);
  const auto home = std::filesystem::temp_directory_path() / ("rc-bench-room-ui-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  std::filesystem::copy(std::filesystem::path(RC_SOURCE_DIR) / "data", home / "home",
                        std::filesystem::copy_options::recursive);
  net::PacketCipher cipher(config::Keys{}.packetKey);
  gui::room::RoomContext ctx;
  ctx.appPath = QString::fromStdString((home / "home").string() + "/");
  ctx.cipher = &cipher;
  chat::Catalogues catalogues;
  catalogues.load(ctx.appPath.toStdString());
  ctx.catalogues = &catalogues;

  const Spread woken = measureArrival(cipher, ctx, o.notices, false);
  const Spread polled = measureArrival(cipher, ctx, o.notices, true);
  std::printf("datagram sent to view call, %d notices: handled on arrival p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
              o.notices, woken.p50, woken.p99, woken.max);
  std::printf("peer (drained by a 30 ms timer):          p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", polled.p50,
              polled.p99, polled.max);
  std::fflush(stdout);
  if (o.arrivalOnly) {
    std::filesystem::remove_all(home);
    return 0;
  }

  LoopLatency latency;
  runFor(3000);
  const auto [idle50, idle99] = latency.take();
  const long startRss = rssKiB(::getpid());
  const long startWeb = webRssKiB();
  std::printf("peer (no room window): loop latency p50 %.2f ms  p99 %.2f ms\n", idle50, idle99);
  std::printf("start: client %ld KiB, web processes %ld KiB\n", startRss, startWeb);

  gui::room::RoomWindow first(ctx, benchEntry(1001), {});
  first.show();
  Feeder feed(first, o.users, o.rate);
  QElapsedTimer run;
  run.start();
  long lastLines = 0;
  for (int minute = 0; run.elapsed() < o.seconds * 1000LL; ++minute) {
    const int slice = static_cast<int>(std::min<qint64>(60000, o.seconds * 1000LL - run.elapsed()));
    runFor(slice);
    const auto [p50, p99] = latency.take();
    std::printf("%5.0f s: loop latency p50 %.2f ms  p99 %.2f ms  lines %.1f/s  client %ld KiB  web %ld KiB\n",
                run.elapsed() / 1000.0, p50, p99, (feed.lines() - lastLines) * 1000.0 / slice,
                rssKiB(::getpid()), webRssKiB());
    std::fflush(stdout);
    lastLines = feed.lines();
  }
  const long oneRss = rssKiB(::getpid()) + webRssKiB();

  gui::room::RoomWindow second(ctx, benchEntry(1002), {});
  second.show();
  Feeder feedSecond(second, o.users, o.rate);
  runFor(30000);
  const long twoRss = rssKiB(::getpid()) + webRssKiB();
  const long firstCost = oneRss - startRss - startWeb;
  std::printf("first room window: %ld KiB; second: %ld KiB (%.2f of the first)\n", firstCost,
              twoRss - oneRss, firstCost > 0 ? double(twoRss - oneRss) / firstCost : 0.0);
  std::filesystem::remove_all(home);
  return 0;
}
