#include "session/gifts/gift_desk.h"

#include <cstdio>

#include "session/room/room_session.h"

namespace session {

namespace {

const char* clearSealRefusal(std::int32_t result) {
  switch (result) {
    case 1: return "清除印章失败,对方不存在或已退出房间!";
    case 11: return "清除印章失败,需要清除的印章不存在!";
    case 12:
    case -1: return "清除印章失败!";
    case 13: return "清除印章失败,您的金币不够!";
    default: return nullptr;
  }
}

const char* addSealRefusal(std::int32_t result) {
  switch (result) {
    case 1: return "不能给自己盖印章!";
    case 2: return "对方用户不存在或已退出房间!";
    case 3: return "不能给游客加盖印章";
    case 11: return "盖章失败,选定印章不存在!";
    case 12: return "盖章失败,您的金币不够支付指定印章!";
    case 13: return "盖章失败,对方身上已有印章!您可以先为他清除身上的印章.";
    case -3:
    case -2:
    case -1: return "盖章失败!";
    default: return nullptr;
  }
}

const char* exchangeRefusal(std::int32_t result) {
  switch (result) {
    case 1: return "兑换密码错误！";
    case 2: return "礼品价值小于0！";
    case 3: return "兑换礼品价值 小于 最低兑换数量！";
    case 4: return "兑换礼品价值 大于 当前礼品价值！";
    case -1: return "没有兑换权限！";
    default: return nullptr;
  }
}

}  // namespace

GiftDesk::GiftDesk(RoomView& view, const base::Clock& clock, std::function<double()> localNow)
    : view_(view), clock_(clock), localNow_(std::move(localNow)) {}

std::uint32_t GiftDesk::ownId() const {
  return room_ && room_->users() ? room_->users()->ownId() : 0;
}

void GiftDesk::setBalances(std::int32_t coins, std::int32_t points) {
  coins_ = coins;
  points_ = points;
  view_.showBalances(coins_, points_);
}

void GiftDesk::setCoins(std::int32_t coins) { setBalances(coins, points_); }

void GiftDesk::privateLine(int kind, const std::string& text) {
  view_.showSystemLine(SystemLine{kind, ChatScreen::Private, text});
}

void GiftDesk::chooseReceiver(std::uint32_t userId) {
  if (!room_ || !room_->users()) return;
  const proto::RoomUser* user = room_->users()->store().listedUser(userId);
  if (!user) return;
  receiver_ = userId;
  if (windows_) windows_->selectGiftReceiver(userId, user->nick);
}

void GiftDesk::exchange() {
  if (!room_ || !room_->users() || room_->ended()) return;
  if (!room_->users()->effectiveRights().exchange) {
    privateLine(1, kNoExchangeRightText);
    return;
  }
  if (windows_) windows_->showExchange(points_);
}

void GiftDesk::giftHistory() {
  if (windows_) windows_->showGiftHistory(history_);
}

void GiftDesk::sealDialog(std::uint32_t userId) {
  if (!room_ || room_->ended() || !room_->users()) return;
  if (!room_->users()->store().listedUser(userId)) return;
  if (windows_) windows_->showSealDialog(userId);
}

void GiftDesk::onRoomBalance(const proto::RoomBalance& m) { setBalances(m.coins, points_); }

void GiftDesk::onRoomPointsAdded(const proto::RoomPointsAdded& m) {
  if (m.user != ownId() || m.points <= 0) return;
  setBalances(coins_, points_ + m.points);
}

void GiftDesk::onRoomExchangeAck(const proto::RoomExchangeAck& m) {
  // The room has settled the request's time-out already.
  if (m.result == 0) {
    setBalances(coins_ + m.coinsGained, points_ - m.pointsSpent);
    char text[96];
    std::snprintf(text, sizeof text, "你成功将 %d 礼品兑换成 %d 虚拟币", m.pointsSpent, m.coinsGained);
    privateLine(1, text);
    return;
  }
  if (const char* refusal = exchangeRefusal(m.result)) privateLine(2, refusal);
}

void GiftDesk::onRoomAddSealAck(const proto::RoomAddSealAck& m) {
  if (m.result == 0) {
    setBalances(m.coins, m.points);
    return;
  }
  if (const char* refusal = addSealRefusal(m.result)) privateLine(2, refusal);
}

void GiftDesk::onRoomClearSealAck(const proto::RoomClearSealAck& m) {
  if (m.result == 0) {
    // Another user's seal cleared by somebody else leaves the own balances alone.
    if (m.user == ownId()) setBalances(m.coins, m.points);
    return;
  }
  if (const char* refusal = clearSealRefusal(m.result)) privateLine(2, refusal);
}

void GiftDesk::onRoomSealAdded(const proto::RoomSealAdded& m) {
  if (!room_ || !room_->users()) return;
  if (room_->users()->sealAdded(m.stamped, m.sealId, m.expiry, m.serverClock, localNow(), clock_.now())) {
    view_.usersChanged();
  }
}

void GiftDesk::onRoomSealRemoved(const proto::RoomSealRemoved& m) {
  if (!room_ || !room_->users()) return;
  if (room_->users()->sealRemoved(m.user, localNow())) view_.usersChanged();
}

void GiftDesk::ownSealRanOut(const UserCommand& clear) {
  if (room_) room_->sendUserCommand(clear, clock_.now());
}

}  // namespace session
