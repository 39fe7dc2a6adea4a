#pragma once
// One open room without its window: entering and the join exchange, the 30 ms processing
// tick (request deadlines, gift pacing, keep-alive and the 300 s loss, the mic countdown,
// dispatch of what arrived), the handlers of the room's own commands, castle notices from
// the hall, forced exits and closing. It talks out through RoomView and the topic hooks and
// sends through the owner's send function; the owner feeds it ticks and received messages.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "net/message_channel.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"
#include "session/request_watcher.h"
#include "session/room_users.h"
#include "session/room_view.h"

namespace session {

enum class RoomState : std::uint8_t { Invalid = 0, Created, Entered, Joined, Ended };

struct RoomHooks {
  RoomChatHooks* chat = nullptr;
  RoomGiftHooks* gifts = nullptr;
  RoomMicHooks* mics = nullptr;
  RoomAdminHooks* admin = nullptr;
};

struct RoomSessionOptions {
  // Time a tick may spend dispatching queued messages. A busy room (hundreds of users
  // coming and going, gift bursts) must not fall behind, so the tick drains the queue
  // until it is empty or this much of the tick is used.
  base::TickMs dispatchBudgetMs = 10;
  // What the join request carries besides the own record: `ClientID` and the adapter's
  // hardware address (12 upper-case hex digits).
  std::int32_t clientId = 0;
  std::string adapterAddress;
  // The local date-time (days since 30 December 1899) for the seal clock.
  std::function<double()> localNow;
};

class RoomSession {
 public:
  using Send = std::function<void(std::uint32_t ip, std::uint16_t port, proto::ByteView record)>;
  using TakeMessage = std::function<std::optional<net::InboundMessage>()>;

  static constexpr base::TickMs kProcessTickMs = 30;
  static constexpr int kKeepAliveTicks = 1000;  // sent when the count exceeds this
  static constexpr base::TickMs kLossTimeoutMs = 300000;
  static constexpr base::TickMs kCountdownMs = 200;
  static constexpr const char* kTimeoutText = "因网络连接超时退出房间！";
  static constexpr const char* kElsewhereText = "你已在其它地方登录此房间";
  static constexpr const char* kRoomClosedText = "房间关闭";

  // `clock` measures the dispatch budget inside a tick; `now` of tick() is the tick's time.
  RoomSession(const base::Clock& clock, Send send, RoomView& view, RoomHooks hooks = {},
              RoomSessionOptions options = {});
  ~RoomSession();
  RoomSession(const RoomSession&) = delete;
  RoomSession& operator=(const RoomSession&) = delete;

  // `EnterRoom`: stores both records, picks the server port by the line, sets up the
  // public panels and sends the join request.
  void enterRoom(const proto::SelfInfo& self, const proto::RoomInfo& room, base::TickMs now);

  // `ProcessTick`: deadlines, gift pacing, keep-alive and loss, the mic countdown, then the
  // queued messages in arrival order within the dispatch budget.
  void tick(base::TickMs now, const TakeMessage& take);
  // Handles one received message; messages from anybody but the room server are counted
  // and dropped.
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
  // Sends a request the watcher follows (profile, put-out, ...), for the topic frames.
  void sendWatched(proto::ByteView record, std::uint32_t command, std::uint32_t key,
                   base::TickMs now);
  // The "收藏房间" button.
  void collect();

  RoomState state() const { return state_; }
  bool ended() const { return state_ == RoomState::Ended; }
  std::uint32_t roomId() const { return room_.roomId; }
  const proto::RoomInfo& room() const { return room_; }
  std::uint32_t serverIp() const { return serverIp_; }
  std::uint16_t serverPort() const { return serverPort_; }
  proto::RoomPrefix prefix() const;
  const std::vector<std::string>& mediaServers() const { return mediaServers_; }
  bool chatBanned() const { return banned_; }
  RoomUsers* users() { return users_.get(); }
  RequestWatcher& watcher() { return watcher_; }
  std::uint64_t strangersDropped() const { return strangers_; }
  std::uint64_t dispatched() const { return dispatched_; }
  std::uint64_t keepAliveAnswers() const { return keepAliveAnswers_; }

 private:
  void send(proto::ByteView record);
  void exitRoom(const std::string& message);
  void keepAliveStep(base::TickMs now);
  void showNextGiftBatch(base::TickMs now);
  void micCountdown(base::TickMs now);
  void giveControlRights();

  // Handlers of the room's own rows (room_session_handlers.cpp); the topic rows go to their
  // hooks.
  void route(std::uint32_t command, proto::ByteView message);
  void onKeepAliveAck(const proto::RoomKeepAliveAck& m);
  void onJoinAck(const proto::RoomJoinAck& m);
  void onUserList(const proto::RoomUserList& m);
  void onUserEntered(const proto::RoomUserEntered& m);
  void onUserLeft(const proto::RoomUserLeft& m);
  void onMediaServers(const proto::RoomMediaServers& m);
  void onInfoChanged(proto::ByteView message);
  void onRestartNotice(proto::ByteView message);
  void onSystemNotice(proto::ByteView message);
  void onNotice(proto::ByteView message);
  void onForceClearDone(proto::ByteView message);
  void onKickAck(proto::ByteView message);
  void onKicked(proto::ByteView message);
  void onCollectAck(proto::ByteView message);
  void toHook(RoomTopicHooks* hooks, std::uint32_t command, proto::ByteView message);

  struct GiftLineEntry {
    proto::Bytes notice;
    std::uint32_t remaining = 0;
    std::uint32_t shown = 0;
  };

  const base::Clock& clock_;
  Send send_;
  RoomView& view_;
  RoomHooks hooks_;
  RoomSessionOptions options_;
  RoomState state_ = RoomState::Created;

  proto::RoomInfo room_;
  std::unique_ptr<RoomUsers> users_;
  std::uint32_t serverIp_ = 0;
  std::uint16_t serverPort_ = 0;
  std::uint32_t reportedIp_ = 0;
  std::uint16_t reportedPort_ = 0;

  RequestWatcher watcher_;
  base::TickMs now_ = 0;  // the time of the tick or message being handled
  base::TickMs lastHeard_ = 0;
  base::TickMs lastGiftShow_ = 0;
  base::TickMs lastCountdown_ = 0;
  int keepAliveCount_ = 0;
  std::int32_t coins_ = 0;
  std::int32_t points_ = 0;
  bool banned_ = false;
  std::vector<std::string> mediaServers_;
  std::vector<std::uint32_t> publicPanelUsers_;
  std::set<std::uint32_t> privatePanels_;
  std::deque<GiftLineEntry> giftLines_;
  std::size_t giftCursor_ = 0;
  std::vector<proto::GiftShowRecord> luxuryShows_;
  std::vector<proto::GiftShowRecord> runwayShows_;
  std::uint64_t strangers_ = 0;
  std::uint64_t dispatched_ = 0;
  std::uint64_t keepAliveAnswers_ = 0;
};

// The room server port for a room record's line number; any other line keeps `current`.
std::uint16_t roomServerPort(std::uint16_t line, std::uint16_t current);

}  // namespace session
