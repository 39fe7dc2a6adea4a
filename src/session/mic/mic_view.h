#pragma once
// What the mic desk asks of its window (or of a bot): panels to show and clear, the queue
// to redraw, lines to show; and the publisher that puts the own camera and microphone on
// the media server. Both live outside the session, so the session never runs media threads.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/room_types.h"
#include "session/room/system_line.h"

namespace session {

class MicView {
 public:
  virtual ~MicView() = default;
  virtual void showLine(const SystemLine& line) { (void)line; }
  // Public panel `index` shows `userId`: the own user's panel shows the publisher's preview,
  // another's plays `stream`.
  virtual void assignPublicPanel(std::size_t index, std::uint32_t userId, bool own,
                                 const std::string& stream) {
    (void)index;
    (void)userId;
    (void)own;
    (void)stream;
  }
  virtual void clearPublicPanel(std::size_t index) { (void)index; }
  // 9015: the panel is shown open or closed.
  virtual void setPublicPanelOpen(std::size_t index, bool open) {
    (void)index;
    (void)open;
  }
  // A private panel for `userId`'s mic of `kind`; `stream` is empty for the own panel.
  virtual void openPrivatePanel(std::uint32_t userId, std::uint8_t kind, bool own,
                                const std::string& stream) {
    (void)userId;
    (void)kind;
    (void)own;
    (void)stream;
  }
  virtual void closePrivatePanel(std::uint32_t userId) { (void)userId; }
  // The queue view's rows, in order.
  virtual void queueChanged(const std::vector<std::uint32_t>& rows) { (void)rows; }
  virtual void ownKindChanged(std::uint8_t kind) { (void)kind; }
  // Another user took a mic of `newKind` (not 0): the chat frame's mic-change line.
  virtual void otherMicChanged(const proto::RoomUser& user, std::uint8_t newKind, std::uint8_t oldKind) {
    (void)user;
    (void)newKind;
    (void)oldKind;
  }

  // --- the own private mic and its viewers
  // `TfrmReqVideo`: the owner of a confirm-first mic is asked; the window answers with
  // MicDesk::answerWatchRequest.
  virtual void askToWatch(std::uint32_t requester, const std::string& question) {
    (void)requester;
    (void)question;
  }
  // Who may watch the own private mic changed (the private-mic manager's list).
  virtual void allowedViewersChanged() {}
  // The own friends changed (the manager's check boxes).
  virtual void friendsChanged() {}
  // A paid mic's price: the window asks (kPaidMicCaption, paidMicQuestion with the gift's
  // name) and on yes calls MicDesk::buyPaidMic.
  virtual void offerPaidMic(std::uint32_t owner, std::int32_t giftId, std::int32_t giftCount) {
    (void)owner;
    (void)giftId;
    (void)giftCount;
  }
  // The room server says what the own coins are now.
  virtual void coinsChanged(std::int32_t coins) { (void)coins; }

  // --- friends
  // `TfrmAddfriend`: opens the non-blocking prompt; its countdown is
  // MicDesk::friendPromptSecondsLeft, its answer MicDesk::answerFriend.
  virtual void askFriend(std::uint32_t requester, const std::string& question) {
    (void)requester;
    (void)question;
  }
  // The prompt's count ran out: it closes as refused (the desk has answered already).
  virtual void closeFriendPrompt(std::uint32_t requester) { (void)requester; }

  // --- recording another user's video
  // Starts recording public panel `index`; false when it could not start.
  virtual bool startRecording(std::size_t index) {
    (void)index;
    return false;
  }
};

// Publishes the own camera and microphone under a stream name the room server handed out.
class MicPublisher {
 public:
  virtual ~MicPublisher() = default;
  // Starts publishing to the media servers (the first that answers). `stream` is the own mic
  // answer's stream as it came: the name with the publish key only its holder is told
  // ("NAME?key=K"), which the media server's gate asks for; it goes into the publish URL
  // unchanged.
  virtual void start(const std::vector<std::string>& servers, const std::string& stream) = 0;
  // Stops and frees what start() began; harmless when nothing runs.
  virtual void stop() = 0;
};

}  // namespace session
