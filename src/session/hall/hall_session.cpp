#include "session/hall/hall_session.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/text.h"
#include "config/type_cfg.h"
#include "session/hall/page_link.h"
#include "session/room/room.h"

namespace session {

static_assert(!std::is_abstract_v<HallSession>,
              "every hall command the client receives needs its handler");

namespace {
constexpr double kSecondsPerDay = 86400.0;
const std::string kEnterTitle = "进入房间";
const std::string kRoomLimitText = "您不能进入更多房间, 请先退出一个房间!";
// Every request of a live hall session carries the same credentials: the session key, the
// user and the current keep-alive pair.
template <class Request>
Request withSession(Request m, const proto::OwnUser& own) {
  m.sessionKey = own.sessionKey;
  m.userId = own.userId;
  m.keepAliveA = own.keepAliveA;
  m.keepAliveB = own.keepAliveB;
  return m;
}

}  // namespace

HallSession::HallSession(LoginSettings settings, HallShared& shared, HallView& view,
                         LoginStore& store, RecordSender send, std::function<double()> localNow)
    : shared_(shared), view_(view), programFolder_(settings.programFolder), send_(send),
      localNow_(std::move(localNow)),
      login_(std::move(settings), shared, view, store, std::move(send)) {}

HallSession::~HallSession() = default;

std::int32_t HallSession::myUserId() const { return shared_.own.userId; }

void HallSession::start(base::TickMs now) {
  started_ = true;
  // The entry templates are the hall's from its first moment: every room it opens shows its
  // users' entry lines from them.
  if (!programFolder_.empty()) shared_.roles = std::make_shared<const config::TypeCfg>(programFolder_);
  lastEnterTick_ = now;
  lastKeepAliveAck_ = now;
  lastKeepAliveTick_ = now;
  login_.start(now);
}

void HallSession::tick(base::TickMs now) {
  if (!started_ || ended_ || closed_) return;
  login_.tick(now);
  if (base::elapsedMs(now, lastKeepAliveTick_) >= kKeepAliveIntervalMs) {
    lastKeepAliveTick_ = now;
    keepAlive(now);
  }
}

void HallSession::keepAlive(base::TickMs now) {
  // Guests hold no session worth keeping: they never send keep-alives and never time out.
  if (!login_.connected() || shared_.own.userId == 0) return;
  send_(login_.serverIp(), kHallPort,
        proto::build(withSession(proto::HallKeepAlive{}, shared_.own)));
  if (base::elapsedMs(now, lastKeepAliveAck_) >= kKeepAliveLossMs) {
    endSession("网络连接超时，是否重新登录？");
  }
}

void HallSession::endSession(const std::string& question) {
  ended_ = true;
  requests_.clear();
  // The open rooms stay with their windows until the program restarts or the hall closes:
  // their servers are not the hall's, and nothing new is entered from here on.
  view_.askYesNo(std::string(), question, [this](bool yes) {
    if (yes) {
      view_.restartProgram();
    } else {
      closingQuietly_ = true;
      view_.closeHall();
    }
  });
}

void HallSession::dispatch(base::TickMs now, std::uint32_t ip, std::uint16_t,
                           std::span<const std::uint8_t> record) {
  if (!started_ || ended_ || closed_) return;
  inboundNow_ = now;
  inboundIp_ = ip;
  dispatchRecord(record);
}

void HallSession::onHallProbeAck(const proto::HallProbeAck&) {
  if (!login_.connected()) login_.onProbeAck(inboundNow_, inboundIp_);
}

void HallSession::onHallLoginAck(const proto::HallLoginAck& m) { login_.onLoginAck(m); }

// The registration dialog talks to the server on its own endpoint; an answer reaching the hall
// belongs to nobody here.
void HallSession::onRegisterAck(const proto::RegisterAck&) {}

void HallSession::onHallKeepAliveAck(const proto::HallKeepAliveAck& m) {
  shared_.own.keepAliveA = m.keepAliveA;
  shared_.own.keepAliveB = m.keepAliveB;
  lastKeepAliveAck_ = inboundNow_;
  ++keepAliveAnswers_;
}

void HallSession::onHallWeekStars(const proto::HallWeekStars& m) { shared_.weekStars = m.stars; }

void HallSession::onHallMonthStars(const proto::HallMonthStars& m) {
  shared_.monthStars = m.stars;
}

void HallSession::onHallKingQueenRights(const proto::HallKingQueenRights& m) {
  shared_.castleRights = m;
  shared_.castleRightsKnown = true;
}

void HallSession::onHallProfileSaved(const proto::HallProfileSaved& m) {
  view_.profileSaved(m.result);
}

void HallSession::onHallKicked(const proto::HallKicked& m) {
  if (m.userId != shared_.own.userId) return;
  endSession("用户在别处登录，被迫下线。是否重新登录？");
}

void HallSession::onHallKingQueen(const proto::HallKingQueen& m) {
  KingQueen& kq = shared_.kingQueen;
  kq.last = m;
  kq.known = true;
  // The server's times move by the whole seconds the local clock is ahead of the server's.
  // Times that are no numbers (they come from the wire) are kept as they are.
  double shiftDays = 0;
  const double local = localNow_ ? localNow_() : 0;
  const double diffSeconds = (local - m.serverTime) * kSecondsPerDay;
  if (std::isfinite(diffSeconds)) shiftDays = std::trunc(diffSeconds) / kSecondsPerDay;
  kq.time1Local = std::isfinite(m.time1) ? m.time1 + shiftDays : m.time1;
  kq.time2Local = std::isfinite(m.time2) ? m.time2 + shiftDays : m.time2;
  view_.kingQueenChanged(m.kind, m.value, m.serverTime);
}

bool HallSession::onPageLink(base::TickMs now, const std::string& url) {
  if (closed_) return false;
  const PageLink link = parsePageLink(url);
  switch (link.kind) {
    case PageLink::Kind::Room:
      if (proto::namesARoom(link.roomId) && !ended_) {
        enterParam_ = link.enterParam;
        enterFromPage(now, link.roomId);
      }
      return true;
    case PageLink::Kind::WebGame:
      if (link.gameUserId == shared_.own.userId && !ended_) {
        sendWebGame(link.gameName, link.gameValueA, link.gameValueB);
      }
      return true;
    case PageLink::Kind::GameCentre:
      view_.startGameCentre();
      return true;
    case PageLink::Kind::None:
      break;
  }
  return false;
}

bool HallSession::roomOpen(proto::RoomId roomId) const {
  return std::any_of(rooms_.begin(), rooms_.end(), [roomId](const OpenRoom& r) { return r.id == roomId; });
}

std::vector<std::int32_t> HallSession::rooms() const {
  std::vector<std::int32_t> ids;
  for (const OpenRoom& r : rooms_) ids.push_back(r.id);
  return ids;
}

Room* HallSession::room(proto::RoomId roomId) {
  for (OpenRoom& r : rooms_) {
    if (r.id == roomId) return r.room.get();
  }
  return nullptr;
}

bool HallSession::mayEnterFromPage(base::TickMs now) const {
  return base::elapsedMs(now, lastEnterTick_) >= kEnterRoomSpacingMs;
}

void HallSession::enterFromPage(base::TickMs now, proto::RoomId roomId) {
  if (!mayEnterFromPage(now)) {
    view_.showMessage(kEnterTitle, "进入房间过快，请稍后再试！", false);
    return;
  }
  lastEnterTick_ = now;
  if (roomOpen(roomId)) {
    view_.raiseRoomWindow(roomId);
    return;
  }
  if (roomLimitReached()) {
    view_.showMessage(kEnterTitle, kRoomLimitText, false);
    return;
  }
  sendFindRoom(roomId);
}

bool HallSession::roomLimitReached() const {
  return static_cast<std::int64_t>(rooms_.size()) >= shared_.own.maxRooms;
}

void HallSession::onOpenRoom(proto::RoomId roomId, std::uint8_t param, proto::RoomId fromRoomId) {
  if (ended_ || closed_) return;
  enterParam_ = param;
  if (roomOpen(roomId)) {
    view_.raiseRoomWindow(roomId);
    return;
  }
  if (roomLimitReached()) {
    // Yes leaves the room the link was clicked in, so the limit still holds once the new
    // room opens.
    view_.askYesNo(kEnterTitle, "您不能进入更多房间，是否退出当前房间？",
                   [this, roomId, fromRoomId](bool yes) {
                     if (!yes || ended_ || closed_) return;
                     closeRoom(fromRoomId);
                     sendFindRoom(roomId);
                   });
    return;
  }
  sendFindRoom(roomId);
}

void HallSession::sendFindRoom(proto::RoomId roomId) {
  view_.showStatus("正在获取服务器信息");
  auto m = withSession(proto::HallFindRoom{}, shared_.own);
  m.roomId = roomId;
  requests_.findSent(roomId);
  send_(login_.serverIp(), kHallPort, proto::build(m));
}

void HallSession::onHallFindRoomAck(const proto::HallFindRoomAck& m) {
  if (!requests_.takeFindAnswer(m.roomId)) return;
  view_.showStatus("得到服务器应答");
  if (m.result != proto::kFindRoomOk) {
    const char* text = nullptr;
    switch (m.result) {
      case proto::kFindRoomMissing: text = "房间不存在！"; break;
      case proto::kFindRoomServerClosed: text = "房间服务器关闭！"; break;
      case proto::kFindRoomNotLoggedIn: text = "用户未登陆大厅！"; break;
      case proto::kFindRoomPopularOnly: text = "您的号码只能进人气房间！"; break;
      default: break;
    }
    if (text) view_.showMessage(kEnterTitle, text, false);
    view_.hideStatus();
    return;
  }
  const std::uint16_t port = proto::roomPortForLine(m.selector);
  if (port == 0) {
    // An unknown selector names no room port: nothing more is sent.
    view_.hideStatus();
    return;
  }
  view_.showStatus("请求得到房间信息");
  sendEnterRoom(m.roomId, login_.serverIp(), port, std::string());
}

void HallSession::sendEnterRoom(proto::RoomId roomId, std::uint32_t ip, std::uint16_t port,
                                const std::string& roomPassword) {
  proto::HallEnterRoom m;
  m.userId = shared_.own.userId;
  m.roomId = roomId;
  m.sessionKey = shared_.own.sessionKey;
  m.password = shared_.own.password;
  m.roomPassword = roomPassword;
  m.hasCamera = shared_.own.hasCamera;
  m.enterParam = enterParam_;
  m.destIP = ip;
  m.destPort = port;
  requests_.enterSent(roomId, ip, port);
  send_(ip, port, proto::build(m));
}

void HallSession::onHallEnterRoomAck(const proto::HallEnterRoomAck& m) {
  // No link ever asks for a room id below 1: such an answer (a cut-off record reads as room
  // 0) names no room.
  if (!proto::namesARoom(m.roomId)) return;
  // An answer for a room not being entered (nobody asked, or its password prompt was
  // cancelled) opens nothing and asks for nothing.
  if (!requests_.takeEnterAnswer(m.roomId)) return;
  view_.showStatus("得到房间信息");
  RoomEntry entry;
  entry.roomId = m.roomId;
  entry.self = m.self;
  entry.room = m.room;
  entry.room.welcomeStyle = std::string(base::trimBlanks(entry.room.welcomeStyle));
  entry.room.serverIP = m.serverIP;
  entry.room.serverPort = m.serverPort;
  entry.wordFilter = shared_.chatFilter;
  entry.roles = shared_.roles;
  entry.hall = &shared_;

  const std::string error(base::trimBlanks(m.errorText));
  if (error == proto::kRoomPasswordWrongText) {
    const proto::RoomId roomId = m.roomId;
    const std::uint32_t ip = m.serverIP;
    const std::uint16_t port = m.serverPort;
    view_.askRoomPassword([this, roomId, ip, port](bool ok, const std::string& password) {
      if (ok && !ended_ && !closed_) sendEnterRoom(roomId, ip, port, password);
    });
  } else if (!error.empty()) {
    view_.showMessage(kEnterTitle, base::stripAngleBrackets(error), false);
  } else if (roomOpen(m.roomId)) {
    // Answered twice: the window is already there.
  } else if (roomLimitReached()) {
    // Several requests may be out at once: the limit is checked again where a room opens.
    view_.showMessage(kEnterTitle, kRoomLimitText, false);
  } else {
    if (std::unique_ptr<Room> room = view_.openRoomWindow(entry)) {
      rooms_.push_back(OpenRoom{m.roomId, std::move(room)});
    }
    view_.showStatus("正在初始化房间");
  }
  view_.hideStatus();
}

void HallSession::tickRooms() {
  for (OpenRoom& r : rooms_) {
    if (!r.room->ended()) r.room->tick();
  }
  // A room ends inside its own calls (a put-out arrives, the user closes its window): it is
  // dropped here, after those calls returned.
  std::vector<std::int32_t> ended;
  for (const OpenRoom& r : rooms_) {
    if (r.room->ended()) ended.push_back(r.id);
  }
  for (std::int32_t id : ended) dropRoom(id);
}

void HallSession::closeRoom(proto::RoomId roomId) {
  Room* open = room(roomId);
  if (!open) return;
  open->close();
  dropRoom(roomId);
}

void HallSession::dropRoom(proto::RoomId roomId) {
  auto it = std::find_if(rooms_.begin(), rooms_.end(), [roomId](const OpenRoom& r) { return r.id == roomId; });
  if (it == rooms_.end()) return;
  // Out of the list first, so nothing reaches the room while it goes. Its window goes before
  // it: the window's frames read the room's parts until they are destroyed.
  std::unique_ptr<Room> gone = std::move(it->room);
  rooms_.erase(it);
  view_.closeRoomWindow(roomId, gone->exitMessage());
}

void HallSession::sendWebGame(const std::string& gameName, std::int32_t valueA, std::int32_t valueB) {
  if (closed_) return;
  proto::HallWebGame m;
  m.userId = shared_.own.userId;
  m.nick = shared_.own.nick;
  m.gameName = gameName;
  m.value1 = valueA;
  m.value2 = valueB;
  send_(login_.serverIp(), kHallPort, proto::build(m));
}

void HallSession::close() {
  if (closed_) return;
  closed_ = true;
  requests_.clear();
  if (login_.connected()) {
    send_(login_.serverIp(), kHallPort,
          proto::build(withSession(proto::HallLogout{}, shared_.own)));
  }
  while (!rooms_.empty()) {
    const proto::RoomId roomId = rooms_.back().id;
    rooms_.back().room->close();
    dropRoom(roomId);
  }
  shared_.roles.reset();
}

}  // namespace session
