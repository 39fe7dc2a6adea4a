#pragma once
// Room messages of chat and fun: chat lines and whispers, refusals, fun words and dice.
// Offsets count from the message's start; each wire() is the record's layout table.

#include <cstdint>
#include <string>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_entry_records.h"

namespace proto {

// The longest chat text a client sends, in GBK bytes.
inline constexpr std::size_t kChatTextMaxBytes = 1000;

// The point sizes a chat line's font may have: those the font dialog offers. A line carries
// whatever its sender wrote there; the room relays and every client draws it within these,
// so no one line can fill the screens of the room.
inline constexpr std::int32_t kChatFontSizeMin = 8;
inline constexpr std::int32_t kChatFontSizeMax = 24;
constexpr std::int32_t clampChatFontSize(std::int32_t size) {
  return size < kChatFontSizeMin ? kChatFontSizeMin : size > kChatFontSizeMax ? kChatFontSizeMax : size;
}

// 19012 cmdRoomSendChat, 75 + n bytes: prefix; +26 addressee (0 = everyone); +30 String[8]
// send time "H:mm:ss"; +39 whisper; +40 automatic reply; +41 uint32 0; +45 a zero byte;
// +46 String[15] font name; +62 font size; +66 font colour; +70 font style bits; +71 n;
// +75 n bytes of HTML.
struct RoomSendChat {
  RoomPrefix prefix;
  std::uint32_t addressee = 0;
  std::string time;
  bool whisper = false;
  bool autoReply = false;
  std::string fontName;
  std::int32_t fontSize = 0;
  std::int32_t fontColor = 0;
  std::uint8_t fontStyle = 0;
  std::string text;
  bool operator==(const RoomSendChat&) const = default;
  static constexpr auto wire() {
    using R = RoomSendChat;
    return message<R>(cmdRoomSendChat, 75, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::addressee), bind(strAt(30, 8), &R::time),
                      bind(u8At(39), &R::whisper), bind(u8At(40), &R::autoReply),
                      reserved(u32At(41)), reserved(u8At(45)), bind(strAt(46, 15), &R::fontName),
                      bind(u32At(62), &R::fontSize), bind(u32At(66), &R::fontColor),
                      bind(u8At(70), &R::fontStyle), textTail(u32At(71), &R::text));
  }
};

// 20022 cmdRoomSendFunWord, 81 bytes: prefix; +26 addressee; +30 word index.
struct RoomSendFunWord {
  RoomPrefix prefix;
  std::uint32_t addressee = 0;
  std::uint32_t wordIndex = 0;
  bool operator==(const RoomSendFunWord&) const = default;
  static constexpr auto wire() {
    using R = RoomSendFunWord;
    return message<R>(cmdRoomSendFunWord, 81, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::addressee), bind(u32At(30), &R::wordIndex));
  }
};

// 81041 cmdRoomThrowDice, 32 bytes: header; +20 … +31 zero.
struct RoomThrowDice {
  RoomHeader header;
  bool operator==(const RoomThrowDice&) const = default;
  static constexpr auto wire() {
    return message<RoomThrowDice>(cmdRoomThrowDice, 32,
                                  bind(kRoomHeaderAt, &RoomThrowDice::header));
  }
};

// 9013 cmdRoomChat: +8 sender; +16 addressee; +20 String[8] time; +29 whisper; +30 automatic
// reply; +31 one byte; +32 String[15] font name; +48 size; +52 colour; +56 style; +57 n;
// +61 the text.
struct RoomChat {
  std::uint32_t sender = 0;
  std::uint32_t roomId = 0;
  std::uint32_t addressee = 0;
  std::string time;
  bool whisper = false;
  bool autoReply = false;
  std::uint8_t extra = 0;
  std::string fontName;
  std::int32_t fontSize = 0;
  std::int32_t fontColor = 0;
  std::uint8_t fontStyle = 0;
  std::string text;
  bool operator==(const RoomChat&) const = default;
  static constexpr auto wire() {
    using R = RoomChat;
    return message<R>(cmdRoomChat, 61, bind(u32At(8), &R::sender), bind(u32At(12), &R::roomId),
                      bind(u32At(16), &R::addressee), bind(strAt(20, 8), &R::time),
                      bind(u8At(29), &R::whisper), bind(u8At(30), &R::autoReply),
                      bind(u8At(31), &R::extra), bind(strAt(32, 15), &R::fontName),
                      bind(u32At(48), &R::fontSize), bind(u32At(52), &R::fontColor),
                      bind(u8At(56), &R::fontStyle), textTail(u32At(57), &R::text));
  }
};

// 19014 cmdRoomWhisper: +16 addressee; +20 sender; +24 String[8] time; +33 whisper;
// +34 automatic reply; +35 one byte; +36 String[15] font name; +52 size; +56 colour;
// +60 style; +61 n; +65 the text.
struct RoomWhisper {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t addressee = 0;
  std::uint32_t sender = 0;
  std::string time;
  bool whisper = false;
  bool autoReply = false;
  std::uint8_t extra = 0;
  std::string fontName;
  std::int32_t fontSize = 0;
  std::int32_t fontColor = 0;
  std::uint8_t fontStyle = 0;
  std::string text;
  bool operator==(const RoomWhisper&) const = default;
  static constexpr auto wire() {
    using R = RoomWhisper;
    return message<R>(cmdRoomWhisper, 65, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(16), &R::addressee), bind(u32At(20), &R::sender),
                      bind(strAt(24, 8), &R::time), bind(u8At(33), &R::whisper),
                      bind(u8At(34), &R::autoReply), bind(u8At(35), &R::extra),
                      bind(strAt(36, 15), &R::fontName), bind(u32At(52), &R::fontSize),
                      bind(u32At(56), &R::fontColor), bind(u8At(60), &R::fontStyle),
                      textTail(u32At(61), &R::text));
  }
};

// 19015 cmdRoomChatRefused: +20 reason.
struct RoomChatRefused {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t reason = 0;
  bool operator==(const RoomChatRefused&) const = default;
  static constexpr auto wire() {
    using R = RoomChatRefused;
    return message<R>(cmdRoomChatRefused, 24, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(20), &R::reason));
  }
};

// 9084 cmdRoomFunWord: +8 sender; +26 addressee; +30 word code; +38 date-time sent.
struct RoomFunWord {
  std::uint32_t sender = 0;
  std::uint32_t roomId = 0;
  std::uint32_t addressee = 0;
  std::int32_t code = 0;
  double sentAt = 0;
  bool operator==(const RoomFunWord&) const = default;
  static constexpr auto wire() {
    using R = RoomFunWord;
    return message<R>(cmdRoomFunWord, 46, bind(u32At(8), &R::sender), bind(u32At(12), &R::roomId),
                      bind(u32At(26), &R::addressee), bind(u32At(30), &R::code),
                      bind(f64At(38), &R::sentAt));
  }
};

// 20023 cmdRoomSendFunWordAck: +26 addressee; +34 result.
struct RoomSendFunWordAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t addressee = 0;
  std::int32_t result = 0;
  bool operator==(const RoomSendFunWordAck&) const = default;
  static constexpr auto wire() {
    using R = RoomSendFunWordAck;
    return message<R>(cmdRoomSendFunWordAck, 38, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(26), &R::addressee),
                      bind(u32At(34), &R::result));
  }
};

// 8006 cmdRoomDice: +8 thrower; +16 and +20 the two dice.
struct RoomDice {
  std::uint32_t thrower = 0;
  std::uint32_t roomId = 0;
  std::int32_t dice1 = 0;
  std::int32_t dice2 = 0;
  bool operator==(const RoomDice&) const = default;
  static constexpr auto wire() {
    using R = RoomDice;
    return message<R>(cmdRoomDice, 24, bind(u32At(8), &R::thrower), bind(u32At(12), &R::roomId),
                      bind(u32At(16), &R::dice1), bind(u32At(20), &R::dice2));
  }
};

}  // namespace proto
