#include "server/dispatcher.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "base/net_address.h"
#include "base/ole_date.h"
#include "server/password_hash.h"

namespace server {

namespace {

// The answers a client shows; they are the system's own texts.
constexpr std::string_view kTextLoginWrong = "登录号码错误！";
constexpr std::string_view kTextGuestsClosed = "登录号码及密码不能为空！";
constexpr std::string_view kTextRoomMissing = "房间不存在！";
constexpr std::string_view kTextRoomClosed = "房间服务器关闭！";
constexpr std::string_view kTextPopularOnly = "您的号码只能进人气房间！";
constexpr std::string_view kGuestNick = "游客";

constexpr base::TickMs kEndedMemoryMs = 600000;

bool isDigestText(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// What a handler reads: a message of a listed command that is shorter is dropped before
// it gets there; a command that is not listed is not this port's.
struct Route {
  std::uint32_t command;
  std::size_t minBytes;
};

template <std::size_t N>
bool admit(const Route (&routes)[N], std::uint32_t command, std::size_t size,
           DropCounters& drops) {
  const Route* route = std::find_if(std::begin(routes), std::end(routes),
                                    [&](const Route& r) { return r.command == command; });
  if (route == std::end(routes)) {
    ++drops.unknownCommand;
    return false;
  }
  if (size < route->minBytes) {
    ++drops.tooShort;
    return false;
  }
  return true;
}

std::string who(std::int32_t userId, std::uint32_t ip, std::uint16_t port) {
  return "user=" + std::to_string(userId) + " from=" + base::ipToText(ip) + ":" +
         std::to_string(port);
}

}  // namespace

Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log)
    : store_(store), config_(config), log_(log), nextGuestId_(kFirstGuestRoomId) {
  const std::string& address =
      config.publicAddress.empty() ? config.bindAddress : config.publicAddress;
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) == 1) publicIP_ = parsed.s_addr;
}

std::size_t Dispatcher::roomMemberCount(std::uint32_t roomId) const {
  auto it = rooms_.find(roomId);
  return it == rooms_.end() ? 0 : it->second.size();
}

bool Dispatcher::isRoomPort(std::uint16_t port) const {
  return std::find(config_.roomPorts.begin(), config_.roomPorts.end(), port) !=
         config_.roomPorts.end();
}

void Dispatcher::send(Out& out, std::uint16_t localPort, std::uint32_t ip, std::uint16_t port,
                      proto::Bytes data) {
  out.push_back(Datagram{localPort, ip, port, std::move(data)});
}

std::int32_t Dispatcher::freshSessionKey() {
  for (;;) {
    auto key = static_cast<std::int32_t>(random32());
    if (key != 0 && !sessions_.contains(key) && !ended_.contains(key)) return key;
  }
}

std::uint32_t Dispatcher::freshSessionValue() {
  for (;;) {
    std::uint32_t value = random32();
    if (value == 0 || pending_.contains(value)) continue;
    bool used = false;
    for (const auto& [roomId, members] : rooms_) {
      for (const auto& [userId, m] : members) used = used || m.sessionValue == value;
    }
    if (!used) return value;
  }
}

std::vector<Datagram> Dispatcher::handle(const Datagram& in, base::TickMs now) {
  Out out;
  auto command = proto::messageCommand(in.data);
  if (!command) {
    ++drops_.malformed;
    return out;
  }
  if (in.localPort == config_.hallPort) {
    onHall(*command, in, now, out);
  } else if (isRoomPort(in.localPort)) {
    onRoomPort(*command, in, now, out);
  } else {
    ++drops_.unknownCommand;
  }
  return out;
}

void Dispatcher::onHall(std::uint32_t command, const Datagram& in, base::TickMs now, Out& out) {
  static constexpr Route kRoutes[] = {
      {proto::cmdHallProbe, proto::recordFieldsEnd<proto::HallProbe>()},
      {proto::cmdHallLogin, proto::recordFieldsEnd<proto::HallLogin>()},
      {proto::cmdRegister, proto::recordFieldsEnd<proto::Registration>()},
      {proto::cmdHallKeepAlive, proto::recordFieldsEnd<proto::HallKeepAlive>()},
      {proto::cmdHallLogout, proto::recordFieldsEnd<proto::HallLogout>()},
      {proto::cmdHallFindRoom, proto::recordFieldsEnd<proto::HallFindRoom>()},
      {proto::cmdHallWebGame, proto::recordFieldsEnd<proto::HallWebGame>()},
  };
  if (!admit(kRoutes, command, in.data.size(), drops_)) return;
  switch (command) {
    case proto::cmdHallProbe: onProbe(in, out); break;
    case proto::cmdHallLogin: onLogin(in, now, out); break;
    case proto::cmdRegister: onRegister(in, out); break;
    case proto::cmdHallKeepAlive: onHallKeepAlive(in, now, out); break;
    case proto::cmdHallLogout: onLogout(in, now, out); break;
    case proto::cmdHallFindRoom: onFindRoom(in, now, out); break;
    case proto::cmdHallWebGame: onWebGame(in); break;
    default: break;
  }
}

void Dispatcher::onRoomPort(std::uint32_t command, const Datagram& in, base::TickMs now,
                            Out& out) {
  // The hall's room entry arrives here too: it is sent to the room's line port.
  static constexpr Route kRoutes[] = {
      {proto::cmdHallEnterRoom, proto::recordFieldsEnd<proto::HallEnterRoom>()},
      {proto::cmdRoomJoin, proto::recordFieldsEnd<proto::RoomJoin>()},
      {proto::cmdRoomKeepAlive, proto::room_prefix_layout::kSize},
      {proto::cmdRoomLeave, proto::room_prefix_layout::kSize},
  };
  if (!admit(kRoutes, command, in.data.size(), drops_)) return;
  switch (command) {
    case proto::cmdHallEnterRoom: onEnterRoom(in, now, out); break;
    case proto::cmdRoomJoin: onRoomJoin(in, now, out); break;
    case proto::cmdRoomKeepAlive: onRoomKeepAlive(in, now, out); break;
    case proto::cmdRoomLeave: onRoomLeave(in, out); break;
    default: break;
  }
}

Dispatcher::HallSession* Dispatcher::checkedSession(std::int32_t sessionKey,
                                                    std::int32_t userId, const Datagram& in) {
  auto it = sessions_.find(sessionKey);
  if (it == sessions_.end() || it->second.userId != userId || it->second.ip != in.ip ||
      it->second.port != in.port) {
    ++drops_.badSession;
    if (log_.enabled(LogLevel::Debug)) log_.debug("dropped: no such session, " + who(userId, in.ip, in.port));
    return nullptr;
  }
  return &it->second;
}

void Dispatcher::onProbe(const Datagram& in, Out& out) {
  send(out, in.localPort, in.ip, in.port,
       proto::build(proto::HallProbeAck{publicIP_, config_.hallPort}));
}

proto::HallLoginAck Dispatcher::loginRefusal(std::string_view text) const {
  proto::HallLoginAck ack;
  ack.errorText = std::string(text);
  return ack;
}

void Dispatcher::onLogin(const Datagram& in, base::TickMs now, Out& out) {
  auto login = proto::read<proto::HallLogin>(in.data);
  if (!login) return;
  HallSession session{login->userId, 0, {}, in.ip, in.port, now};
  proto::HallLoginAck ack;
  ack.self.level = kLevelRegistered;
  if (login->userId == 0 && login->password.empty()) {
    if (!config_.allowGuests) {
      send(out, in.localPort, in.ip, in.port, proto::build(loginRefusal(kTextGuestsClosed)));
      log_.info("login refused (guests closed) " + who(0, in.ip, in.port));
      return;
    }
    session.roomUserId = nextGuestId_++;
    session.nick = std::string(kGuestNick);
    ack.self.level = kLevelGuest;
  } else {
    std::optional<Account> account;
    if (login->userId > 0 && isDigestText(login->password)) account = store_.account(login->userId);
    // Unknown ids and wrong passwords get the same answer: no one learns which ids exist.
    if (!account || !verifyPassword(lower(login->password), account->password)) {
      send(out, in.localPort, in.ip, in.port, proto::build(loginRefusal(kTextLoginWrong)));
      log_.info("login refused " + who(login->userId, in.ip, in.port));
      return;
    }
    // A second login of the same user ends the first session, which is told so.
    std::vector<std::int32_t> earlier;
    for (const auto& [key, s] : sessions_) {
      if (s.userId == login->userId) earlier.push_back(key);
    }
    for (std::int32_t key : earlier) {
      const HallSession& old = sessions_.at(key);
      send(out, config_.hallPort, old.ip, old.port,
           proto::build(proto::HallKicked{login->userId}));
      endSession(key, "kicked (logged in elsewhere)", now, out);
    }
    session.roomUserId = static_cast<std::uint32_t>(account->id);
    session.nick = account->nick;
    ack.self.password = lower(login->password);
    ack.self.level = account->level;
    ack.self.isHide = account->isHide;
    ack.self.maxRooms = account->maxRooms;
  }
  std::int32_t key = freshSessionKey();
  sessions_[key] = session;
  ack.hallUrl = config_.hallUrl;
  ack.roomPictureBase = config_.roomPictureBase;
  ack.chatFilter = config_.chatFilter;
  ack.bitrateUnit = config_.bitrateUnit;
  ack.self.userId = session.userId;
  ack.self.nick = session.nick;
  if (ack.self.maxRooms <= 0) ack.self.maxRooms = config_.maxRooms;
  ack.self.sessionKey = key;
  ack.self.keepAliveA = static_cast<std::int32_t>(random32());
  ack.self.keepAliveB = static_cast<std::int16_t>(random32());
  send(out, in.localPort, in.ip, in.port, proto::build(ack));
  pushHallState(in, out);
  log_.info("login " + who(session.userId, in.ip, in.port) +
            (session.userId == 0 ? " guest=" + std::to_string(session.roomUserId) : ""));
}

void Dispatcher::pushHallState(const Datagram& to, Out& out) {
  send(out, to.localPort, to.ip, to.port,
       proto::build(proto::HallWeekStars{config_.weekStars}));
  send(out, to.localPort, to.ip, to.port,
       proto::build(proto::HallMonthStars{config_.monthStars}));
  if (!config_.castle.enabled) return;
  double now = base::oleNowLocal();
  proto::HallKingQueen castle{config_.castle.kind, now, config_.castle.value,
                              config_.castle.kingId, config_.castle.queenId, now, now};
  send(out, to.localPort, to.ip, to.port, proto::build(castle));
  proto::HallKingQueenRights rights;
  if (auto king = store_.roleTemplate(TemplateKind::Castle, 0)) rights.king = king->rights;
  if (auto queen = store_.roleTemplate(TemplateKind::Castle, 1)) rights.queen = queen->rights;
  send(out, to.localPort, to.ip, to.port, proto::build(rights));
}

void Dispatcher::onRegister(const Datagram& in, Out& out) {
  auto reg = proto::read<proto::Registration>(in.data);
  if (!reg) return;
  proto::RegisterAck ack{0, 1};
  std::string nick = reg->nick;
  nick.erase(0, nick.find_first_not_of(' '));
  if (!nick.empty() && isDigestText(reg->password)) {
    Account account;
    account.nick = nick;
    account.level = kLevelRegistered;
    account.maxRooms = config_.maxRooms;
    account.profile = Profile{reg->picture, reg->sex,   reg->age,   reg->country,
                              reg->province, reg->phone, reg->mobile, reg->email,
                              reg->qq,      reg->note};
    account.password = hashPassword(lower(reg->password), config_.passwordIterations);
    std::int32_t id = store_.addAccount(account);
    if (id != 0) ack = proto::RegisterAck{id, 0};
  }
  send(out, in.localPort, in.ip, in.port, proto::build(ack));
  log_.info(ack.result == 0 ? "registered " + who(ack.newUserId, in.ip, in.port)
                            : "registration refused from=" + base::ipToText(in.ip));
}

void Dispatcher::onHallKeepAlive(const Datagram& in, base::TickMs now, Out& out) {
  auto m = proto::read<proto::HallKeepAlive>(in.data);
  if (!m) return;
  HallSession* session = checkedSession(m->sessionKey, m->userId, in);
  if (!session) return;
  session->lastHeard = now;
  proto::HallKeepAliveAck ack{m->userId, 0, static_cast<std::int32_t>(random32()),
                              static_cast<std::int16_t>(random32())};
  send(out, in.localPort, in.ip, in.port, proto::build(ack));
}

void Dispatcher::onLogout(const Datagram& in, base::TickMs now, Out& out) {
  auto m = proto::read<proto::HallLogout>(in.data);
  if (!m || !checkedSession(m->sessionKey, m->userId, in)) return;
  endSession(m->sessionKey, "logout", now, out);
}

void Dispatcher::endSession(std::int32_t sessionKey, const char* why, base::TickMs now,
                            Out& out) {
  auto it = sessions_.find(sessionKey);
  if (it == sessions_.end()) return;
  HallSession session = it->second;
  sessions_.erase(it);
  ended_[sessionKey] = Ended{session.ip, session.port, session.userId, now};
  std::erase_if(pending_, [&](const auto& p) { return p.second.sessionKey == sessionKey; });
  std::vector<std::pair<std::uint32_t, std::uint32_t>> presences;
  for (const auto& [roomId, members] : rooms_) {
    for (const auto& [userId, m] : members) {
      if (m.sessionKey == sessionKey) presences.emplace_back(roomId, userId);
    }
  }
  for (auto [roomId, userId] : presences) removeMember(roomId, userId, why, out);
  log_.info(std::string(why) + " " + who(session.userId, session.ip, session.port));
}

void Dispatcher::onFindRoom(const Datagram& in, base::TickMs now, Out& out) {
  auto m = proto::read<proto::HallFindRoom>(in.data);
  if (!m) return;
  proto::HallFindRoomAck ack{m->roomId, proto::kFindRoomOk, 0};
  auto ended = ended_.find(m->sessionKey);
  if (ended != ended_.end() && ended->second.userId == m->userId &&
      ended->second.ip == in.ip && ended->second.port == in.port) {
    // The same client after its session ended (logged out, kicked, timed out).
    ack.result = proto::kFindRoomNotLoggedIn;
    send(out, in.localPort, in.ip, in.port, proto::build(ack));
    return;
  }
  HallSession* session = checkedSession(m->sessionKey, m->userId, in);
  if (!session) return;
  session->lastHeard = now;
  auto room = store_.room(m->roomId);
  if (!room) {
    ack.result = proto::kFindRoomMissing;
  } else if (room->closed || proto::roomPortForLine(room->info.line) == 0) {
    ack.result = proto::kFindRoomServerClosed;
  } else if (session->userId == 0 && !room->allowGuests) {
    ack.result = proto::kFindRoomPopularOnly;
  } else {
    ack.selector = room->info.line;
  }
  send(out, in.localPort, in.ip, in.port, proto::build(ack));
}

proto::RoomInfo Dispatcher::roomRecordFor(const Room& room) const {
  proto::RoomInfo info = room.info;
  // Whoever enters gets the room record; its password is for the owner's settings only.
  info.password.clear();
  info.serverIP = publicIP_;
  std::uint16_t line = room.info.line;
  info.serverPort = line >= 1 && line <= config_.roomPorts.size() ? config_.roomPorts[line - 1] : 0;
  return info;
}

proto::SelfInfo Dispatcher::selfInfoFor(const HallSession& session, const Room& room,
                                        std::uint32_t sessionValue) {
  proto::SelfInfo self;
  self.userId = session.roomUserId;
  self.sessionValue = sessionValue;
  self.nick = session.nick;
  self.level = kLevelGuest;
  if (session.userId != 0) {
    if (auto account = store_.account(session.userId)) {
      self.level = account->level;
      self.memberType = account->memberType;
    }
    if (room.info.ownerId == static_cast<std::uint32_t>(session.userId)) {
      self.roomRole = kRoleOwner;
    } else if (std::find(room.info.viceOwners.begin(), room.info.viceOwners.end(),
                         static_cast<std::uint32_t>(session.userId)) != room.info.viceOwners.end()) {
      self.roomRole = kRoleViceOwner;
    } else {
      self.roomRole = store_.roomRole(static_cast<std::int32_t>(room.info.roomId), session.userId);
    }
  }
  if (auto level = store_.roleTemplate(TemplateKind::Level, self.level)) {
    self.levelRights = level->rights;
  }
  if (self.roomRole != kRoleNone) {
    if (auto role = store_.roleTemplate(TemplateKind::Role, self.roomRole)) {
      self.roleRights = role->rights;
      self.role = proto::RoleBlock{self.roomRole, role->picture, role->name, role->color,
                                   role->sortKey};
    }
  }
  return self;
}

proto::RoomUser Dispatcher::roomUserFor(const HallSession& session, const proto::SelfInfo& self) {
  proto::RoomUser user;
  user.userId = self.userId;
  user.nick = self.nick;
  user.level = self.level;
  user.memberType = self.memberType;
  user.roomRole = self.roomRole;
  user.role = self.role;
  if (auto level = store_.roleTemplate(TemplateKind::Level, self.level)) {
    user.levelName = level->name;
    user.levelPicture = level->picture;
    user.levelColor = level->color;
    user.levelSortKey = level->sortKey;
  }
  if (session.userId != 0) {
    if (auto account = store_.account(session.userId)) {
      user.headPicture = account->profile.headPicture;
      user.stealth = account->isHide != 0;
    }
  }
  return user;
}

void Dispatcher::onEnterRoom(const Datagram& in, base::TickMs now, Out& out) {
  auto m = proto::read<proto::HallEnterRoom>(in.data);
  if (!m) return;
  HallSession* session = checkedSession(m->sessionKey, m->userId, in);
  if (!session) return;
  proto::HallEnterRoomAck ack;
  ack.roomId = m->roomId;
  auto room = store_.room(m->roomId);
  if (!room) {
    ack.errorText = std::string(kTextRoomMissing);
  } else if (room->closed || proto::roomPortForLine(room->info.line) == 0) {
    ack.errorText = std::string(kTextRoomClosed);
  } else if (session->userId == 0 && !room->allowGuests) {
    ack.errorText = std::string(kTextPopularOnly);
  } else {
    ack.room = roomRecordFor(*room);
    ack.serverIP = ack.room.serverIP;
    ack.serverPort = ack.room.serverPort;
    if (!room->info.password.empty() && m->roomPassword != room->info.password) {
      ack.errorText = std::string(proto::kRoomPasswordWrongText);
      log_.info("room password refused room=" + std::to_string(m->roomId) + " " +
                who(m->userId, in.ip, in.port));
    } else {
      std::uint32_t value = freshSessionValue();
      ack.self = selfInfoFor(*session, *room, value);
      pending_[value] = PendingEntry{m->sessionKey, room->info.roomId, ack.room.serverPort, now,
                                     roomUserFor(*session, ack.self)};
    }
  }
  send(out, in.localPort, in.ip, in.port, proto::build(ack));
}

void Dispatcher::onWebGame(const Datagram& in) {
  auto m = proto::read<proto::HallWebGame>(in.data);
  if (!m) return;
  // The report carries no session key: it must come from a session's own address.
  auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) {
    return s.second.userId == m->userId && s.second.ip == in.ip && s.second.port == in.port;
  });
  if (it == sessions_.end()) {
    ++drops_.badSession;
    return;
  }
  store_.addWebGameReport(m->userId, m->nick, m->gameName, m->value1, m->value2);
  log_.debug("web game \"" + m->gameName + "\" " + who(m->userId, in.ip, in.port));
}

void Dispatcher::onRoomJoin(const Datagram& in, base::TickMs now, Out& out) {
  auto m = proto::read<proto::RoomJoin>(in.data);
  if (!m) return;
  auto entry = pending_.find(m->sessionValue);
  auto session = entry == pending_.end() ? sessions_.end() : sessions_.find(entry->second.sessionKey);
  // The room's own endpoint has its own port; the address must be the hall session's.
  if (entry == pending_.end() || session == sessions_.end() ||
      entry->second.user.userId != m->userId || entry->second.roomId != m->roomId ||
      entry->second.roomPort != in.localPort || session->second.ip != in.ip) {
    ++drops_.badSession;
    return;
  }
  RoomMember member{entry->second.sessionKey, m->sessionValue, in.ip, in.port, in.localPort, now,
                    entry->second.user};
  pending_.erase(entry);
  auto& members = rooms_[m->roomId];
  bool again = members.contains(m->userId);
  members[m->userId] = member;

  send(out, in.localPort, in.ip, in.port,
       proto::build(proto::RoomJoinAck{m->userId, m->roomId, in.ip, in.port, {}}));
  proto::RoomUserList list{m->roomId, base::oleNowLocal(), {}};
  for (const auto& [userId, other] : members) {
    list.users.push_back(other.user);
    if (list.users.size() == proto::kUserListChunk) {
      send(out, in.localPort, in.ip, in.port, proto::build(list));
      list.users.clear();
    }
  }
  if (!list.users.empty()) send(out, in.localPort, in.ip, in.port, proto::build(list));
  send(out, in.localPort, in.ip, in.port,
       proto::build(proto::RoomMediaServers{m->roomId, config_.mediaServers}));
  if (!again) {
    auto notice = proto::build(proto::RoomUserEntered{m->roomId, member.user});
    for (const auto& [userId, other] : members) {
      if (userId != m->userId) send(out, other.localPort, other.ip, other.port, notice);
    }
  }
  log_.info("enter room=" + std::to_string(m->roomId) + " " +
            who(static_cast<std::int32_t>(m->userId), in.ip, in.port));
}

Dispatcher::RoomMember* Dispatcher::checkedMember(const proto::RoomPrefix& p, const Datagram& in) {
  auto room = rooms_.find(p.roomId);
  if (room != rooms_.end()) {
    auto it = room->second.find(p.userId);
    if (it != room->second.end() && it->second.sessionValue == p.sessionValue &&
        it->second.ip == in.ip && it->second.port == in.port && it->second.localPort == in.localPort) {
      return &it->second;
    }
  }
  ++drops_.badSession;
  return nullptr;
}

void Dispatcher::onRoomKeepAlive(const Datagram& in, base::TickMs now, Out& out) {
  auto m = proto::read<proto::RoomKeepAlive>(in.data);
  if (!m) return;
  const proto::RoomPrefix& p = m->prefix;
  RoomMember* member = checkedMember(p, in);
  if (!member) return;
  member->lastHeard = now;
  auto hall = sessions_.find(member->sessionKey);
  if (hall != sessions_.end() && hall->second.userId == 0) hall->second.lastHeard = now;
  send(out, in.localPort, in.ip, in.port,
       proto::build(proto::RoomKeepAliveAck{p.userId, p.roomId, in.ip, in.port}));
}

void Dispatcher::onRoomLeave(const Datagram& in, Out& out) {
  auto m = proto::read<proto::RoomLeave>(in.data);
  if (!m || !checkedMember(m->prefix, in)) return;
  removeMember(m->prefix.roomId, m->prefix.userId, "leave", out);
}

void Dispatcher::removeMember(std::uint32_t roomId, std::uint32_t userId, const char* why,
                              Out& out) {
  auto room = rooms_.find(roomId);
  if (room == rooms_.end()) return;
  auto it = room->second.find(userId);
  if (it == room->second.end()) return;
  RoomMember gone = it->second;
  room->second.erase(it);
  auto notice = proto::build(proto::RoomUserLeft{userId, roomId});
  for (const auto& [otherId, other] : room->second) {
    send(out, other.localPort, other.ip, other.port, notice);
  }
  if (room->second.empty()) rooms_.erase(room);
  log_.info(std::string(why) + " room=" + std::to_string(roomId) + " " +
            who(static_cast<std::int32_t>(userId), gone.ip, gone.port));
}

std::vector<Datagram> Dispatcher::tick(base::TickMs now) {
  Out out;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> silent;
  for (const auto& [roomId, members] : rooms_) {
    for (const auto& [userId, m] : members) {
      if (base::elapsedMs(now, m.lastHeard) > config_.roomTimeoutMs) silent.emplace_back(roomId, userId);
    }
  }
  for (auto [roomId, userId] : silent) removeMember(roomId, userId, "leave (time-out)", out);

  std::vector<std::int32_t> expired;
  for (const auto& [key, s] : sessions_) {
    bool inRoom = false;
    for (const auto& [roomId, members] : rooms_) {
      for (const auto& [userId, m] : members) inRoom = inRoom || m.sessionKey == key;
    }
    base::TickMs limit = s.userId == 0 ? config_.guestIdleMs : config_.hallTimeoutMs;
    if (!(s.userId == 0 && inRoom) && base::elapsedMs(now, s.lastHeard) > limit) expired.push_back(key);
  }
  for (std::int32_t key : expired) endSession(key, "logout (time-out)", now, out);

  std::erase_if(pending_, [&](const auto& p) {
    return base::elapsedMs(now, p.second.since) > config_.entryTimeoutMs;
  });
  std::erase_if(ended_, [&](const auto& e) { return base::elapsedMs(now, e.second.since) > kEndedMemoryMs; });
  return out;
}

}  // namespace server
