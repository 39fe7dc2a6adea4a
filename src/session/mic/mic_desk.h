#pragma once
// The room's microphones without a window: the own mic state machine, the public panels'
// users, the queue model, every mic operation with its checks and refusal lines, and the
// answers and broadcasts of the room server. It is the room's mic hook; the window (or a
// bot) owns it, draws what MicView is told and lends a MicPublisher for the own mic.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "session/mic/friend_prompts.h"
#include "session/mic/mic_queue.h"
#include "session/mic/mic_view.h"
#include "session/room/room_hooks.h"

namespace session {

class RoomSession;

// A user allowed to watch the own private mic.
struct AllowedViewer {
  std::uint32_t userId = 0;
  std::string nick;
  bool operator==(const AllowedViewer&) const = default;
};

class MicDesk : public RoomMicHooks {
 public:
  // `publisher` may be null: the own mic is then taken without publishing (tests, tools).
  MicDesk(MicView& view, MicPublisher* publisher);
  // The room this desk serves; it is created with the desk as its mic hook.
  void attach(RoomSession& room) { room_ = &room; }
  // Where the steps of the own mic changing ("切麦1" … "切麦5") are written: the program's
  // diagnostic log at its debug level. None: not written.
  using DebugLog = std::function<void(const std::string& text)>;
  void setDebugLog(DebugLog log) { debugLog_ = std::move(log); }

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
  // The friend prompts count down here; the window's room timer calls it.
  void tick(base::TickMs now);

  // --- the own private mic (mic_desk_private.cpp)
  // `OpenPrivateMicManager`: only while the own user holds a private mic; false (with the
  // line) otherwise. The friends page is for a friends-only mic (ownKind() == 3).
  bool openPrivateMicManager();
  const std::vector<AllowedViewer>& allowedViewers() const { return allowedViewers_; }
  // The owner's answer to `TfrmReqVideo`.
  void answerWatchRequest(std::uint32_t requester, bool accepted);
  // The manager's "删除": forbids the viewer.
  void forbidViewer(std::uint32_t viewerId);
  // Yes to a paid mic's price: the room server charges the own coins.
  void buyPaidMic(std::uint32_t owner, std::int32_t giftId, std::int32_t giftCount);
  // A gift answer's result 7: the room opens the receiver's confirm-first mic once per stay
  // when the room allows it.
  void watchAfterGift(std::uint32_t receiver, base::TickMs now);
  // The own panel's switch: whether others may record the own video.
  void setRecordingAllowed(bool allowed) { recordingAllowed_ = allowed; }
  // Another user's panel's record button.
  void requestRecording(std::uint32_t userId);

  // --- friends (mic_desk_friends.cpp)
  const std::set<std::uint32_t>& friends() const { return friends_; }
  // The manager's check box: checking asks the user, unchecking removes him.
  void requestFriend(std::uint32_t userId);
  void removeFriend(std::uint32_t userId);
  // The prompt closed: "同意" pressed or not (closed, refused, or its count ran out).
  void answerFriend(std::uint32_t requester, bool accepted);
  int friendPromptSecondsLeft(std::uint32_t requester) const { return friendPrompts_.secondsLeft(requester); }

  std::uint8_t ownKind() const { return ownKind_; }
  const MicQueue& queue() const { return queue_; }
  // Who each public panel shows (0: nobody).
  const std::vector<std::uint32_t>& publicPanels() const { return publicPanels_; }
  const std::set<std::uint32_t>& privatePanels() const { return privatePanels_; }
  bool publishing() const { return publishing_; }
  // The name the others play the own mic under (the mic answer's stream without its key).
  const std::string& ownStream() const { return ownStream_; }

  // --- the room's records
  RC_ROOM_MIC_RECORDS(RC_ROOM_HANDLER)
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
  // `publishPath` is the mic answer's stream, "NAME?key=K", handed to the publisher as it is.
  void startPublishing(const std::string& publishPath);
  void stopPublishing();
  void addViewer(std::uint32_t userId);
  void removeViewer(std::uint32_t userId);

  void debug(const char* text) const {
    if (debugLog_) debugLog_(text);
  }

  MicView& view_;
  MicPublisher* publisher_;
  DebugLog debugLog_;
  RoomSession* room_ = nullptr;
  std::uint8_t ownKind_ = 0;
  std::vector<std::uint32_t> publicPanels_;
  std::set<std::uint32_t> privatePanels_;
  MicQueue queue_;
  std::uint32_t queueSelUser_ = 0;
  std::size_t queueSelIndex_ = 0;
  bool publishing_ = false;
  std::string ownStream_;
  std::vector<AllowedViewer> allowedViewers_;
  std::set<std::uint32_t> friends_;
  FriendPrompts friendPrompts_;
  std::set<std::uint32_t> autoOpened_;
  bool recordingAllowed_ = true;
};

}  // namespace session
