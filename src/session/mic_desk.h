#pragma once
// The room's microphones without a window: the own mic state machine, the public panels'
// users, the queue model, every mic operation with its checks and refusal lines, and the
// answers and broadcasts of the room server. It is the room's mic hook; the window (or a
// bot) owns it, draws what MicView is told and lends a MicPublisher for the own mic.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "session/mic_queue.h"
#include "session/mic_view.h"
#include "session/room_hooks.h"

namespace session {

class RoomSession;

class MicDesk : public RoomMicHooks {
 public:
  // `publisher` may be null: the own mic is then taken without publishing (tests, tools).
  MicDesk(MicView& view, MicPublisher* publisher);
  // The room this desk serves; it is created with the desk as its mic hook.
  void attach(RoomSession& room) { room_ = &room; }

  // --- operations (the control bar, menus, panels)
  // `RequestMic`: kind 0 leaves the mic, 6 joins the queue; a paid mic (5) names its price.
  void requestMic(std::uint8_t kind, std::uint32_t giftId = 0, std::uint32_t giftCount = 0);
  // `HoldMic`: a manager puts a user on (takeOff false) or takes him off.
  void holdMic(std::uint32_t userId, bool takeOff);
  void addMicTime(std::uint32_t userId);
  // The queue view's selection when the user menu opened there, then a sub-menu move.
  void selectQueueRow(std::uint32_t userId, std::size_t row);
  void moveInQueue(proto::MoveDirection direction);
  // `ConnectPrivateMic`: asks to watch the user's private mic (a timed request).
  void connectPrivateMic(std::uint32_t userId, base::TickMs now);
  // A private panel's close button.
  void closePrivatePanel(std::uint32_t userId);

  std::uint8_t ownKind() const { return ownKind_; }
  const MicQueue& queue() const { return queue_; }
  // Who each public panel shows (0: nobody).
  const std::vector<std::uint32_t>& publicPanels() const { return publicPanels_; }
  const std::set<std::uint32_t>& privatePanels() const { return privatePanels_; }
  bool publishing() const { return publishing_; }
  const std::string& ownStream() const { return ownStream_; }

  // --- the room's records
  void onRoomMicAck(const proto::RoomMicAck& m) override;
  void onRoomMicChanged(const proto::RoomMicChanged& m) override;
  void onRoomMicStates(const proto::RoomMicStates& m) override;
  void onRoomMicQueue(const proto::RoomMicQueue& m) override;
  void onRoomMicQueueAlt(const proto::RoomMicQueueAlt& m) override;
  void onRoomPublicMicStream(const proto::RoomPublicMicStream& m) override;
  void onRoomMicPanelSwitch(const proto::RoomMicPanelSwitch& m) override;
  void onRoomPrivateMicDropped(const proto::RoomPrivateMicDropped& m) override;
  void onRoomMicTimeAdded(const proto::RoomMicTimeAdded& m) override;
  void onRoomQueueMoved(const proto::RoomQueueMoved& m) override;
  void onRoomHoldMicAck(const proto::RoomHoldMicAck& m) override;
  void onRoomAddMicTimeAck(const proto::RoomAddMicTimeAck& m) override;
  void onRoomMoveQueueAck(const proto::RoomMoveQueueAck& m) override;
  void onRoomVideoClosed(const proto::RoomVideoClosed& m) override;
  void onRoomConnectMicFailed(const proto::RoomConnectMicFailed& m) override;
  void onRoomConnectMicGranted(const proto::RoomConnectMicGranted& m) override;
  void requestPrivateMic(std::uint8_t kind) override { requestMic(kind); }
  void userGone(std::uint32_t userId) override;

 private:
  // The public panels follow the room record's count.
  void fitPanels();
  void line(int kind, ChatScreen screen, const std::string& text);
  void send(const proto::Bytes& record);
  proto::RoomUser* listed(std::uint32_t userId);
  std::string nameOf(std::uint32_t userId);
  bool isOwn(std::uint32_t userId) const;
  // Leaves whatever the own user showed for `kind`: publishing, the panel, the queue row.
  void leaveOwnState(std::uint8_t kind);
  // The user's public panel and private panel close, his queue row goes.
  void leaveUserState(std::uint32_t userId, std::uint8_t kind);
  void showOnPublicPanel(std::size_t index, std::uint32_t userId, const std::string& stream);
  void clearPanelOf(std::uint32_t userId);
  void closePrivate(std::uint32_t userId);
  void queueChanged();
  void startPublishing(const std::string& stream);
  void stopPublishing();

  MicView& view_;
  MicPublisher* publisher_;
  RoomSession* room_ = nullptr;
  std::uint8_t ownKind_ = 0;
  std::vector<std::uint32_t> publicPanels_;
  std::set<std::uint32_t> privatePanels_;
  MicQueue queue_;
  std::uint32_t queueSelUser_ = 0;
  std::size_t queueSelIndex_ = 0;
  bool publishing_ = false;
  std::string ownStream_;
};

}  // namespace session
