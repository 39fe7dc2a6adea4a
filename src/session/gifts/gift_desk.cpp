// The desk's balances, the requests that open the gift windows, the answers to seals,
// clearing, exchanges and horns, and the seals on the user list with their lines.

#include "session/gifts/gift_desk.h"

#include "session/gifts/gift_texts.h"
#include "session/room/chat_controller.h"
#include "session/room/room_session.h"

namespace session {

// `localNow` supplies the local time as a double and `clock_` the ticks. Both are handed to the
// user list for seals, and the ticks also go with sent user commands.
GiftDesk::GiftDesk(RoomView& view, const base::Clock& clock, std::function<double()> localNow,
                   GiftDeskSetup setup)
    : view_(view), clock_(clock), localNow_(std::move(localNow)), setup_(std::move(setup)) {}

// Gives 0 while no room or no user list is attached, so the own-user checks below compare message
// ids against 0 then.
std::uint32_t GiftDesk::ownId() const {
  return room_ && room_->users() ? room_->users()->ownId() : 0;
}

// The desk counts as in a room when one is attached, has a user list and has not ended. Exchange
// and the seal dialog need all three.
bool GiftDesk::inRoom() const { return room_ && room_->users() && !room_->ended(); }

const gifts::GiftItem* GiftDesk::findGift(std::uint32_t giftId) const {
  return setup_.gifts ? setup_.gifts->findGift(static_cast<std::int32_t>(giftId)) : nullptr;
}

// Every balance change reaches the room view and, when they exist, the gift windows.
void GiftDesk::showBalances() {
  view_.showBalances(coins_, points_);
  if (windows_) windows_->showBalances(coins_, points_);
}

void GiftDesk::setBalances(std::int32_t coins, std::int32_t points) {
  coins_ = coins;
  points_ = points;
  showBalances();
}

void GiftDesk::setCoins(std::int32_t coins) { setBalances(coins, points_); }

void GiftDesk::privateLine(int kind, const std::string& text) {
  view_.showSystemLine(SystemLine{kind, ChatScreen::Private, text});
}

// An unlisted user leaves the previous receiver unchanged and the windows untouched.
void GiftDesk::chooseReceiver(std::uint32_t userId) {
  if (!room_ || !room_->users()) return;
  const proto::RoomUser* user = room_->users()->store().listedUser(userId);
  if (!user) return;
  receiver_ = userId;
  if (windows_) windows_->selectGiftReceiver(userId, user->nick);
}

void GiftDesk::exchange() {
  if (!inRoom()) return;
  // The exchange right is read from the effective rights, so level, role and castle rights all
  // count.
  if (!room_->users()->effectiveRights().exchange) {
    privateLine(1, gift_text::kNoExchangeRight);
    return;
  }
  if (windows_) windows_->showExchange(points_);
}

void GiftDesk::giftHistory() {
  if (windows_) windows_->showGiftHistory(history_);
}

void GiftDesk::sealDialog(std::uint32_t userId) {
  if (!inRoom()) return;
  if (!room_->users()->store().listedUser(userId)) return;
  if (windows_) windows_->showSealDialog(userId);
}

// This record sets the coins only; the points stay as the desk holds them.
void GiftDesk::onRoomBalance(const proto::RoomBalance& m) { setBalances(m.coins, points_); }

void GiftDesk::onRoomPointsAdded(const proto::RoomPointsAdded& m) {
  // Only a positive gain for the own user is added. A gain for another user, or one of 0 or less,
  // is ignored.
  if (m.user != ownId() || m.points <= 0) return;
  setBalances(coins_, points_ + m.points);
}

void GiftDesk::onRoomExchangeAck(const proto::RoomExchangeAck& m) {
  // The room has settled the request's time-out already.
  if (m.result == 0) {
    // A successful exchange moves the amounts the answer reports. For example, 100 points spent
    // for 10 coins gained lowers points by 100 and raises coins by 10.
    setBalances(coins_ + m.coinsGained, points_ - m.pointsSpent);
    privateLine(1, gift_text::exchanged(m.pointsSpent, m.coinsGained));
    return;
  }
  // A failure result with no refusal text shows no line.
  if (const char* refusal = gift_text::exchangeRefusal(m.result)) privateLine(2, refusal);
}

void GiftDesk::onRoomAddSealAck(const proto::RoomAddSealAck& m) {
  if (m.result == 0) {
    // The answer to a placed seal carries both balances, and they replace the desk's.
    setBalances(m.coins, m.points);
    return;
  }
  if (const char* refusal = gift_text::addSealRefusal(m.result)) privateLine(2, refusal);
}

void GiftDesk::onRoomClearSealAck(const proto::RoomClearSealAck& m) {
  if (m.result == 0) {
    // Another user's seal cleared by somebody else leaves the own balances alone.
    if (m.user == ownId()) setBalances(m.coins, m.points);
    return;
  }
  if (const char* refusal = gift_text::clearSealRefusal(m.result)) privateLine(2, refusal);
}

void GiftDesk::onRoomSendHornAck(const proto::RoomSendHornAck& m) {
  if (m.result == 0) {
    if (m.user == ownId()) setCoins(m.coins);
    return;
  }
  // Only failure 7 shows a line; other failures stay silent.
  if (m.result == 7) privateLine(2, gift_text::kHornTooPoor);
}

void GiftDesk::onRoomGameResult(const proto::RoomGameResult& m) {
  // The result's coins are added to the own coins, and another user's result is ignored.
  if (m.user == ownId()) setCoins(coins_ + m.coins);
}

std::string GiftDesk::sealPicture(std::int32_t sealId) const {
  const gifts::SealItem* seal = setup_.seals ? setup_.seals->findSeal(sealId) : nullptr;
  // Without a seal table, or for an unknown seal id, the picture path is empty.
  return seal ? setup_.programFolder + "Picture/Seal/" + seal->pictureFile : std::string();
}

void GiftDesk::onRoomSealAdded(const proto::RoomSealAdded& m) {
  if (!room_ || !room_->users()) return;
  // The user list gets the server clock and both local clocks. The view is refreshed only when the
  // list reports a change.
  if (room_->users()->sealAdded(m.stamped, m.sealId, m.expiry, m.serverClock, localNow(), clock_.now())) {
    view_.usersChanged();
  }
  // The chat line is routed even when the user list did not change.
  if (setup_.chat) {
    setup_.chat->router().sealAdded(static_cast<std::int32_t>(m.stamper), m.stamperName,
                                    static_cast<std::int32_t>(m.stamped), m.stampedName,
                                    sealPicture(m.sealId), timeOfDay());
  }
}

void GiftDesk::onRoomSealRemoved(const proto::RoomSealRemoved& m) {
  if (!room_ || !room_->users()) return;
  if (room_->users()->sealRemoved(m.user, localNow())) view_.usersChanged();
  if (setup_.chat) {
    setup_.chat->router().sealRemoved(static_cast<std::int32_t>(m.clearer), m.clearerName,
                                      static_cast<std::int32_t>(m.user), m.userName, sealPicture(m.sealId),
                                      timeOfDay());
  }
}

// Sends the clear command built by the caller through the room. Without a room nothing is sent.
void GiftDesk::ownSealRanOut(const UserCommand& clear) {
  if (room_) room_->sendUserCommand(clear, clock_.now());
}

}  // namespace session
