// The handlers of the room's own records: the session (keep-alive, join), the room's notices
// and record, forced exits and favourites. The users' records are in room_user_handlers.cpp,
// the topics' in room_chat_, room_gift_, room_mic_ and room_admin_handlers.cpp.

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "proto/record.h"
#include "session/room/room_session.h"

namespace session {

namespace {

bool blank(std::string_view text) {
  return base::trimBlanks(text).empty();
}

}  // namespace

void RoomSession::onRoomKeepAliveAck(const proto::RoomKeepAliveAck& m) {
  lastHeard_ = now_;
  ++keepAliveAnswers_;
  reportedIp_ = m.reportedIP;
  reportedPort_ = m.reportedPort;
}

void RoomSession::onRoomJoinAck(const proto::RoomJoinAck& m) {
  reportedIp_ = m.reportedIP;
  reportedPort_ = m.reportedPort;
  state_ = RoomState::Joined;

  const std::string style(base::trimBlanks(room_.welcomeStyle));
  const auto welcomeLine = [&](std::string_view prefix, const std::string& text) {
    if (blank(text)) return;
    view_.showHtmlLine("<FONT STYLE=\"" + style + "\">" + std::string(prefix) + text +
                       "</FONT><BR>");
  };
  welcomeLine("☆欢迎词☆:", room_.welcome);
  welcomeLine("☆欢迎词☆:", room_.welcome2);
  welcomeLine("☆房间说明☆:", room_.description);

  const proto::SelfInfo& self = users_->self();
  if ((self.level == 15 || self.level == 16) && self.roomRole == 0 &&
      room_.chatIntervalSeconds > 0) {
    const std::string n = std::to_string(room_.chatIntervalSeconds);
    const char* who = self.level == 16 ? "您是游客用户" : "您是注册用户";
    view_.showSystemLine(SystemLine{2, ChatScreen::Private,
                                    std::string(who) + "，您进房间" + n +
                                        "秒后才能发公聊信息，公聊的间隔时间是" + n + "秒！"});
  }

  replaceGiftShows(m.giftShows);

  if (self.memberType == 2 && room_.honouredGuestPrivateMic && hooks_.mics) {
    hooks_.mics->requestPrivateMic(2);
  }
}

void RoomSession::replaceGiftShows(const std::vector<proto::GiftShowRecord>& shows) {
  constexpr std::uint16_t kRunwayShow = 6;
  luxuryShows_.clear();
  runwayShows_.clear();
  for (const proto::GiftShowRecord& show : shows) {
    proto::RecordReader in(show);
    const bool runway = in.u16(proto::gift_show_layout::kShowKind.offset) == kRunwayShow &&
                        in.u32(proto::gift_show_layout::kRoomId.offset) == room_.roomId;
    (runway ? runwayShows_ : luxuryShows_).push_back(show);
  }
  view_.giftShowsChanged(luxuryShows_, runwayShows_);
}

void RoomSession::onRoomMediaServers(const proto::RoomMediaServers& m) {
  mediaServers_.clear();
  std::string_view rest = m.servers;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (!item.empty()) mediaServers_.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  view_.mediaServersChanged(mediaServers_);
}

void RoomSession::onRoomInfoChanged(const proto::RoomInfoChanged& m) {
  proto::RoomInfo changed = m.room;
  // Messages keep going where they went: the address and port are the current ones.
  changed.serverIP = room_.serverIP;
  changed.serverPort = room_.serverPort;
  changed.description = base::stripTags(changed.description);
  room_ = std::move(changed);
  view_.roomInfoChanged(room_);
  view_.showSystemLine(SystemLine{2, ChatScreen::Public, "房间信息改变了！"});
}

void RoomSession::onRoomRestartNotice(const proto::RoomRestartNotice& m) {
  view_.showSystemLine(SystemLine{
      2, ChatScreen::Private,
      (m.reason.empty() ? std::string() : "由于" + m.reason + ",") + "10分钟之后房间重启！"});
}

void RoomSession::onRoomSystemNotice(const proto::RoomSystemNotice& m) {
  view_.showHtmlLine("<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：" +
                     base::stripTags(m.text) + "</FONT></BR>");
}

void RoomSession::onRoomNotice(const proto::RoomNotice& m) {
  view_.showSystemLine(SystemLine{4, ChatScreen::Public,
                                  m.text + " [" + base::stripAngleBrackets(m.posterName) + "(" +
                                      std::to_string(m.poster) + ")  发布" + "]",
                                  LineTitle::RoomNotice});
}

void RoomSession::onRoomClearScreen(const proto::RoomClearScreen&) {
  view_.clearChatScreens();
}

void RoomSession::onRoomForceClearDone(const proto::RoomForceClearDone& m) {
  if (m.user == users_->ownId()) view_.clearChatScreens();
}

// The answer to a put-out, and the server's word that this client is out: another login of
// the same user took the room (10), or the room was closed (4).
void RoomSession::onRoomKickAck(const proto::RoomKickAck& m) {
  watcher_.settle(proto::cmdRoomKickAck, m.user);
  if (m.reason == 10) return exitRoom(kElsewhereText);
  if (m.reason == 4) return exitRoom(kRoomClosedText);
  if (m.result < 0) {
    view_.showSystemLine(SystemLine{2, ChatScreen::Private, "踢用户出房间失败！"});
  }
}

void RoomSession::onRoomKicked(const proto::RoomKicked& m) {
  if (m.user != users_->ownId()) {
    // Somebody else was put out: the administration frame shows its line first, then the
    // user goes like one who left.
    Forward::onRoomKicked(m);
    userGone(m.user);
    return;
  }
  std::string text;
  if (m.operatorId == -4) {
    text = "被系统强制请出房间！";
  } else if (m.operatorId == -3) {
    text = "房间关闭，你被系统请出房间";
  } else {
    const auto op = static_cast<std::uint32_t>(m.operatorId);
    const proto::RoomUser* operatorUser = users_->store().listedUser(op);
    const std::string name = operatorUser ? operatorUser->nick : std::string();
    text = "你被 " + name + "(" + std::to_string(op) + ") " + "请出房间";
  }
  // The own panels are cleared without a mic release: the server has already put us out.
  std::fill(publicPanelUsers_.begin(), publicPanelUsers_.end(), 0);
  privatePanels_.clear();
  exitRoom(text);
}

void RoomSession::onRoomCollectAck(const proto::RoomCollectAck& m) {
  view_.showSystemLine(SystemLine{1, ChatScreen::Private,
                                  "收藏" + std::to_string(m.roomId) +
                                      (m.result == 0 ? "房间成功！" : "房间失败！")});
}

}  // namespace session
