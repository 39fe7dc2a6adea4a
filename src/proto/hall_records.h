/*
 * Lays out the hall channel's messages, and the records nested in them, as constexpr tables. Each
 * wire() pairs either a command and a size (message) or only a size (block, for records carried
 * inside others) with binds from wire offsets to members. Nested records are placed with
 * bytesAt(offset, recordSize<T>()), so OwnUser, Rights, SelfInfo and RoomInfo take their inner
 * layout from their own wire(). Two templates give a pair of commands one shared layout.
 */
#pragma once
// Login, registration and hall messages, both directions. Each message is a decoded form with
// UTF-8 text whose wire() is its layout: the size the sender writes (a reader accepts shorter
// input and reads the missing fields as zero) and each field's place next to the member it
// fills. build(m) makes it, read<T>(bytes) takes it (codec.h), returning nothing when the
// bytes are not a well-formed message of its command.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_types.h"
#include "proto/room_id.h"

namespace proto {

// ---------------------------------------------------------------------------------------
// The own-user record of the login reply: 505 bytes.
struct OwnUser {
  std::int32_t userId = 0;  // 0 for a guest
  std::string password;     // MD5 hex digest, or empty
  std::string nick;
  std::uint8_t hasCamera = 0;
  std::uint8_t level = 0;  // 16 = guest
  std::uint8_t isHide = 0;
  std::int32_t maxRooms = 0;
  std::int32_t sessionKey = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  // raw is the same 505 bytes as the record and is passed to carry() alongside the bound fields;
  // because operator== is defaulted, raw takes part in comparison, so two OwnUsers with equal
  // fields but different raw bytes are unequal.
  std::array<std::uint8_t, 505> raw{};
  bool operator==(const OwnUser&) const = default;

  static constexpr auto wire() {
    using R = OwnUser;
    // Each string takes a length byte plus its capacity: password at 4 with capacity 32 ends at
    // 37. The last field, keepAliveB at 497, ends at 499, inside the 505 bytes.
    return block<R>(505, carry(&R::raw), bind(u32At(0), &R::userId),
                    bind(strAt(4, 32), &R::password), bind(strAt(70, 30), &R::nick),
                    bind(u8At(117), &R::hasCamera), bind(u8At(120), &R::level),
                    bind(u8At(413), &R::isHide), bind(u32At(478), &R::maxRooms),
                    bind(u32At(489), &R::sessionKey), bind(u32At(493), &R::keepAliveA),
                    bind(u16At(497), &R::keepAliveB));
  }
};

// ---------------------------------------------------------------------------------------
// 10008 cmdHallProbe, 78 bytes.
struct HallProbe {
  std::int32_t sessionKey = 0;
  std::int32_t userId = 0;
  bool operator==(const HallProbe&) const = default;

  static constexpr auto wire() {
    // sessionKey comes before userId, at 8 and 12, the same order as in HallLogout and
    // HallFindRoom; the keep-alive puts userId first.
    return message<HallProbe>(cmdHallProbe, 78,
                              bind(u32At(8), &HallProbe::sessionKey),
                              bind(u32At(12), &HallProbe::userId));
  }
};

// 10009 cmdHallProbeAck. The client overwrites the address with the datagram's source.
struct HallProbeAck {
  std::uint32_t serverIP = 0;  // network byte order
  std::uint16_t serverPort = 0;
  bool operator==(const HallProbeAck&) const = default;

  static constexpr auto wire() {
    // serverIP at 22 and serverPort at 26 end exactly at the 28-byte size.
    return message<HallProbeAck>(cmdHallProbeAck, 28,
                                 bind(u32At(22), &HallProbeAck::serverIP),
                                 bind(u16At(26), &HallProbeAck::serverPort));
  }
};

// 11000 cmdHallLogin, 78 bytes.
struct HallLogin {
  std::uint32_t loginStamp = 0;
  std::int32_t userId = 0;
  std::string password;  // MD5 hex digest; empty for a guest
  std::string adapter;
  bool operator==(const HallLogin&) const = default;

  static constexpr auto wire() {
    using R = HallLogin;
    // password at 16 takes its length byte plus 32 bytes and ends at 49, where adapter begins;
    // adapter ends at 62, which leaves the rest of the 78 bytes unbound.
    return message<R>(cmdHallLogin, 78, bind(u32At(8), &R::loginStamp),
                      bind(u32At(12), &R::userId), bind(strAt(16, 32), &R::password),
                      bind(strAt(49, 12), &R::adapter));
  }
};

// 11001 cmdHallLoginAck, 796 bytes plus the chat filter text.
struct HallLoginAck {
  std::string errorText;  // empty when the login succeeded
  std::string hallUrl;
  std::string roomPictureBase;
  OwnUser self;
  std::int32_t bitrateUnit = 0;  // the client publishes at this value x 8 kbit/s
  std::string chatFilter;
  bool operator==(const HallLoginAck&) const = default;

  static constexpr auto wire() {
    using R = HallLoginAck;
    // The fields are packed from 77 onward: hallUrl ends at 178, where roomPictureBase starts.
    // That ends at 279, where the 505-byte own-user record starts, and the record ends at 784, the
    // offset of the u32 that textTail is given. bitrateUnit at 792 ends at 796, the fixed size.
    return message<R>(cmdHallLoginAck, 796, bind(strAt(8, 64), &R::errorText),
                      bind(strAt(77, 100), &R::hallUrl),
                      bind(strAt(178, 100), &R::roomPictureBase),
                      bind(bytesAt(279, recordSize<OwnUser>()), &R::self),
                      bind(u32At(792), &R::bitrateUnit),
                      textTail(u32At(784), &R::chatFilter));
  }
};

// ---------------------------------------------------------------------------------------
// The 564-byte registration record, inside 10001 at +20.
struct Registration {
  std::int32_t userId = 0;
  std::string nick;
  std::string password;  // MD5 hex digest
  std::int16_t picture = 0;
  std::int16_t sex = 0;  // 0 男, 1 女
  std::int16_t age = 0;
  std::string country, province, phone, mobile, email, qq, note, adapter;
  bool operator==(const Registration&) const = default;

  // 10001 cmdRegister, 586 bytes, carries the record at +20 and a trailer at +584.
  static constexpr auto wire() {
    using R = Registration;
    // Offsets bound through within() are relative to rec, so nick at 4 is byte 24 of the message.
    // Each string takes a length byte plus its capacity, so the record has no gaps: nick ends at
    // 35, where password begins, and adapter at 551 ends at 564, the record size.
    constexpr Field rec = bytesAt(20, 564);
    // The u16 trailer at 584 is reserved and not bound to a member; RegisterAck puts its result at
    // that same offset and its newUserId at 20, where this record begins.
    return message<R>(
        cmdRegister, 586, bind(within(rec, u32At(0)), &R::userId),
        bind(within(rec, strAt(4, 30)), &R::nick), bind(within(rec, strAt(35, 32)), &R::password),
        bind(within(rec, u16At(68)), &R::picture), bind(within(rec, u16At(70)), &R::sex),
        bind(within(rec, u16At(72)), &R::age), bind(within(rec, strAt(74, 50)), &R::country),
        bind(within(rec, strAt(125, 50)), &R::province),
        bind(within(rec, strAt(176, 30)), &R::phone),
        bind(within(rec, strAt(207, 30)), &R::mobile), bind(within(rec, strAt(238, 30)), &R::email),
        bind(within(rec, strAt(269, 30)), &R::qq), bind(within(rec, strAt(300, 250)), &R::note),
        bind(within(rec, strAt(551, 12)), &R::adapter), reserved(u16At(584)));
  }
};

// 10002 cmdRegisterAck, 586 bytes.
struct RegisterAck {
  std::int32_t newUserId = 0;
  std::int16_t result = 0;  // 0 = success
  bool operator==(const RegisterAck&) const = default;

  static constexpr auto wire() {
    return message<RegisterAck>(cmdRegisterAck, 586,
                                bind(u32At(20), &RegisterAck::newUserId),
                                bind(u16At(584), &RegisterAck::result));
  }
};

// ---------------------------------------------------------------------------------------
// 10021 cmdHallKeepAlive, 32 bytes; 10022 cmdHallKeepAliveAck, 32 bytes.
// The answer has the same layout; the client reads only the new A and B.
template <std::uint32_t Command>
struct HallKeepAliveRecord {
  std::int32_t userId = 0;
  std::int32_t sessionKey = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  bool operator==(const HallKeepAliveRecord&) const = default;

  // Only the Command argument differs, so HallKeepAlive and HallKeepAliveAck are distinct types
  // that read and build with identical offsets. keepAliveB at 24 ends at 26, and bytes 12 to 16
  // and 26 to 32 are unbound.
  static constexpr auto wire() {
    using R = HallKeepAliveRecord;
    return message<R>(Command, 32, bind(u32At(8), &R::userId),
                      bind(u32At(16), &R::sessionKey), bind(u32At(20), &R::keepAliveA),
                      bind(u16At(24), &R::keepAliveB));
  }
};
using HallKeepAlive = HallKeepAliveRecord<cmdHallKeepAlive>;
using HallKeepAliveAck = HallKeepAliveRecord<cmdHallKeepAliveAck>;

// 11002 cmdHallLogout, 28 bytes.
struct HallLogout {
  std::int32_t sessionKey = 0;
  std::int32_t userId = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  bool operator==(const HallLogout&) const = default;

  static constexpr auto wire() {
    using R = HallLogout;
    // Unlike the keep-alive, sessionKey comes first at 8 and userId at 12; keepAliveB at 20 ends
    // at 22 of the 28 bytes.
    return message<R>(cmdHallLogout, 28, bind(u32At(8), &R::sessionKey),
                      bind(u32At(12), &R::userId), bind(u32At(16), &R::keepAliveA),
                      bind(u16At(20), &R::keepAliveB));
  }
};

// 11003 cmdHallKicked, 12 bytes.
struct HallKicked {
  std::int32_t userId = 0;
  bool operator==(const HallKicked&) const = default;

  static constexpr auto wire() {
    return message<HallKicked>(cmdHallKicked, 12, bind(u32At(8), &HallKicked::userId));
  }
};

// 11011 cmdHallWeekStars and 11012 cmdHallMonthStars: 18 + 8 x count bytes.
struct StarPair {
  std::int32_t userId = 0;
  std::int32_t giftId = 0;
  bool operator==(const StarPair&) const = default;

  static constexpr auto wire() {
    // The block size 8 matches the element stride of 8 that listTail is given in HallStarsRecord.
    return block<StarPair>(8, bind(u32At(0), &StarPair::userId),
                           bind(u32At(4), &StarPair::giftId));
  }
};
// Pairs past the received length are not read.
template <std::uint32_t Command>
struct HallStarsRecord {
  std::vector<StarPair> stars;
  bool operator==(const HallStarsRecord&) const = default;

  static constexpr auto wire() {
    // The count sits at 8 and the pairs follow the 18 fixed bytes, so a count of 3 makes a 42-byte
    // message.
    return message<HallStarsRecord>(
        Command, 18, listTail(u32At(8), 8, &HallStarsRecord::stars));
  }
};
using HallWeekStars = HallStarsRecord<cmdHallWeekStars>;
using HallMonthStars = HallStarsRecord<cmdHallMonthStars>;

// 11020 cmdHallKingQueen, 123 bytes.
struct HallKingQueen {
  std::uint8_t kind = 0;    // 0..3
  double serverTime = 0;    // days since 30 December 1899
  std::int32_t value = 0;
  std::int32_t kingId = 0;
  std::int32_t queenId = 0;
  double time1 = 0;  // the capture time
  double time2 = 0;
  std::string kingNick;
  std::string queenNick;
  std::int32_t troops = 0;
  bool operator==(const HallKingQueen&) const = default;

  static constexpr auto wire() {
    using R = HallKingQueen;
    // The binds are not in offset order. By offset: kind at 14, serverTime from 15 to 23, value,
    // kingId, kingNick from 31 to 63, queenId, queenNick from 67 to 99, and troops to 103. Then
    // time1 at 107 and time2 end at 123, the size, so bytes 103 to 107 are unbound.
    return message<R>(cmdHallKingQueen, 123, bind(u8At(14), &R::kind),
                      bind(f64At(15), &R::serverTime), bind(u32At(23), &R::value),
                      bind(u32At(27), &R::kingId),
                      bind(u32At(63), &R::queenId),
                      bind(f64At(107), &R::time1),
                      bind(f64At(115), &R::time2),
                      bind(strAt(31, 31), &R::kingNick),
                      bind(strAt(67, 31), &R::queenNick),
                      bind(u32At(99), &R::troops));
  }
};

// 12020 cmdHallKingQueenRights, 750 bytes.
struct HallKingQueenRights {
  Rights king;
  Rights queen;
  bool operator==(const HallKingQueenRights&) const = default;

  static constexpr auto wire() {
    using R = HallKingQueenRights;
    // king and queen start 368 bytes apart, so queen ends at the 750-byte size exactly when
    // recordSize<Rights>() is 368.
    return message<R>(cmdHallKingQueenRights, 750,
                      bind(bytesAt(14, recordSize<Rights>()), &R::king),
                      bind(bytesAt(382, recordSize<Rights>()), &R::queen));
  }
};

// 19022 cmdHallProfileSaved, 20 bytes.
struct HallProfileSaved {
  std::int32_t result = 0;
  bool operator==(const HallProfileSaved&) const = default;

  static constexpr auto wire() {
    return message<HallProfileSaved>(cmdHallProfileSaved, 20,
                                     bind(u32At(16), &HallProfileSaved::result));
  }
};

// 20007 cmdHallFindRoom, 34 bytes.
struct HallFindRoom {
  std::int32_t sessionKey = 0;
  std::int32_t userId = 0;
  RoomId roomId = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  bool operator==(const HallFindRoom&) const = default;

  static constexpr auto wire() {
    using R = HallFindRoom;
    // roomId is bound as a u32 at 16, between userId and the keep-alive pair.
    return message<R>(cmdHallFindRoom, 34, bind(u32At(8), &R::sessionKey),
                      bind(u32At(12), &R::userId), bind(u32At(16), &R::roomId),
                      bind(u32At(20), &R::keepAliveA), bind(u16At(24), &R::keepAliveB));
  }
};

// 20008 cmdHallFindRoomAck, 24 bytes.
enum FindRoomResult : std::int32_t {
  kFindRoomOk = 0,
  kFindRoomMissing = 1,       // "房间不存在！"
  kFindRoomServerClosed = 2,  // "房间服务器关闭！"
  kFindRoomNotLoggedIn = 3,   // "用户未登陆大厅！"
  kFindRoomPopularOnly = 4,   // "您的号码只能进人气房间！"
};
struct HallFindRoomAck {
  RoomId roomId = 0;
  std::int32_t result = 0;
  std::int32_t selector = 0;  // 1, 2, 3 -> port 20011, 20022, 20033
  bool operator==(const HallFindRoomAck&) const = default;

  static constexpr auto wire() {
    using R = HallFindRoomAck;
    // roomPortForLine turns a selector of 1, 2 or 3 into a port; any other selector yields 0.
    return message<R>(cmdHallFindRoomAck, 24, bind(u32At(12), &R::roomId),
                      bind(u32At(16), &R::result), bind(u32At(20), &R::selector));
  }
};

// The room port of a line number or port selector (1, 2, 3), 0 for any other value.
std::uint16_t roomPortForLine(std::int32_t line);

// 20010 cmdHallEnterRoom, 96 bytes.
struct HallEnterRoom {
  std::int32_t userId = 0;
  RoomId roomId = 0;
  std::int32_t sessionKey = 0;
  // A default-built message carries version 2 at offset 24; bytes 20 to 24, after sessionKey, are
  // unbound.
  std::int32_t version = 2;
  std::string password;
  std::string roomPassword;
  std::uint8_t hasCamera = 0;
  std::uint8_t enterParam = 0;
  std::uint32_t destIP = 0;  // network byte order
  std::uint16_t destPort = 0;
  bool operator==(const HallEnterRoom&) const = default;

  static constexpr auto wire() {
    using R = HallEnterRoom;
    // password at 28 ends at 61, where roomPassword starts, and that ends at 82, where the two
    // flag bytes sit; destIP and destPort at 90 and 94 end at 96.
    return message<R>(cmdHallEnterRoom, 96, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::sessionKey),
                      bind(u32At(24), &R::version), bind(strAt(28, 32), &R::password),
                      bind(strAt(61, 20), &R::roomPassword), bind(u8At(82), &R::hasCamera),
                      bind(u8At(83), &R::enterParam), bind(u32At(90), &R::destIP),
                      bind(u16At(94), &R::destPort));
  }
};

// 20011 cmdHallEnterRoomAck, 2460 bytes.
inline constexpr std::string_view kRoomPasswordWrongText = "房间密码错误";
struct HallEnterRoomAck {
  RoomId roomId = 0;
  std::string errorText;  // empty on success
  SelfInfo self;
  RoomInfo room;
  std::uint32_t serverIP = 0;  // network byte order
  std::uint16_t serverPort = 0;
  bool operator==(const HallEnterRoomAck&) const = default;

  static constexpr auto wire() {
    using R = HallEnterRoomAck;
    // errorText at 20 ends at 71, where the self record starts. The room record starts at 956, and
    // serverIP and serverPort at 2454 and 2458 close the 2460 bytes.
    return message<R>(cmdHallEnterRoomAck, 2460, bind(u32At(12), &R::roomId),
                      bind(strAt(20, 50), &R::errorText),
                      bind(bytesAt(71, recordSize<SelfInfo>()), &R::self),
                      bind(bytesAt(956, recordSize<RoomInfo>()), &R::room),
                      bind(u32At(2454), &R::serverIP),
                      bind(u16At(2458), &R::serverPort));
  }
};

// 8020 cmdHallWebGame, 92 bytes.
struct HallWebGame {
  std::int32_t userId = 0;
  std::string nick;
  std::string gameName;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  bool operator==(const HallWebGame&) const = default;

  static constexpr auto wire() {
    using R = HallWebGame;
    // nick at 16 ends at 47, where gameName starts, and that ends at 78, where value1 starts;
    // value2 ends at 86 of the 92 bytes.
    return message<R>(cmdHallWebGame, 92, bind(u32At(8), &R::userId),
                      bind(strAt(16, 30), &R::nick), bind(strAt(47, 30), &R::gameName),
                      bind(u32At(78), &R::value1), bind(u32At(82), &R::value2));
  }
};

}  // namespace proto
