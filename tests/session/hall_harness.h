#pragma once
// A hall session on a fake clock: what it sends is kept as records, what it asks of its
// window is kept as a list of lines, and records from the server are built with the real
// builders. Given a cipher and a clock, the view makes real rooms over recording views, as
// the hall window makes them with their windows; without, the hall keeps no rooms and the
// test opens them itself from the entries.

#include <arpa/inet.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "config/keys.h"
#include "net/packet_cipher.h"
#include "proto/hall_records.h"
#include "proto/message.h"
#include "room_fixture.h"
#include "session/hall/hall_session.h"
#include "session/room/room.h"
#include "proto/room_id.h"

namespace session::test {

inline std::uint32_t ip(const char* dotted) { return inet_addr(dotted); }

struct Sent {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  proto::Bytes record;
  std::uint32_t command() const { return proto::messageCommand(record).value_or(0); }
};

class Outbox {
 public:
  RecordSender sender() {
    return [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> r) {
      sent.push_back({ip, port, proto::Bytes(r.begin(), r.end())});
    };
  }
  std::vector<Sent> take(std::uint32_t command) {
    std::vector<Sent> out;
    for (auto& s : sent) {
      if (s.command() == command) out.push_back(s);
    }
    std::erase_if(sent, [&](const Sent& s) { return s.command() == command; });
    return out;
  }
  std::vector<Sent> sent;
};

// What one room of the hall draws on; it outlives the room.
struct RoomViews {
  session_test::RecordingView room;
  MicView mics;
  AdminView admin;
};

class RecordingView : public HallView {
 public:
  void showStatus(const std::string& text) override {
    status = text;
    statusVisible = true;
    statusLog.push_back(text);
  }
  void hideStatus() override { statusVisible = false; }
  void showMessage(const std::string& title, const std::string& text, bool restartAfter) override {
    messages.push_back(title + "|" + text + (restartAfter ? "|restart" : ""));
  }
  void askYesNo(const std::string&, const std::string& text, std::function<void(bool)> answer) override {
    questions.push_back(text);
    pendingAnswer = std::move(answer);
  }
  void askRoomPassword(std::function<void(bool, const std::string&)> answer) override {
    ++passwordPrompts;
    pendingPassword = std::move(answer);
  }
  void setTitles(const std::string& c, const std::string& a) override {
    caption = c;
    appTitle = a;
  }
  void showHallPage(const std::string& url) override { page = url; }
  void loadCatalogues() override { ++catalogueLoads; }
  std::unique_ptr<Room> openRoomWindow(const RoomEntry& entry) override {
    opened.push_back(entry);
    if (!roomCipher || !roomClock) return nullptr;
    RoomViews& views = roomViews[entry.roomId];
    auto room = std::make_unique<Room>(*roomCipher, *roomClock, RoomParts{views.room, views.mics, views.admin});
    room->enter(entry);
    return room;
  }
  void raiseRoomWindow(proto::RoomId roomId) override { raised.push_back(roomId); }
  void closeRoomWindow(proto::RoomId roomId, const std::string& message) override {
    closed.push_back(roomId);
    closeMessages.push_back(message);
  }
  void kingQueenChanged(std::uint8_t kind, std::int32_t value, double) override {
    castle.push_back(std::to_string(kind) + ":" + std::to_string(value));
  }
  void profileSaved(std::int32_t result) override { profileResults.push_back(result); }
  void startGameCentre() override { ++gameCentreStarts; }
  void restartProgram() override { ++restarts; }
  void closeHall() override { ++hallCloses; }

  std::string status;
  bool statusVisible = false;
  std::vector<std::string> statusLog, messages, questions, castle;
  std::function<void(bool)> pendingAnswer;
  std::function<void(bool, const std::string&)> pendingPassword;
  int passwordPrompts = 0, catalogueLoads = 0, gameCentreStarts = 0, restarts = 0, hallCloses = 0;
  std::string caption, appTitle, page;
  std::vector<RoomEntry> opened;
  std::vector<std::int32_t> raised, closed, profileResults;
  std::vector<std::string> closeMessages;
  // Set both to make real rooms.
  const net::PacketCipher* roomCipher = nullptr;
  const base::Clock* roomClock = nullptr;
  std::map<std::int32_t, RoomViews> roomViews;
};

class RecordingStore : public LoginStore {
 public:
  void saveLoginId(std::int32_t id) override { calls.push_back("saveLoginId " + std::to_string(id)); }
  void storeUserPassword(std::int32_t id, std::string_view pwd) override {
    calls.push_back("storeUserPassword " + std::to_string(id) + " '" + std::string(pwd) + "'");
  }
  void loadUserSettings() override { calls.push_back("loadUserSettings"); }
  void setChatFilter(const std::string& f) override { calls.push_back("chatFilter " + f); }
  void setRoomPictureBase(const std::string& b) override { calls.push_back("roomPictureBase " + b); }
  std::vector<std::string> calls;
};

inline const std::uint32_t kServerA = ip("10.0.0.1");
inline const std::uint32_t kServerB = ip("10.0.0.2");

struct Hall {
  explicit Hall(std::int32_t userId = 1234, std::string digest = "0123456789abcdef0123456789abcdef",
                double localNow = 45000.5, std::string programFolder = {}) {
    LoginSettings s;
    s.programFolder = std::move(programFolder);
    s.loginServers = {kServerA, kServerB};
    s.siteName = "2012";
    s.adapterAddress = "0A1B2C3D4E5F";
    s.hasCamera = true;
    s.rememberPassword = true;
    s.typedPassword = "secret";
    shared.own.userId = userId;
    shared.own.password = digest;
    local = localNow;
    session = std::make_unique<HallSession>(s, shared, view, store, out.sender(),
                                            [this] { return local; });
    view.roomCipher = &cipher;
    view.roomClock = &clock;
    session->start(clock.now());
  }

  void receive(const proto::Bytes& record, std::uint32_t from = kServerB) {
    session->dispatch(clock.now(), from, kHallPort, record);
  }
  void advance(base::TickMs ms) {
    // The window's dispatch timer ticks every 100 ms.
    for (base::TickMs done = 0; done < ms; done += 100) {
      clock.advance(std::min<base::TickMs>(100, ms - done));
      session->tick(clock.now());
    }
  }

  static proto::HallLoginAck goodReply(std::int32_t userId, std::int32_t maxRooms = 3) {
    proto::HallLoginAck r;
    r.hallUrl = " http://127.0.0.1:8090/hall/index.html ";
    r.roomPictureBase = " http://127.0.0.1:8090/rooms/ ";
    r.self.userId = userId;
    r.self.password = userId ? "0123456789abcdef0123456789abcdef" : "";
    r.self.nick = " 小明 ";
    r.self.level = userId ? 3 : 16;
    r.self.maxRooms = maxRooms;
    r.self.sessionKey = 777;
    r.self.keepAliveA = 11;
    r.self.keepAliveB = 22;
    r.bitrateUnit = 25;
    r.chatFilter = "坏词|脏话";
    return r;
  }

  // Probe answered by server B and the login reply taken.
  void logIn(std::int32_t maxRooms = 3) {
    receive(proto::build(proto::HallProbeAck{}), kServerB);
    receive(proto::build(goodReply(shared.own.userId, maxRooms)));
    out.sent.clear();
  }

  base::FakeClock clock{1000};
  net::PacketCipher cipher{config::Keys{}.packetKey};
  HallShared shared;
  RecordingView view;
  RecordingStore store;
  Outbox out;
  double local = 0;
  std::unique_ptr<HallSession> session;
};

}  // namespace session::test
