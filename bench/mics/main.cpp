// bench_mics: the room server's mic work, measured on its dispatcher in this process (no
// sockets, an in-memory store), next to a chat line relayed in the same room as the peer.
// For rooms of growing size it prints, per request:
//   - a public mic taken and left again (grant, fresh stream name, broadcast to the room);
//   - a queue promotion: a holder leaves and the first who waits gets the mic, everybody told;
//   - a paid private mic bought (one SQLite transaction) and watched;
//   - the peer: one chat line relayed to the whole room.
// Figures are p50 and p99 in microseconds and the ratio of each p50 to the chat line's. Each
// answer is checked (every member got the line, the room was told of the mic change, the
// purchase went through); `failed` counts those that did not, whose times are left out, and
// the program exits non-zero when there are any.
//
//   bench_mics [--members 50,200,500] [--rounds 300]
//
// With --handover it measures the mics live instead (handover.cpp): RoomServer and nginx-rtmp
// are started in a scratch folder, holders take the public mics in turn and publish the
// synthetic camera, watchers play every stream they are told of. It prints the time from a
// grant to the watchers' first picture (p50, p99), the publishers and players still running
// once everybody left, and memory at start and end, as a table and one key=value line.
// The percentiles cover the plays that got a picture; `missed` counts those whose mic moved
// on (or whose holder left at the end) first, so a large `missed` means a longer tail.
//
//   bench_mics --handover [--minutes 10] [--watchers 50] [--mics 3]
//
// Build it in the release build (build-rel) for figures that mean something; the sanitizer
// build runs it too, much slower. RoomServer and nginx with the RTMP module must be there.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "proto/hall_records.h"
#include "proto/record.h"
#include "proto/room_chat_records.h"
#include "proto/room_entry_records.h"
#include "proto/room_mic_records.h"
#include "server/store_admin.h"
#include "server/dispatcher.h"
#include "server/mic/mic_requests.h"
#include "server/store.h"

#if RC_HANDOVER_BENCH
#include "handover.h"
#endif

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::uint32_t kRoom = 1001;
constexpr const char* kPassword = "bench-pw";

struct Member {
  proto::SelfInfo self;
  std::uint32_t ip = 0;
  std::uint16_t roomPort = 0;
  proto::RoomPrefix prefix() const { return {self.userId, kRoom, self.sessionValue, 0, 0}; }
  proto::RoomHeader header() const { return {self.userId, kRoom, self.sessionValue}; }
};

const server::Datagram* find(const std::vector<server::Datagram>& out, std::uint32_t command) {
  for (const auto& d : out) {
    if (proto::isCommand(d.data, command)) return &d;
  }
  return nullptr;
}

// One room on a fresh dispatcher with `count` members, each from an address of its own (the
// per-address limits never see a crowd).
class Room {
 public:
  explicit Room(int count) : store_(":memory:"), log_(server::LogLevel::Error, nullptr), dispatcher_(store_, config_, log_) {
    server::initDemo(store_, 1000, std::string(kPassword), std::string("door"));
    auto room = store_.room(static_cast<std::int32_t>(kRoom));
    room->info.maxUsers = static_cast<std::int16_t>(std::min(count + 10, 30000));
    room->info.freeMicMinutes = 0;
    store_.putRoom(*room);
    for (int i = 0; i < count; ++i) {
      const std::int32_t id = i < 10 ? 10001 + i : server::addUser(store_, 0, "听众" + std::to_string(i), 15, kPassword, 1000);
      members_.push_back(join(id, static_cast<std::uint32_t>(i)));
    }
  }
  std::vector<server::Datagram> from(const Member& m, proto::Bytes data) {
    return dispatcher_.handle({config_.roomPorts[0], m.ip, m.roomPort, std::move(data)}, now_ += 1);
  }
  std::vector<Member>& members() { return members_; }
  server::Store& store() { return store_; }

 private:
  Member join(std::int32_t userId, std::uint32_t n) {
    const std::uint32_t ip = 0x7f | ((n % 250 + 1) << 24) | (((n / 250) % 250 + 1) << 16);
    const auto hallPort = static_cast<std::uint16_t>(20000 + 2 * n);
    const auto roomPort = static_cast<std::uint16_t>(hallPort + 1);
    auto login = dispatcher_.handle(
        {config_.hallPort, ip, hallPort,
         proto::build(proto::HallLogin{1, userId, server::clientDigest(kPassword), ""})},
        now_ += 1);
    const auto* ack = find(login, proto::cmdHallLoginAck);
    if (!ack) throw std::runtime_error("login of " + std::to_string(userId) + " not answered");
    const auto self0 = proto::read<proto::HallLoginAck>(ack->data)->self;
    auto enter = dispatcher_.handle({config_.roomPorts[0], ip, hallPort,
                                     proto::build(proto::HallEnterRoom{userId, kRoom, self0.sessionKey, 2, "", "", 0,
                                                                       0, 0, 0})},
                                    now_ += 1);
    const auto* entered = find(enter, proto::cmdHallEnterRoomAck);
    if (!entered) throw std::runtime_error("entry of " + std::to_string(userId) + " not answered");
    const auto self = proto::read<proto::HallEnterRoomAck>(entered->data)->self;
    dispatcher_.handle({config_.roomPorts[0], ip, roomPort,
                        proto::build(proto::RoomJoin{self.userId, kRoom, self.sessionValue, 0, ""})},
                       now_ += 1);
    return Member{self, ip, roomPort};
  }

  server::ServerConfig config_;
  server::Store store_;
  server::ServerLog log_;
  server::Dispatcher dispatcher_;
  base::TickMs now_ = 5000;
  std::vector<Member> members_;
};

struct Figures {
  double p50 = 0, p99 = 0;
};

Figures figures(std::vector<double> us) {
  if (us.empty()) return {};
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Times one request and keeps the figure only when its answer shows it did what was asked:
// a refused request is fast and would flatter the row.
class TimedRequests {
 public:
  template <class Body, class Check>
  void add(Body body, Check succeeded) {
    const auto start = SteadyClock::now();
    const std::vector<server::Datagram> out = body();
    const double us = std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
    if (succeeded(out)) {
      us_.push_back(us);
    } else {
      ++failed_;
    }
  }
  const std::vector<double>& us() const { return us_; }
  int failed() const { return failed_; }

 private:
  std::vector<double> us_;
  int failed_ = 0;
};

std::size_t countOf(const std::vector<server::Datagram>& out, std::uint32_t command) {
  return static_cast<std::size_t>(std::count_if(out.begin(), out.end(), [&](const server::Datagram& d) {
    return proto::isCommand(d.data, command);
  }));
}

// Whether the room was told that `user` is now on a mic of `kind` (0: off the mics).
bool toldMicChange(const std::vector<server::Datagram>& out, std::uint32_t user, std::uint8_t kind) {
  for (const auto& d : out) {
    if (!proto::isCommand(d.data, proto::cmdRoomMicChanged)) continue;
    auto changed = proto::read<proto::RoomMicChanged>(d.data);
    if (changed && changed->user == user && changed->micKind == kind) return true;
  }
  return false;
}

proto::Bytes micRequest(const Member& m, std::uint8_t kind, std::uint32_t gift = 0, std::uint32_t count = 0) {
  return proto::build(proto::RoomMicRequest{m.header(), kind, gift, count});
}

std::vector<int> parseList(const char* text) {
  std::vector<int> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::atoi(item.c_str()));
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes{50, 200, 500};
  int rounds = 300;
  bool handover = false;
#if RC_HANDOVER_BENCH
  bench::HandoverOptions live;
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::puts("usage: bench_mics [--members 50,200,500] [--rounds 300]\n"
                "       bench_mics --handover [--minutes 10] [--watchers 50] [--mics 3]");
      return 0;
    }
    if (a == "--members" && i + 1 < argc) sizes = parseList(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (a == "--handover") handover = true;
#if RC_HANDOVER_BENCH
    else if (a == "--minutes" && i + 1 < argc) live.minutes = std::atof(argv[++i]);
    else if (a == "--watchers" && i + 1 < argc) live.watchers = std::max(1, std::atoi(argv[++i]));
    else if (a == "--mics" && i + 1 < argc) live.mics = std::clamp(std::atoi(argv[++i]), 1, 3);
#endif
  }
  if (handover) {
#if RC_HANDOVER_BENCH
    return bench::runHandover(live);
#else
    std::fputs("bench_mics: built without RoomServer and roomcli, no --handover\n", stderr);
    return 2;
#endif
  }
  std::printf("%-8s %-22s %10s %10s %12s %8s\n", "members", "request", "p50 us", "p99 us", "x chat line", "failed");
  int failures = 0;
  for (int size : sizes) {
    if (size < 12) size = 12;
    std::fprintf(stderr, "bench_mics: %d members joining...\n", size);
    Room room(size);
    auto& m = room.members();
    TimedRequests chat, micTake, micLeave, promote, paid;
    for (int r = 0; r < rounds; ++r) {
      // The peer: the owner (no chat interval) says a line to everybody.
      proto::RoomSendChat line;
      line.prefix = m[0].prefix();
      line.time = "12:00:00";
      line.fontName = "宋体";
      line.fontSize = 10;
      line.text = "大家好";
      const auto data = proto::build(line);
      chat.add([&] { return room.from(m[0], data); },
               [&](const auto& out) { return countOf(out, proto::cmdRoomChat) >= m.size() - 1; });

      // A public mic taken and given back.
      const Member& speaker = m[1 + r % 3];
      micTake.add([&] { return room.from(speaker, micRequest(speaker, 1)); },
                  [&](const auto& out) { return toldMicChange(out, speaker.self.userId, 1); });
      micLeave.add([&] { return room.from(speaker, micRequest(speaker, 0)); },
                   [&](const auto& out) { return toldMicChange(out, speaker.self.userId, 0); });

      // Three held, one waits: the first holder leaves and the queue moves up.
      for (int k = 1; k <= 3; ++k) room.from(m[k], micRequest(m[k], 1));
      room.from(m[4], micRequest(m[4], 6));
      promote.add([&] { return room.from(m[1], micRequest(m[1], 0)); },
                  [&](const auto& out) { return toldMicChange(out, m[4].self.userId, 1); });
      for (int k = 2; k <= 4; ++k) room.from(m[k], micRequest(m[k], 0));

      // A paid private mic (a rose) of the owner's, bought by a viewer who has not paid yet.
      if (r == 0) room.from(m[0], micRequest(m[0], 5, 1, 1));
      const Member& viewer = m[5 + static_cast<std::size_t>(r) % (m.size() - 5)];
      room.store().setBalance(static_cast<std::int32_t>(viewer.self.userId), 100, 0);
      paid.add(
          [&] {
            return room.from(viewer, proto::build(proto::RoomBuyPaidMic{viewer.header(), m[0].self.userId, 1, 1, 0, 0}));
          },
          [&](const auto& out) {
            const auto* ack = find(out, proto::cmdRoomBuyPaidMicAck);
            auto bought = ack ? proto::read<proto::RoomBuyPaidMicAck>(ack->data) : std::nullopt;
            return bought && bought->result == server::kPaidDone;
          });
      room.from(viewer, proto::build(proto::RoomStopWatch{viewer.header(), m[0].self.userId}));
    }
    const Figures peer = figures(chat.us());
    auto row = [&](const char* name, const TimedRequests& t) {
      const Figures f = figures(t.us());
      std::printf("%-8d %-22s %10.1f %10.1f %12.2f %8d\n", size, name, f.p50, f.p99,
                  peer.p50 > 0 ? f.p50 / peer.p50 : 0.0, t.failed());
      failures += t.failed();
    };
    row("chat line (peer)", chat);
    row("public mic taken", micTake);
    row("public mic left", micLeave);
    row("queue promotion", promote);
    row("paid mic bought", paid);
  }
  if (failures > 0) {
    std::fprintf(stderr, "bench_mics: %d requests did not do what they asked; their times are left out\n", failures);
    return 1;
  }
  return 0;
}
