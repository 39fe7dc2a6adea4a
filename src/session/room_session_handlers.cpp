// The room's dispatch: its own rows (session state, notices, forced exits) are handled here;
// the rows of chat, gifts, microphones and administration go to their topic hooks.

#include <algorithm>
#include <array>
#include <string_view>

#include "base/text.h"
#include "proto/commands.h"
#include "proto/record.h"
#include "session/room_session.h"
#include "session/room_interim_records.h"

namespace session {

namespace {

// Topic command lists searched after route's switch; the first list holding a number wins, in the
// order chat, gifts, mics, admin, so a number should sit in one list only.
constexpr std::array<std::uint32_t, 6> kChatRows{9013, 19014, 19015, 9084, 20023, 8006};
constexpr std::array<std::uint32_t, 18> kGiftRows{9083,  20021, 8002, 8014, 9082,  9089,
                                                  8020,  8003,  8004, 8008, 81020, 20019,
                                                  20219, 8009,  8010, 10140, 20221, 20031};
constexpr std::array<std::uint32_t, 31> kMicRows{
    40102, 8101,  8000,  8011,  18011, 20122, 9015,  8032,  8034,  8035,  30032,
    30034, 30036, 8098,  20091, 20092, 20090, 20097, 20101, 20102, 20103, 20104,
    20106, 21098, 21099, 21100, 21101, 21106, 19013, 81014, 81015};
constexpr std::array<std::uint32_t, 20> kAdminRows{19002, 19010, 8007,  19112, 9019,
                                                   9018,  9020,  8028,  80002, 80005,
                                                   80008, 80011, 80026, 80016, 80019,
                                                   80022, 80102, 80104, 80106, 80108};

template <std::size_t N>
bool listed(const std::array<std::uint32_t, N>& rows, std::uint32_t command) {
  return std::find(rows.begin(), rows.end(), command) != rows.end();
}

// Where an answer that settles a timed request carries the request's key.
std::optional<std::size_t> settledKeyOffset(std::uint32_t answer) {
  switch (answer) {
    case 19002: return 20;  // the profile's user id
    case 19004: return 21;
    case 19010: return 20;
    case 19112: return 21;
    case 20021: return 20;
    case 20023: return 26;
    case 20031: return 8;
    case 20097: return 20;
    case 20090: return 51;
    default: return std::nullopt;
  }
}

bool blank(std::string_view text) {
  return base::trimBlanks(text).empty();
}

}  // namespace

void RoomSession::dispatch(base::TickMs now, std::uint32_t ip, std::uint16_t port,
                           proto::ByteView message) {
  // Before entering and after ending, messages are dropped without being counted anywhere.
  if (state_ != RoomState::Entered && state_ != RoomState::Joined) return;
  // Only the room server speaks for the room.
  if (ip != serverIp_ || port != serverPort_) {
    ++strangers_;
    return;
  }
  const std::optional<std::uint32_t> command = proto::messageCommand(message);
  // A message without a readable command is dropped before dispatched_ counts it.
  if (!command) return;
  // Handlers read now_ as the message's time, e.g. onKeepAliveAck stamps lastHeard_ with it.
  now_ = now;
  ++dispatched_;
  // Settling comes before routing and does not depend on the record decoding, so a handler or hook
  // always sees the request as already answered.
  if (auto keyAt = settledKeyOffset(*command)) {
    watcher_.settle(*command, proto::RecordReader(message).u32(*keyAt));
  }
  route(*command, message);
}

void RoomSession::route(std::uint32_t command, proto::ByteView message) {
  switch (command) {
    case proto::cmdRoomKeepAliveAck:
      // A keep-alive answer that fails to read is dropped, so it does not refresh lastHeard_.
      if (auto m = proto::read<proto::RoomKeepAliveAck>(message)) onKeepAliveAck(*m);
      return;
    case proto::cmdRoomJoinAck:
      if (auto m = proto::read<proto::RoomJoinAck>(message)) onJoinAck(*m);
      return;
    case proto::cmdRoomUserList:
      if (auto m = proto::read<proto::RoomUserList>(message)) onUserList(*m);
      return;
    case proto::cmdRoomUserEntered:
      if (auto m = proto::read<proto::RoomUserEntered>(message)) onUserEntered(*m);
      return;
    case proto::cmdRoomUserLeft:
      if (auto m = proto::read<proto::RoomUserLeft>(message)) onUserLeft(*m);
      return;
    case proto::cmdRoomMediaServers:
      if (auto m = proto::read<proto::RoomMediaServers>(message)) onMediaServers(*m);
      return;
    case proto::cmdRoomInfoChanged: onInfoChanged(message); return;
    case proto::cmdRoomRestartNotice: onRestartNotice(message); return;
    case proto::cmdRoomSystemNotice: onSystemNotice(message); return;
    case proto::cmdRoomNotice: onNotice(message); return;
    case proto::cmdRoomClearScreen: view_.clearChatScreens(); return;
    case proto::cmdRoomForceClearDone: onForceClearDone(message); return;
    case proto::cmdRoomKickAck: onKickAck(message); return;
    case proto::cmdRoomKicked: onKicked(message); return;
    case proto::cmdRoomCollectAck: onCollectAck(message); return;
    default: break;
  }
  // Each return both forwards and stops the search; with no hook set for the topic, toHook drops
  // the message.
  if (listed(kChatRows, command)) return toHook(hooks_.chat, command, message);
  if (listed(kGiftRows, command)) return toHook(hooks_.gifts, command, message);
  if (listed(kMicRows, command)) return toHook(hooks_.mics, command, message);
  if (listed(kAdminRows, command)) return toHook(hooks_.admin, command, message);
  // Anything else is not a room command this client handles: ignored.
}

void RoomSession::toHook(RoomTopicHooks* hooks, std::uint32_t command, proto::ByteView message) {
  if (hooks) hooks->onRoomMessage(command, message);
}

void RoomSession::onKeepAliveAck(const proto::RoomKeepAliveAck& m) {
  // In this file only a keep-alive answer refreshes lastHeard_; other traffic from the server does
  // not.
  lastHeard_ = now_;
  ++keepAliveAnswers_;
  // Keeps the latest address and port the server reports for this client.
  reportedIp_ = m.reportedIP;
  reportedPort_ = m.reportedPort;
}

void RoomSession::onJoinAck(const proto::RoomJoinAck& m) {
  reportedIp_ = m.reportedIP;
  reportedPort_ = m.reportedPort;
  state_ = RoomState::Joined;

  // One trimmed style is shared by all three welcome lines.
  const std::string style(base::trimBlanks(room_.welcomeStyle));
  const auto welcomeLine = [&](std::string_view prefix, const std::string& text) {
    // Empty or all-blank texts produce no line.
    if (blank(text)) return;
    view_.showHtmlLine("<FONT STYLE=\"" + style + "\">" + std::string(prefix) + text +
                       "</FONT><BR>");
  };
  welcomeLine("☆欢迎词☆:", room_.welcome);
  welcomeLine("☆欢迎词☆:", room_.welcome2);
  welcomeLine("☆房间说明☆:", room_.description);

  const proto::SelfInfo& self = users_->self();
  // Only levels 15 and 16 with room role 0 get the chat-delay line; e.g. level 16 and
  // chatIntervalSeconds 30 give the guest wording with 30 in both places.
  if ((self.level == 15 || self.level == 16) && self.roomRole == 0 &&
      room_.chatIntervalSeconds > 0) {
    const std::string n = std::to_string(room_.chatIntervalSeconds);
    const char* who = self.level == 16 ? "您是游客用户" : "您是注册用户";
    view_.showSystemLine(SystemLine{2, ChatScreen::Private,
                                    std::string(who) + "，您进房间" + n +
                                        "秒后才能发公聊信息，公聊的间隔时间是" + n + "秒！"});
  }

  constexpr std::uint16_t kRunwayShow = 6;
  for (const proto::GiftShowRecord& show : m.giftShows) {
    proto::RecordReader in(show);
    // A show goes to runwayShows_ only when its kind is 6 and it names this room; any other kind,
    // or a kind-6 show of another room, goes to luxuryShows_.
    const bool runway = in.u16(proto::gift_show_layout::kShowKind.offset) == kRunwayShow &&
                        in.u32(proto::gift_show_layout::kRoomId.offset) == room_.roomId;
    (runway ? runwayShows_ : luxuryShows_).push_back(show);
  }
  view_.giftShowsChanged(luxuryShows_, runwayShows_);

  // A member of type 2 in a room with the honoured-guest flag asks for a private mic of kind 2,
  // and only if a mic hook is set.
  if (self.memberType == 2 && room_.honouredGuestPrivateMic && hooks_.mics) {
    hooks_.mics->requestPrivateMic(2);
  }
}

void RoomSession::onUserList(const proto::RoomUserList& m) {
  // Without a localNow function, the server clock serves as local time.
  const double nowLocal = options_.localNow ? options_.localNow() : m.serverClock;
  RoomUsers::ListArrival arrival = users_->userListArrived(m.users, m.serverClock, nowLocal, now_);
  for (const proto::RoomUser* user : arrival.announce) view_.userEntered(*user);
  view_.usersChanged();
  // Each user that RoomUsers lists in askMicStream gets its own mic stream request.
  for (std::uint32_t userId : arrival.askMicStream) {
    send(room_records::buildGetMicStream(prefix(), userId));
  }
}

void RoomSession::onUserEntered(const proto::RoomUserEntered& m) {
  const RoomUsers::Entry entry = users_->userEntered(m.user);
  // When the store added nobody, neither the view nor the user list is told.
  if (!entry.added) return;
  if (entry.announce) view_.userEntered(*entry.added);
  view_.usersChanged();
}

void RoomSession::onUserLeft(const proto::RoomUserLeft& m) {
  std::optional<RoomUsers::Departure> gone = users_->userLeft(m.userId);
  // A user the store does not know changes nothing; otherwise every public panel showing them
  // becomes 0 and their private panel entry goes before the view hears.
  if (!gone) return;
  for (std::uint32_t& userId : publicPanelUsers_) {
    if (userId == m.userId) userId = 0;
  }
  privatePanels_.erase(m.userId);
  view_.userLeft(gone->user, gone->announce);
  view_.usersChanged();
}

void RoomSession::onMediaServers(const proto::RoomMediaServers& m) {
  mediaServers_.clear();
  std::string_view rest = m.servers;
  // Splits the comma list and drops empty items: "a,,b," yields a and b, and the loop ends when
  // rest is empty or no comma is left.
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (!item.empty()) mediaServers_.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  view_.mediaServersChanged(mediaServers_);
}

void RoomSession::onInfoChanged(proto::ByteView message) {
  proto::RoomInfo changed = room_records::readRoomInfoChanged(message);
  // Messages keep going where they went: the address and port are the current ones.
  changed.serverIP = room_.serverIP;
  changed.serverPort = room_.serverPort;
  // Tags are stripped from the description before the new record replaces room_.
  changed.description = base::stripTags(changed.description);
  room_ = std::move(changed);
  view_.roomInfoChanged(room_);
  view_.showSystemLine(SystemLine{2, ChatScreen::Public, "房间信息改变了！"});
}

void RoomSession::onRestartNotice(proto::ByteView message) {
  const std::string reason = room_records::readRestartReason(message);
  // Without a reason, only the ten-minute line is shown.
  view_.showSystemLine(SystemLine{
      2, ChatScreen::Private,
      (reason.empty() ? std::string() : "由于" + reason + ",") + "10分钟之后房间重启！"});
}

void RoomSession::onSystemNotice(proto::ByteView message) {
  view_.showHtmlLine("<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：" +
                     base::stripTags(room_records::readSystemNotice(message)) + "</FONT></BR>");
}

void RoomSession::onNotice(proto::ByteView message) {
  const room_records::Notice notice = room_records::readNotice(message);
  // The poster's name has its angle brackets stripped before it goes into the line.
  view_.showSystemLine(SystemLine{2, ChatScreen::Public,
                                  notice.text + " [" + base::stripAngleBrackets(notice.posterName) +
                                      "(" + std::to_string(notice.posterId) + ")  发布" + "]"});
}

void RoomSession::onForceClearDone(proto::ByteView message) {
  // Screens are cleared only when the cleared user is the own user.
  if (room_records::readForceClearUser(message) == users_->ownId()) view_.clearChatScreens();
}

void RoomSession::onKickAck(proto::ByteView message) {
  const room_records::KickAck ack = room_records::readKickAck(message);
  // Reasons 10 and 4 end the room whatever the result; the failure line shows only for other
  // reasons with a negative result.
  if (ack.reason == 10) return exitRoom(kElsewhereText);
  if (ack.reason == 4) return exitRoom(kRoomClosedText);
  if (ack.result < 0) {
    view_.showSystemLine(SystemLine{2, ChatScreen::Private, "踢用户出房间失败！"});
  }
}

void RoomSession::onKicked(proto::ByteView message) {
  const room_records::Kicked kicked = room_records::readKicked(message);
  if (kicked.userId != users_->ownId()) {
    // Somebody else was put out: the administration frame shows its line first, then the
    // user goes like one who left.
    toHook(hooks_.admin, proto::cmdRoomKicked, message);
    onUserLeft(proto::RoomUserLeft{kicked.userId, room_.roomId});
    return;
  }
  std::string text;
  // Operator -4 is the system and -3 a closed room; any other value is an operator id.
  if (kicked.operatorId == -4) {
    text = "被系统强制请出房间！";
  } else if (kicked.operatorId == -3) {
    text = "房间关闭，你被系统请出房间";
  } else {
    const auto op = static_cast<std::uint32_t>(kicked.operatorId);
    const proto::RoomUser* operatorUser = users_->store().listedUser(op);
    // An operator missing from the list leaves the name empty; e.g. id 12345 gives "你被 (12345)
    // 请出房间".
    const std::string name = operatorUser ? operatorUser->nick : std::string();
    text = "你被 " + name + "(" + std::to_string(op) + ") " + "请出房间";
  }
  // The own panels are cleared without a mic release: the server has already put us out.
  std::fill(publicPanelUsers_.begin(), publicPanelUsers_.end(), 0);
  privatePanels_.clear();
  exitRoom(text);
}

void RoomSession::onCollectAck(proto::ByteView message) {
  const room_records::CollectAck ack = room_records::readCollectAck(message);
  // Result 0 counts as success; e.g. room 88 with result 0 shows "收藏88房间成功！", and any other result
  // shows the failure wording.
  view_.showSystemLine(SystemLine{1, ChatScreen::Private,
                                  "收藏" + std::to_string(ack.roomId) +
                                      (ack.result == 0 ? "房间成功！" : "房间失败！")});
}

}  // namespace session
