/*
 * Builds the gift records the server sends. The per-member notice hides an anonymous giver from
 * everyone but himself and fills in only that member's own balances. The news record goes to other
 * rooms. The fixed-layout show record of a logged gift is what the luxury list is made of.
 * GiftShowFields writes the show record through a block binding that maps each field to its byte
 * offset.
 */
#include "server/gifts/gift_notices.h"

#include "proto/codec.h"

namespace server {

namespace {

// TGiftShowRec's fields as the server fills them; the bytes it does not name stay zero.
struct GiftShowFields {
  std::uint32_t giver = 0;
  std::string giverNick;
  std::uint32_t receiver = 0;
  std::string receiverNick;
  std::uint32_t giftId = 0;
  std::int32_t count = 0;
  double givenAt = 0;
  std::int16_t showKind = 0;
  std::string words;
  bool anonymous = false;
  std::uint32_t roomId = 0;
  bool operator==(const GiftShowFields&) const = default;
  // Each field is bound to its byte offset in the record, and strings also to their width: the
  // giver's nick takes 31 bytes from offset 4. giftShowOf never sets showKind, so it always goes
  // out as 0.
  static constexpr auto wire() {
    using namespace proto;
    using R = GiftShowFields;
    return block<R>(gift_show_layout::kSize, bind(u32At(0), &R::giver), bind(strAt(4, 31), &R::giverNick),
                    bind(u32At(36), &R::receiver), bind(strAt(40, 31), &R::receiverNick),
                    bind(u32At(72), &R::giftId), bind(u32At(76), &R::count), bind(f64At(96), &R::givenAt),
                    bind(u16At(106), &R::showKind), bind(strAt(108, 40), &R::words),
                    bind(u8At(149), &R::anonymous), bind(u32At(152), &R::roomId));
  }
};

}  // namespace

proto::RoomGift giftNoticeFor(std::uint32_t member, const GiftGiven& g, const Balances& sender,
                              const Balances& receiver) {
  proto::RoomGift n;
  const bool seesGiver = !g.anonymous || member == g.sender;
  n.sender = seesGiver ? g.sender : 0;
  n.senderName = seesGiver ? g.senderNick : kAnonymousName;
  n.roomId = g.roomId;
  n.receiver = g.receiver;
  n.receiverName = g.receiverNick;
  n.roomNumber = static_cast<std::int32_t>(g.roomId);
  n.giftId = static_cast<std::uint32_t>(g.gift.giftId);
  n.giftKind = g.gift.kind;
  n.value91 = g.gift.price;
  n.count = g.count;
  // Multiplied in 64 bits and then narrowed: price 500 and count 3 give 1500.
  n.value99 = static_cast<std::int32_t>(static_cast<std::int64_t>(g.gift.price) * g.count);
  if (member == g.sender) {
    n.senderCoins = sender.coins;
    n.senderPoints = sender.points;
  }
  if (member == g.receiver) {
    n.receiverCoins = receiver.coins;
    n.receiverPoints = receiver.points;
  }
  n.value123 = g.anonymous ? 1 : 0;
  n.luxury = g.luxury ? 1 : 0;
  return n;
}

proto::RoomGiftNews giftNews(const GiftGiven& g, const std::string& roomName) {
  proto::RoomGiftNews n;
  n.sender = g.anonymous ? 0 : g.sender;
  n.roomId = g.roomId;
  n.receiver = g.receiver;
  n.senderName = g.anonymous ? kAnonymousName : g.senderNick;
  n.value71 = g.count;
  n.text = g.receiverNick;
  n.text106 = roomName;
  n.giftId = static_cast<std::uint32_t>(g.gift.giftId);
  n.value141 = static_cast<std::int32_t>(g.roomId);
  n.value145 = g.gift.kind;
  return n;
}

proto::GiftShowRecord giftShowOf(const GiftLogEntry& e) {
  GiftShowFields f;
  // An anonymous entry carries 0 and an empty nick here, not kAnonymousName as the notices do.
  f.giver = e.anonymous ? 0 : static_cast<std::uint32_t>(e.sender);
  f.giverNick = e.anonymous ? "" : e.senderNick;
  f.receiver = static_cast<std::uint32_t>(e.receiver);
  f.receiverNick = e.receiverNick;
  f.giftId = static_cast<std::uint32_t>(e.giftId);
  f.count = e.count;
  f.givenAt = e.givenAt;
  f.words = e.words;
  f.anonymous = e.anonymous;
  f.roomId = static_cast<std::uint32_t>(e.roomId);
  return proto::encode(f);
}

proto::RoomShowGiftList luxuryList(std::uint32_t roomId, const std::vector<GiftLogEntry>& gifts) {
  proto::RoomShowGiftList list;
  list.roomId = roomId;
  // Entries keep the order in which they were passed.
  for (const auto& g : gifts) list.shows.push_back(giftShowOf(g));
  return list;
}

}  // namespace server
