#pragma once
// One open room without its window: entering and the join exchange, the 30 ms processing
// tick (request deadlines, gift pacing, keep-alive and the 300 s loss, the mic countdown),
// the dispatch of every room record the client receives (one handler per record, generated
// from the command table), castle notices from the hall, forced exits and closing. It talks
// out through RoomView and the topic hooks and sends through the owner's send function; the
// owner (RoomDriver) feeds it ticks and received messages.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/clock.h"
#include "proto/dispatch.h"
#include "proto/records.h"
#include "session/hall/hall_view.h"
#include "session/room/request_watcher.h"
#include "session/room/room_hooks.h"
#include "session/users/room_users.h"
#include "session/room/room_view.h"
#include "session/users/user_menu.h"

namespace session {

enum class RoomState : std::uint8_t { Invalid = 0, Created, Entered, Joined, Ended };

struct RoomSessionOptions {
  // Time a tick may spend dispatching queued messages (RoomDriver hands it to its session
  // driver). A busy room (hundreds of users coming and going, gift bursts) must not fall
  // behind, so the tick drains the queue until it is empty or this much of the tick is used.
  base::TickMs dispatchBudgetMs = 10;
  // What the join request carries besides the own record: `ClientID` and the adapter's
  // hardware address (12 upper-case hex digits).
  std::int32_t clientId = 0;
  std::string adapterAddress;
  // The local date-time (days since 30 December 1899) for the seal clock.
  std::function<double()> localNow;
  // `GetIPLocation` for the IP query's answer: the place of a dotted address, empty when
  // unknown (the line then says so).
  std::function<std::string(const std::string& dottedAddress)> ipLocation;
};

class RoomSession : private RoomHookForwarders {
 public:
  using Send = std::function<void(std::uint32_t ip, std::uint16_t port, proto::ByteView record)>;

  static constexpr base::TickMs kProcessTickMs = 30;
  static constexpr int kKeepAliveTicks = 1000;  // sent when the count exceeds this
  static constexpr base::TickMs kLossTimeoutMs = 300000;
  static constexpr base::TickMs kCountdownMs = 200;
  static constexpr const char* kTimeoutText = "因网络连接超时退出房间！";
  static constexpr const char* kElsewhereText = "你已在其它地方登录此房间";
  static constexpr const char* kRoomClosedText = "房间关闭";

  // `clock` gives the creation time; `now` of tick() and dispatch() is the time of the call.
  RoomSession(const base::Clock& clock, Send send, RoomView& view, RoomHooks hooks = {},
              RoomSessionOptions options = {});
  ~RoomSession();
  RoomSession(const RoomSession&) = delete;
  RoomSession& operator=(const RoomSession&) = delete;

  // `EnterRoom`: stores both records, picks the server port by the line, sets up the
  // public panels and sends the join request. The balances are the gift hook's.
  void enterRoom(const proto::SelfInfo& self, const proto::RoomInfo& room, base::TickMs now);
  // The same from what the hall handed over: the records, and the hall's forbidden words,
  // entry templates and live data. The room starts with the hall's castle holders and their
  // rights, as they stand now.
  void enterRoom(const RoomEntry& entry, base::TickMs now);

  // `ProcessTick`: deadlines, gift pacing, keep-alive and loss, the mic countdown and the own
  // seal. The owner dispatches the queued messages after it.
  void tick(base::TickMs now);
  // Whether a message from ip:port speaks for the room (only its server does).
  bool fromRoomServer(std::uint32_t ip, std::uint16_t port) const;
  // Decodes one received message and hands it to its record's handler. Messages from anybody
  // but the room server are counted and dropped, so are records that do not decode
  // (dispatchCounts()); nothing is handled once the room has ended.
  void dispatch(base::TickMs now, std::uint32_t ip, std::uint16_t port, proto::ByteView message);

  // `FormClose`: mic release (kind 0) for each panel showing the own user, then the leave,
  // then the exit with an empty message. Nothing after a forced exit.
  void close();

  // The hall forwards its castle notices to every open room.
  void castleNotice(const CastleNotice& notice,
                    const proto::HallKingQueenRights* castleRights = nullptr);

  // The gift frame queues ordinary gift lines; they are shown round-robin, a batch at a time.
  void queueGiftLine(proto::Bytes notice, std::uint32_t count);
  // The mic frames say which user a panel shows (0 = none).
  void setPublicPanelUser(std::size_t index, std::uint32_t userId);
  void setPrivatePanelOpen(std::uint32_t userId, bool open);
  // Sends a request the watcher follows (profile, put-out, ...), for the topic frames. The
  // watcher files it under the record's own command number, so the answer that settles it is
  // always the one the watcher expects.
  void sendWatched(proto::ByteView record, std::uint32_t key, base::TickMs now);
  // Sends a request nobody times, for the topic frames.
  void post(proto::ByteView record) { send(record); }
  // The "收藏房间" button.
  void collect();
  // The own role changed (a role-change message): the control bar takes the new rights.
  void refreshControlRights() { giveControlRights(); }
  // Chat and fun from the chat frame, which has made its checks already
  // (room_chat_sending.cpp): the records leave with the own prefix.
  void sendChat(proto::RoomSendChat chat);
  // Timed: the answer 20023 for the addressee settles it.
  void sendFunWord(std::uint32_t addressee, std::uint32_t wordNumber, base::TickMs now);
  void throwDice();

  // The user menu (room_user_actions.cpp): what decides which items show for a user.
  MenuContext userMenuContext(std::uint32_t userId) const;
  // Carries out a chosen item. A request that needs nothing more from the user is checked
  // and sent (a refusal shows its line); the returned action tells the window the rest
  // (chat addressee, gift receiver, seal dialog, private mic, the question before clearing
  // a seal). Nothing happens for a user who has left.
  MenuAction chooseUserMenuItem(SubMenuEnum item, std::uint32_t userId, base::TickMs now);
  // `OnSelectUser`, a left click on a user's row: true when he is still listed (the window
  // makes him the chat addressee and the gift receiver); for one who has left, his line
  // "你操作的用户已不在房间！" and false.
  bool selectListedUser(std::uint32_t userId);
  // Checks and sends one request about a user: after its question was answered yes, or from
  // a panel. False when refused or the room has ended.
  bool sendUserCommand(const UserCommand& command, base::TickMs now);

  RoomState state() const { return state_; }
  bool ended() const { return state_ == RoomState::Ended; }
  // Why the room ended: empty when its user closed it.
  const std::string& exitMessage() const { return exitMessage_; }
  proto::RoomId roomId() const { return room_.roomId; }
  const proto::RoomInfo& room() const { return room_; }
  std::uint32_t serverIp() const { return serverIp_; }
  std::uint16_t serverPort() const { return serverPort_; }
  proto::RoomPrefix prefix() const;
  const std::vector<std::string>& mediaServers() const { return mediaServers_; }
  bool chatBanned() const { return banned_; }
  RoomUsers* users() { return users_.get(); }
  const RoomUsers* users() const { return users_.get(); }
  // What the hall handed over on entering (empty, null when entered from the records alone).
  const std::string& wordFilter() const { return wordFilter_; }
  const config::TypeCfg* roles() const { return roles_.get(); }
  const HallShared* hall() const { return hall_; }
  RequestWatcher& watcher() { return watcher_; }
  std::uint64_t strangersDropped() const { return strangers_; }
  // What became of the room server's messages: handled, not a message, not a command the
  // client handles, undecodable.
  using RoomHookForwarders::dispatchCounts;
  std::uint64_t keepAliveAnswers() const { return keepAliveAnswers_; }

 private:
  void send(proto::ByteView record);
  void exitRoom(const std::string& message);
  void keepAliveStep(base::TickMs now);
  void showNextGiftBatch(base::TickMs now);
  void micCountdown(base::TickMs now);
  void giveControlRights();

  // What passes a record on to its topic's hook, for the handlers below that do their own
  // work first.
  using Forward = RoomHookForwarders;

  // The records the room handles itself. Every other record of the topics goes straight to
  // its hook (RoomHookForwarders, made from the command table); a Session row of the table
  // without its handler here leaves the class abstract and the build fails.
  // Session and room state (room_session_handlers.cpp):
  void onRoomKeepAliveAck(const proto::RoomKeepAliveAck& m) override;
  void onRoomJoinAck(const proto::RoomJoinAck& m) override;
  void onRoomInfoChanged(const proto::RoomInfoChanged& m) override;
  void onRoomRestartNotice(const proto::RoomRestartNotice& m) override;
  void onRoomSystemNotice(const proto::RoomSystemNotice& m) override;
  void onRoomNotice(const proto::RoomNotice& m) override;
  void onRoomClearScreen(const proto::RoomClearScreen& m) override;
  void onRoomForceClearDone(const proto::RoomForceClearDone& m) override;
  void onRoomMediaServers(const proto::RoomMediaServers& m) override;
  void onRoomCollectAck(const proto::RoomCollectAck& m) override;
  void onRoomKickAck(const proto::RoomKickAck& m) override;
  // Users (room_user_handlers.cpp):
  void onRoomUserList(const proto::RoomUserList& m) override;
  void onRoomUserEntered(const proto::RoomUserEntered& m) override;
  void onRoomUserLeft(const proto::RoomUserLeft& m) override;
  void onRoomUserInfo(const proto::RoomUserInfo& m) override;
  void onRoomUserIP(const proto::RoomUserIP& m) override;
  // Chat (room_chat_handlers.cpp): the refusal's line, the fun word's timed request.
  void onRoomChatRefused(const proto::RoomChatRefused& m) override;
  void onRoomSendFunWordAck(const proto::RoomSendFunWordAck& m) override;
  // Gifts (room_gift_handlers.cpp): timed requests settled, the show lists replaced.
  void onRoomSendGiftAck(const proto::RoomSendGiftAck& m) override;
  void onRoomShowGiftList(const proto::RoomShowGiftList& m) override;
  void onRoomExchangeAck(const proto::RoomExchangeAck& m) override;
  // Microphones (room_mic_handlers.cpp): the private-mic request's answers settle it.
  void onRoomConnectMicFailed(const proto::RoomConnectMicFailed& m) override;
  void onRoomConnectMicGranted(const proto::RoomConnectMicGranted& m) override;
  // Administration (room_admin_handlers.cpp; the put-out in room_session_handlers.cpp, as it
  // also ends the own stay when it names the own id):
  void onRoomChatBanned(const proto::RoomChatBanned& m) override;
  void onRoomBanChatAck(const proto::RoomBanChatAck& m) override;
  void onRoomKicked(const proto::RoomKicked& m) override;

  // A listed user left or was put out: his panels close and the lists lose him.
  void userGone(std::uint32_t userId);
  // 20111 and 8002: the luxury list and the runway list (kind 6 for this room) replaced by
  // the records given, and the view told.
  void replaceGiftShows(const std::vector<proto::GiftShowRecord>& shows);

  struct GiftLineEntry {
    proto::Bytes notice;
    std::uint32_t remaining = 0;
    std::uint32_t shown = 0;
  };

  const base::Clock& clock_;
  Send send_;
  RoomView& view_;
  RoomSessionOptions options_;
  RoomState state_ = RoomState::Created;
  std::string exitMessage_;

  proto::RoomInfo room_;
  std::unique_ptr<RoomUsers> users_;
  std::string wordFilter_;
  std::shared_ptr<const config::TypeCfg> roles_;
  const HallShared* hall_ = nullptr;
  std::uint32_t serverIp_ = 0;
  std::uint16_t serverPort_ = 0;
  std::uint32_t reportedIp_ = 0;
  std::uint16_t reportedPort_ = 0;
  // Users' addresses the IP query answered during their stay (network order).
  std::map<std::uint32_t, std::uint32_t> knownAddresses_;

  RequestWatcher watcher_;
  base::TickMs now_ = 0;  // the time of the tick or message being handled
  base::TickMs lastHeard_ = 0;
  base::TickMs lastGiftShow_ = 0;
  base::TickMs lastCountdown_ = 0;
  int keepAliveCount_ = 0;
  bool banned_ = false;
  std::vector<std::string> mediaServers_;
  std::vector<std::uint32_t> publicPanelUsers_;
  std::set<std::uint32_t> privatePanels_;
  std::deque<GiftLineEntry> giftLines_;
  std::size_t giftCursor_ = 0;
  std::vector<proto::GiftShowRecord> luxuryShows_;
  std::vector<proto::GiftShowRecord> runwayShows_;
  std::uint64_t strangers_ = 0;
  std::uint64_t keepAliveAnswers_ = 0;
};

static_assert(!std::is_abstract_v<RoomSession>, "every room record the client receives needs its "
                                                "handler");

// The room server port for a room record's line number; any other line keeps `current`.
std::uint16_t roomServerPort(std::uint16_t line, std::uint16_t current);

}  // namespace session
