#pragma once
// The records the server sends about gifts: the gift notice each member of the room gets,
// the news other rooms get, the luxury strip's records and the lucky-gift results. What the
// server puts in the fields clients only pass on is written down here, in one place.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/room_gift_records.h"
#include "server/store.h"

namespace server {

// The text a notice shows for a giver who asked to stay hidden.
inline constexpr const char* kAnonymousName = "神秘人";

struct Balances {
  std::int32_t coins = 0;
  std::int32_t points = 0;
};

// One gift given, as the notices need it.
struct GiftGiven {
  std::uint32_t roomId = 0;
  std::uint32_t sender = 0;
  std::string senderNick;
  std::uint32_t receiver = 0;  // 0: the room (fireworks)
  std::string receiverNick;
  GiftItem gift;
  std::int32_t count = 0;
  bool anonymous = false;
  bool luxury = false;
  std::string words;
};

// 9083 for one member: only his own balances are filled in (the sender's and the
// receiver's are nobody else's business), and an anonymous giver's id and name reach only
// himself: everybody else, the receiver too, sees 0 and kAnonymousName.
proto::RoomGift giftNoticeFor(std::uint32_t member, const GiftGiven& g, const Balances& sender,
                              const Balances& receiver);
// 8004 to the other rooms: +71 the count, +75 the receiver's name, +106 the room's name,
// +141 the room id (the news' room link), +145 the gift kind.
proto::RoomGiftNews giftNews(const GiftGiven& g, const std::string& roomName);
// A gift of the log as the luxury strip carries it (160 bytes).
proto::GiftShowRecord giftShowOf(const GiftLogEntry& entry);
// 8002: the room's luxury gifts, oldest first.
proto::RoomShowGiftList luxuryList(std::uint32_t roomId, const std::vector<GiftLogEntry>& gifts);

}  // namespace server
