/*
 * Prints each gift, horn, seal, balance and exchange record the room delivers as one line of
 * key=value pairs, converting every number through one helper. Only the own id, given at
 * construction, changes what is printed: it adds balance fields to gifts the own user sent or
 * received.
 */
#include "gift_printer.h"

#include <string>

#include "output.h"

namespace roomcli {

namespace {

// Takes int64, so each field is printed in decimal after conversion to it.
std::string n(std::int64_t value) { return std::to_string(value); }

}  // namespace

void GiftPrinter::onRoomSendGiftAck(const proto::RoomSendGiftAck& m) {
  say("gift answer result=" + n(m.result) + " to=" + n(m.receiver) + " sent=" + n(m.sentCount));
}

void GiftPrinter::onRoomGift(const proto::RoomGift& m) {
  std::string line = "gift from=" + n(m.sender) + " to=" + n(m.receiver) + " gift=" + n(m.giftId) +
                     " count=" + n(m.count) + " luxury=" + n(m.luxury);
  // Only the own balances are ever filled in.
  if (m.sender == ownId_) line += " own coins=" + n(m.senderCoins) + " points=" + n(m.senderPoints);
  // A gift to oneself gets both pairs appended, the sender's first.
  if (m.receiver == ownId_) line += " own coins=" + n(m.receiverCoins) + " points=" + n(m.receiverPoints);
  say(line);
}

void GiftPrinter::onRoomGiftNews(const proto::RoomGiftNews& m) {
  // value71 is printed as the count and value141 as the room.
  say("gift news from=" + n(m.sender) + " to=" + n(m.receiver) + " gift=" + n(m.giftId) + " count=" + n(m.value71) +
      " room=" + n(m.value141));
}

void GiftPrinter::onRoomLuckGift(const proto::RoomLuckGift& m) {
  std::string winners;
  // Joins winner ids with commas and no spaces: 3, 7 and 9 give "3,7,9". With no winners the field
  // is left empty.
  for (std::uint32_t w : m.winners) winners += (winners.empty() ? "" : ",") + n(w);
  say("fireworks from=" + n(m.sender) + " gift=" + n(m.giftId) + " prize=" + n(m.prize) + " winners=" + winners);
}

void GiftPrinter::onRoomGiftValue(const proto::RoomGiftValue& m) {
  say("lucky win user=" + n(m.user) + " gift=" + n(m.giftId) + " multiple=" + n(m.count));
}

void GiftPrinter::onRoomBalance(const proto::RoomBalance& m) { say("balance coins=" + n(m.coins)); }

void GiftPrinter::onRoomPointsAdded(const proto::RoomPointsAdded& m) {
  say("points added user=" + n(m.user) + " points=" + n(m.points));
}

void GiftPrinter::onRoomShowGiftList(const proto::RoomShowGiftList& m) {
  // Only the number of entries on the strip is printed, not the entries themselves.
  say("luxury strip: " + n(static_cast<std::int64_t>(m.shows.size())));
}

void GiftPrinter::onRoomSendHornAck(const proto::RoomSendHornAck& m) {
  say("horn answer result=" + n(m.result) + " coins=" + n(m.coins));
}

void GiftPrinter::onRoomHorn(const proto::RoomHorn& m) {
  say("horn from=" + n(m.sender) + " room=" + n(m.params.roomNumber) + " big=" + n(m.params.hornType) + ": " + m.text);
}

void GiftPrinter::onRoomHornEx(const proto::RoomHornEx& m) {
  // value57 is printed as the gift and value76 as the coins.
  say("lucky news user=" + n(m.user) + " gift=" + n(m.value57) + " coins=" + n(m.value76));
}

void GiftPrinter::onRoomAddSealAck(const proto::RoomAddSealAck& m) {
  say("seal answer result=" + n(m.result) + " coins=" + n(m.coins));
}

void GiftPrinter::onRoomClearSealAck(const proto::RoomClearSealAck& m) {
  say("clear seal answer result=" + n(m.result) + " coins=" + n(m.coins));
}

void GiftPrinter::onRoomSealAdded(const proto::RoomSealAdded& m) {
  say("seal added on=" + n(m.stamped) + " seal=" + n(m.sealId) + " by=" + n(m.stamper));
}

void GiftPrinter::onRoomSealRemoved(const proto::RoomSealRemoved& m) {
  say("seal removed from=" + n(m.user) + " seal=" + n(m.sealId) + " by=" + n(m.clearer));
}

void GiftPrinter::onRoomExchangeAck(const proto::RoomExchangeAck& m) {
  say("exchange answer result=" + n(m.result) + " coins=" + n(m.coinsGained) + " points=" + n(m.pointsSpent));
}

}  // namespace roomcli
