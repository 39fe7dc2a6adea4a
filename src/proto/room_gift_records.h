#pragma once
// Room messages of gifts, seals, horns and balances, both directions. Offsets count from the
// message's start; each wire() is the record's layout table. Fields the client only passes on
// are kept under neutral names (value91, ...) so a server can fill them and a reader hand them on.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"

namespace proto {

// The 51-byte horn parameters: built by the horn composer, sent inside 81018, received back
// inside 8003 where the last eight bytes carry the two link lengths.
struct HornParams {
  std::uint32_t senderId = 0;
  std::uint32_t roomNumber = 0;
  std::uint8_t hornType = 0;  // 0 small horn, 1 big horn with background animation
  std::uint8_t background = 0;
  std::int32_t repeat = 0;
  std::string fontName;
  std::int32_t fontSize = 0;
  std::int32_t fontColor = 0;
  std::uint8_t fontStyle = 0;
  std::int32_t linkTextLength = 0;   // 0 when sent
  std::int32_t linkValueLength = 0;  // 0 when sent
  bool operator==(const HornParams&) const = default;
  static constexpr auto wire() {
    using R = HornParams;
    return block<R>(51, bind(u32At(0), &R::senderId),
                    bind(u32At(4), &R::roomNumber), bind(u8At(8), &R::hornType),
                    bind(u8At(9), &R::background), bind(u32At(10), &R::repeat),
                    reserved(u32At(14)), bind(strAt(18, 15), &R::fontName),
                    bind(u32At(34), &R::fontSize), bind(u32At(38), &R::fontColor),
                    bind(u8At(42), &R::fontStyle), bind(u32At(43), &R::linkTextLength),
                    bind(u32At(47), &R::linkValueLength));
  }
};

// 20020 cmdRoomSendGift, 81 bytes: prefix; +26 receiver (0 = the whole room); +30 gift id;
// +34 count; +38 gift kind; +39 anonymous; +40 String[40] words.
struct RoomSendGift {
  RoomPrefix prefix;
  std::uint32_t receiver = 0;
  std::uint32_t giftId = 0;
  std::uint32_t count = 0;
  std::uint8_t giftKind = 0;
  bool anonymous = false;
  std::string words;
  bool operator==(const RoomSendGift&) const = default;
  static constexpr auto wire() {
    using R = RoomSendGift;
    return message<R>(cmdRoomSendGift, 81, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::receiver), bind(u32At(30), &R::giftId),
                      bind(u32At(34), &R::count), bind(u8At(38), &R::giftKind),
                      bind(u8At(39), &R::anonymous), bind(strAt(40, 40), &R::words));
  }
};

// 20018 cmdRoomAddSeal, 38 bytes: prefix; +26 user; +30 seal id; +34 … +37 zero.
struct RoomAddSeal {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  std::uint32_t sealId = 0;
  bool operator==(const RoomAddSeal&) const = default;
  static constexpr auto wire() {
    using R = RoomAddSeal;
    return message<R>(cmdRoomAddSeal, 38, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::user), bind(u32At(30), &R::sealId));
  }
};

// 20218 cmdRoomClearSeal, 38 bytes: prefix; +26 0 when the own seal expired, else the own
// id; +30 the user whose seal is cleared; +34 seal id.
struct RoomClearSeal {
  RoomPrefix prefix;
  std::uint32_t clearer = 0;
  std::uint32_t user = 0;
  std::uint32_t sealId = 0;
  bool operator==(const RoomClearSeal&) const = default;
  static constexpr auto wire() {
    using R = RoomClearSeal;
    return message<R>(cmdRoomClearSeal, 38, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::clearer), bind(u32At(30), &R::user),
                      bind(u32At(34), &R::sealId));
  }
};

// 81018 cmdRoomSendHorn, 118 + n bytes: prefix; +26 … +31 zero; +32 String[30] own nickname;
// +63 horn parameters; +114 n; +118 "<p></p>" and the trimmed horn text.
struct RoomSendHorn {
  RoomPrefix prefix;
  std::string nick;
  HornParams params;
  std::string text;
  bool operator==(const RoomSendHorn&) const = default;
  static constexpr auto wire() {
    using R = RoomSendHorn;
    return message<R>(cmdRoomSendHorn, 118, bind(kRoomPrefixAt, &R::prefix),
                      bind(strAt(32, 30), &R::nick),
                      bind(bytesAt(63, recordSize<HornParams>()), &R::params),
                      textTail(u32At(114), &R::text));
  }
};

// 20030 cmdRoomExchange, 63 bytes: prefix; +26 amount of gift value; +30 String[32] password.
struct RoomExchange {
  RoomPrefix prefix;
  std::uint32_t amount = 0;
  std::string password;
  bool operator==(const RoomExchange&) const = default;
  static constexpr auto wire() {
    using R = RoomExchange;
    return message<R>(cmdRoomExchange, 63, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::amount), bind(strAt(30, 32), &R::password));
  }
};

// 9083 cmdRoomGift.
struct RoomGift {
  std::uint32_t sender = 0;
  std::uint32_t roomId = 0;
  std::uint32_t receiver = 0;
  std::string senderName;
  std::string receiverName;
  std::int32_t roomNumber = 0;  // the room link of a gift-kind-1 luxury line
  std::uint32_t giftId = 0;
  std::uint8_t giftKind = 0;
  std::int32_t value91 = 0;
  std::int32_t count = 0;
  std::int32_t value99 = 0;
  std::int32_t value103 = 0;
  std::int32_t senderCoins = 0;
  std::int32_t senderPoints = 0;
  std::int32_t receiverCoins = 0;
  std::int32_t receiverPoints = 0;
  std::uint8_t value123 = 0;
  std::string cardText1;  // two texts handed to the card animation
  std::string cardText2;
  std::int32_t luxury = 0;
  std::uint8_t value144 = 0;
  bool operator==(const RoomGift&) const = default;
  static constexpr auto wire() {
    using R = RoomGift;
    return message<R>(
        cmdRoomGift, 145, bind(u32At(8), &R::sender), bind(u32At(12), &R::roomId),
        bind(u32At(16), &R::receiver), bind(strAt(20, 30), &R::senderName),
        bind(strAt(51, 30), &R::receiverName), bind(u32At(82), &R::roomNumber),
        bind(u32At(86), &R::giftId), bind(u8At(90), &R::giftKind), bind(u32At(91), &R::value91),
        bind(u32At(95), &R::count), bind(u32At(99), &R::value99), bind(u32At(103), &R::value103),
        bind(u32At(107), &R::senderCoins), bind(u32At(111), &R::senderPoints),
        bind(u32At(115), &R::receiverCoins), bind(u32At(119), &R::receiverPoints),
        bind(u8At(123), &R::value123), bind(strAt(124, 4), &R::cardText1),
        bind(strAt(129, 10), &R::cardText2), bind(u32At(140), &R::luxury),
        bind(u8At(144), &R::value144));
  }
};

// 20021 cmdRoomSendGiftAck: +16 result; +20 receiver; +59 count actually sent.
struct RoomSendGiftAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::uint32_t receiver = 0;
  std::int16_t sentCount = 0;
  bool operator==(const RoomSendGiftAck&) const = default;
  static constexpr auto wire() {
    using R = RoomSendGiftAck;
    return message<R>(cmdRoomSendGiftAck, 61, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(20), &R::receiver), bind(u16At(59), &R::sentCount));
  }
};

// 8002 cmdRoomShowGiftList: +16 the index of the last entry N; +20 N + 1 gift show records.
// A negative N carries none.
struct RoomShowGiftList {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::vector<GiftShowRecord> shows;
  bool operator==(const RoomShowGiftList&) const = default;
  static constexpr auto wire() {
    using R = RoomShowGiftList;
    return message<R>(cmdRoomShowGiftList, 20, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId),
                      lastIndexListTail(u32At(16), gift_show_layout::kSize, &R::shows));
  }
};

// 20221 cmdRoomPointsAdded: +8 user; +26 points.
struct RoomPointsAdded {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::int32_t points = 0;
  bool operator==(const RoomPointsAdded&) const = default;
  static constexpr auto wire() {
    using R = RoomPointsAdded;
    return message<R>(cmdRoomPointsAdded, 30, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(u32At(26), &R::points));
  }
};

// 10140 cmdRoomBalance: +20 coins.
struct RoomBalance {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t coins = 0;
  bool operator==(const RoomBalance&) const = default;
  static constexpr auto wire() {
    using R = RoomBalance;
    return message<R>(cmdRoomBalance, 24, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(20), &R::coins));
  }
};

// 20031 cmdRoomExchangeAck: +8 user; +16 result; +20 coins gained; +24 points spent.
struct RoomExchangeAck {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::int32_t coinsGained = 0;
  std::int32_t pointsSpent = 0;
  bool operator==(const RoomExchangeAck&) const = default;
  static constexpr auto wire() {
    using R = RoomExchangeAck;
    return message<R>(cmdRoomExchangeAck, 28, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(20), &R::coinsGained), bind(u32At(24), &R::pointsSpent));
  }
};

// 20019 cmdRoomAddSealAck: +16 result; +28 coins; +32 points.
struct RoomAddSealAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::int32_t coins = 0;
  std::int32_t points = 0;
  bool operator==(const RoomAddSealAck&) const = default;
  static constexpr auto wire() {
    using R = RoomAddSealAck;
    return message<R>(cmdRoomAddSealAck, 36, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(28), &R::coins), bind(u32At(32), &R::points));
  }
};

// 20219 cmdRoomClearSealAck: +16 result; +20 user; +28 coins; +32 points.
struct RoomClearSealAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::uint32_t user = 0;
  std::int32_t coins = 0;
  std::int32_t points = 0;
  bool operator==(const RoomClearSealAck&) const = default;
  static constexpr auto wire() {
    using R = RoomClearSealAck;
    return message<R>(cmdRoomClearSealAck, 36, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(20), &R::user), bind(u32At(28), &R::coins),
                      bind(u32At(32), &R::points));
  }
};

// 8009 cmdRoomSealAdded: +16 stamping user; +20 String[30] name; +51 stamped user;
// +55 String[30] name; +90 seal id; +94 seal expiry; +102 server clock (date-times).
struct RoomSealAdded {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t stamper = 0;
  std::string stamperName;
  std::uint32_t stamped = 0;
  std::string stampedName;
  std::int32_t sealId = 0;
  double expiry = 0;
  double serverClock = 0;
  bool operator==(const RoomSealAdded&) const = default;
  static constexpr auto wire() {
    using R = RoomSealAdded;
    return message<R>(cmdRoomSealAdded, 110, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::stamper),
                      bind(strAt(20, 30), &R::stamperName), bind(u32At(51), &R::stamped),
                      bind(strAt(55, 30), &R::stampedName), bind(u32At(90), &R::sealId),
                      bind(f64At(94), &R::expiry), bind(f64At(102), &R::serverClock));
  }
};

// 8010 cmdRoomSealRemoved: +16 clearing user; +20 String[30] name; +51 user;
// +55 String[30] name; +86 seal id.
struct RoomSealRemoved {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t clearer = 0;
  std::string clearerName;
  std::uint32_t user = 0;
  std::string userName;
  std::int32_t sealId = 0;
  bool operator==(const RoomSealRemoved&) const = default;
  static constexpr auto wire() {
    using R = RoomSealRemoved;
    return message<R>(cmdRoomSealRemoved, 90, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::clearer),
                      bind(strAt(20, 30), &R::clearerName), bind(u32At(51), &R::user),
                      bind(strAt(55, 30), &R::userName), bind(u32At(86), &R::sealId));
  }
};

// 8003 cmdRoomHorn: +8 sender (0 official notice, 1001 system message); +16 String[30]
// sender nick; +47 horn parameters (+90 and +94 the link lengths c and d); +98 n; +102 the
// message HTML, the link text and the link value (n − c − d, c and d bytes).
struct RoomHorn {
  std::uint32_t sender = 0;
  std::uint32_t roomId = 0;
  std::string senderNick;
  HornParams params;
  std::string text;
  bool operator==(const RoomHorn&) const = default;
  static constexpr auto wire() {
    using R = RoomHorn;
    return message<R>(cmdRoomHorn, 102, bind(u32At(8), &R::sender), bind(u32At(12), &R::roomId),
                      bind(strAt(16, 30), &R::senderNick),
                      bind(bytesAt(47, recordSize<HornParams>()), &R::params),
                      textTail(u32At(98), &R::text));
  }
};

// 8004 cmdRoomGiftNews: +8 sender; +16 receiver; +20 String[50] sender name; +71 int32;
// +75 String[30] text; +106 String[30]; +137 gift id; +141 int32; +145 uint8.
struct RoomGiftNews {
  std::uint32_t sender = 0;
  std::uint32_t roomId = 0;
  std::uint32_t receiver = 0;
  std::string senderName;
  std::int32_t value71 = 0;
  std::string text;
  std::string text106;
  std::uint32_t giftId = 0;
  std::int32_t value141 = 0;
  std::uint8_t value145 = 0;
  bool operator==(const RoomGiftNews&) const = default;
  static constexpr auto wire() {
    using R = RoomGiftNews;
    return message<R>(cmdRoomGiftNews, 146, bind(u32At(8), &R::sender),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::receiver),
                      bind(strAt(20, 50), &R::senderName), bind(u32At(71), &R::value71),
                      bind(strAt(75, 30), &R::text), bind(strAt(106, 30), &R::text106),
                      bind(u32At(137), &R::giftId), bind(u32At(141), &R::value141),
                      bind(u8At(145), &R::value145));
  }
};

// 8008 cmdRoomHornEx: +8 user; +26 String[30] name; +57, +61 int32; +65 String[10];
// +76, +80 int32; +84 uint8; +85 date-time.
struct RoomHornEx {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::string name;
  std::int32_t value57 = 0;
  std::int32_t value61 = 0;
  std::string text65;
  std::int32_t value76 = 0;
  std::int32_t value80 = 0;
  std::uint8_t value84 = 0;
  double time = 0;
  bool operator==(const RoomHornEx&) const = default;
  static constexpr auto wire() {
    using R = RoomHornEx;
    return message<R>(cmdRoomHornEx, 93, bind(u32At(8), &R::user), bind(u32At(12), &R::roomId),
                      bind(strAt(26, 30), &R::name), bind(u32At(57), &R::value57),
                      bind(u32At(61), &R::value61), bind(strAt(65, 10), &R::text65),
                      bind(u32At(76), &R::value76), bind(u32At(80), &R::value80),
                      bind(u8At(84), &R::value84), bind(f64At(85), &R::time));
  }
};

// 81020 cmdRoomSendHornAck: +8 user; +16 result; +20 coins.
struct RoomSendHornAck {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::int32_t coins = 0;
  bool operator==(const RoomSendHornAck&) const = default;
  static constexpr auto wire() {
    using R = RoomSendHornAck;
    return message<R>(cmdRoomSendHornAck, 24, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(20), &R::coins));
  }
};

// 8014 cmdRoomLuckGift: +8 sender; +26 String[30] name; +57 gift id; +61 int32; +65 prize;
// +69 prize in coins (else points); +70 uint8; +71 n; +75 n winner ids.
struct RoomLuckGift {
  std::uint32_t sender = 0;
  std::uint32_t roomId = 0;
  std::string senderName;
  std::uint32_t giftId = 0;
  std::int32_t value61 = 0;
  std::int32_t prize = 0;
  bool prizeInCoins = false;
  std::uint8_t value70 = 0;
  std::vector<std::uint32_t> winners;
  bool operator==(const RoomLuckGift&) const = default;
  static constexpr auto wire() {
    using R = RoomLuckGift;
    return message<R>(cmdRoomLuckGift, 75, bind(u32At(8), &R::sender),
                      bind(u32At(12), &R::roomId), bind(strAt(26, 30), &R::senderName),
                      bind(u32At(57), &R::giftId), bind(u32At(61), &R::value61),
                      bind(u32At(65), &R::prize), bind(u8At(69), &R::prizeInCoins),
                      bind(u8At(70), &R::value70), listTail(u32At(71), 4, &R::winners));
  }
};

// 8020 cmdRoomGameWin: +8 user; +16 String[30] nickname; +47 String[34] game name; +82 coins.
struct RoomGameWin {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::string nick;
  std::string gameName;
  std::int32_t coins = 0;
  bool operator==(const RoomGameWin&) const = default;
  static constexpr auto wire() {
    using R = RoomGameWin;
    return message<R>(cmdRoomGameWin, 86, bind(u32At(8), &R::user), bind(u32At(12), &R::roomId),
                      bind(strAt(16, 30), &R::nick), bind(strAt(47, 34), &R::gameName),
                      bind(u32At(82), &R::coins));
  }
};

// 9082 cmdRoomGameResult: +8 user; +26 int32; +30 String[10]; +41 int32; +45 coins; +49 uint8.
struct RoomGameResult {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::int32_t value26 = 0;
  std::string text30;
  std::int32_t value41 = 0;
  std::int32_t coins = 0;
  std::uint8_t value49 = 0;
  bool operator==(const RoomGameResult&) const = default;
  static constexpr auto wire() {
    using R = RoomGameResult;
    return message<R>(cmdRoomGameResult, 50, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(u32At(26), &R::value26),
                      bind(strAt(30, 10), &R::text30), bind(u32At(41), &R::value41),
                      bind(u32At(45), &R::coins), bind(u8At(49), &R::value49));
  }
};

// 9089 cmdRoomGiftValue: +8 user; +16 gift id; +20, +24, +28 int32; +32 count.
struct RoomGiftValue {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::uint32_t giftId = 0;
  std::int32_t value20 = 0;
  std::int32_t value24 = 0;
  std::int32_t value28 = 0;
  std::int32_t count = 0;
  bool operator==(const RoomGiftValue&) const = default;
  static constexpr auto wire() {
    using R = RoomGiftValue;
    return message<R>(cmdRoomGiftValue, 36, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::giftId),
                      bind(u32At(20), &R::value20), bind(u32At(24), &R::value24),
                      bind(u32At(28), &R::value28), bind(u32At(32), &R::count));
  }
};

}  // namespace proto
