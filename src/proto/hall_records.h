#pragma once
// Login, registration and hall messages, both directions. Each message has its layout table
// (kSize is the size the sender writes; a reader accepts shorter input and reads the missing
// fields as zero) and a decoded form with UTF-8 text whose wire() binds it to the table:
// build(m) makes it, read<T>(bytes) takes it (codec.h), returning nothing when the bytes are
// not a well-formed message of its command.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_types.h"

namespace proto {

// ---------------------------------------------------------------------------------------
// The own-user record of the login reply: 505 bytes.
namespace own_user_layout {
inline constexpr std::size_t kSize = 505;
inline constexpr Field kUserId = u32At(0);
inline constexpr Field kPassword = strAt(4, 32);
inline constexpr Field kNick = strAt(70, 30);
inline constexpr Field kHasCamera = u8At(117);
inline constexpr Field kLevel = u8At(120);
inline constexpr Field kIsHide = u8At(413);
inline constexpr Field kMaxRooms = u32At(478);
inline constexpr Field kSessionKey = u32At(489);
inline constexpr Field kKeepAliveA = u32At(493);
inline constexpr Field kKeepAliveB = u16At(497);
}  // namespace own_user_layout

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
  std::array<std::uint8_t, own_user_layout::kSize> raw{};
  bool operator==(const OwnUser&) const = default;

  static constexpr auto wire() {
    namespace L = own_user_layout;
    using R = OwnUser;
    return block<R>(L::kSize, carry(&R::raw), bind(L::kUserId, &R::userId),
                    bind(L::kPassword, &R::password), bind(L::kNick, &R::nick),
                    bind(L::kHasCamera, &R::hasCamera), bind(L::kLevel, &R::level),
                    bind(L::kIsHide, &R::isHide), bind(L::kMaxRooms, &R::maxRooms),
                    bind(L::kSessionKey, &R::sessionKey), bind(L::kKeepAliveA, &R::keepAliveA),
                    bind(L::kKeepAliveB, &R::keepAliveB));
  }
};

// ---------------------------------------------------------------------------------------
// 10008 cmdHallProbe, 78 bytes.
namespace hall_probe_layout {
inline constexpr std::size_t kSize = 78;
inline constexpr Field kSessionKey = u32At(8);
inline constexpr Field kUserId = u32At(12);
}  // namespace hall_probe_layout
struct HallProbe {
  std::int32_t sessionKey = 0;
  std::int32_t userId = 0;
  bool operator==(const HallProbe&) const = default;

  static constexpr auto wire() {
    namespace L = hall_probe_layout;
    return message<HallProbe>(cmdHallProbe, L::kSize,
                              bind(L::kSessionKey, &HallProbe::sessionKey),
                              bind(L::kUserId, &HallProbe::userId));
  }
};

// 10009 cmdHallProbeAck. The client overwrites the address with the datagram's source.
namespace hall_probe_ack_layout {
inline constexpr std::size_t kSize = 28;
inline constexpr Field kServerIP = u32At(22);
inline constexpr Field kServerPort = u16At(26);
}  // namespace hall_probe_ack_layout
struct HallProbeAck {
  std::uint32_t serverIP = 0;  // network byte order
  std::uint16_t serverPort = 0;
  bool operator==(const HallProbeAck&) const = default;

  static constexpr auto wire() {
    namespace L = hall_probe_ack_layout;
    return message<HallProbeAck>(cmdHallProbeAck, L::kSize,
                                 bind(L::kServerIP, &HallProbeAck::serverIP),
                                 bind(L::kServerPort, &HallProbeAck::serverPort));
  }
};

// 11000 cmdHallLogin, 78 bytes.
namespace hall_login_layout {
inline constexpr std::size_t kSize = 78;
inline constexpr Field kLoginStamp = u32At(8);
inline constexpr Field kUserId = u32At(12);
inline constexpr Field kPassword = strAt(16, 32);
inline constexpr Field kAdapter = strAt(49, 12);
}  // namespace hall_login_layout
struct HallLogin {
  std::uint32_t loginStamp = 0;
  std::int32_t userId = 0;
  std::string password;  // MD5 hex digest; empty for a guest
  std::string adapter;
  bool operator==(const HallLogin&) const = default;

  static constexpr auto wire() {
    namespace L = hall_login_layout;
    using R = HallLogin;
    return message<R>(cmdHallLogin, L::kSize, bind(L::kLoginStamp, &R::loginStamp),
                      bind(L::kUserId, &R::userId), bind(L::kPassword, &R::password),
                      bind(L::kAdapter, &R::adapter));
  }
};

// 11001 cmdHallLoginAck, 796 bytes plus the chat filter text.
namespace hall_login_ack_layout {
inline constexpr std::size_t kSize = 796;  // without the filter text
inline constexpr Field kErrorText = strAt(8, 64);
inline constexpr Field kHallUrl = strAt(77, 100);
inline constexpr Field kRoomPictureBase = strAt(178, 100);
inline constexpr Field kOwnUser = bytesAt(279, own_user_layout::kSize);
inline constexpr Field kFilterLength = u32At(784);
inline constexpr Field kBitrateUnit = u32At(792);
inline constexpr std::size_t kFilterText = kSize;
}  // namespace hall_login_ack_layout
struct HallLoginAck {
  std::string errorText;  // empty when the login succeeded
  std::string hallUrl;
  std::string roomPictureBase;
  OwnUser self;
  std::int32_t bitrateUnit = 0;  // the client publishes at this value x 8 kbit/s
  std::string chatFilter;
  bool operator==(const HallLoginAck&) const = default;

  static constexpr auto wire() {
    namespace L = hall_login_ack_layout;
    using R = HallLoginAck;
    return message<R>(cmdHallLoginAck, L::kSize, bind(L::kErrorText, &R::errorText),
                      bind(L::kHallUrl, &R::hallUrl),
                      bind(L::kRoomPictureBase, &R::roomPictureBase),
                      bind(L::kOwnUser, &R::self), bind(L::kBitrateUnit, &R::bitrateUnit),
                      textTail(L::kFilterLength, &R::chatFilter));
  }
};

// ---------------------------------------------------------------------------------------
// The 564-byte registration record, inside 10001 at +20.
namespace registration_layout {
inline constexpr std::size_t kSize = 564;
inline constexpr Field kUserId = u32At(0);
inline constexpr Field kNick = strAt(4, 30);
inline constexpr Field kPassword = strAt(35, 32);
inline constexpr Field kPicture = u16At(68);
inline constexpr Field kSex = u16At(70);
inline constexpr Field kAge = u16At(72);
inline constexpr Field kCountry = strAt(74, 50);
inline constexpr Field kProvince = strAt(125, 50);
inline constexpr Field kPhone = strAt(176, 30);
inline constexpr Field kMobile = strAt(207, 30);
inline constexpr Field kEmail = strAt(238, 30);
inline constexpr Field kQQ = strAt(269, 30);
inline constexpr Field kNote = strAt(300, 250);
inline constexpr Field kAdapter = strAt(551, 12);
}  // namespace registration_layout
struct Registration {
  std::int32_t userId = 0;
  std::string nick;
  std::string password;  // MD5 hex digest
  std::int16_t picture = 0;
  std::int16_t sex = 0;  // 0 男, 1 女
  std::int16_t age = 0;
  std::string country, province, phone, mobile, email, qq, note, adapter;
  bool operator==(const Registration&) const = default;

  // The message 10001 carries the record at +20 (register_layout below).
  static constexpr auto wire();
};

// 10001 cmdRegister, 586 bytes; 10002 cmdRegisterAck, 586 bytes.
namespace register_layout {
inline constexpr std::size_t kSize = 586;
inline constexpr Field kRecord = bytesAt(20, registration_layout::kSize);
inline constexpr Field kTrailer = u16At(584);
}  // namespace register_layout

constexpr auto Registration::wire() {
  namespace L = registration_layout;
  using R = Registration;
  constexpr Field rec = register_layout::kRecord;
  return message<R>(
      cmdRegister, register_layout::kSize, bind(within(rec, L::kUserId), &R::userId),
      bind(within(rec, L::kNick), &R::nick), bind(within(rec, L::kPassword), &R::password),
      bind(within(rec, L::kPicture), &R::picture), bind(within(rec, L::kSex), &R::sex),
      bind(within(rec, L::kAge), &R::age), bind(within(rec, L::kCountry), &R::country),
      bind(within(rec, L::kProvince), &R::province), bind(within(rec, L::kPhone), &R::phone),
      bind(within(rec, L::kMobile), &R::mobile), bind(within(rec, L::kEmail), &R::email),
      bind(within(rec, L::kQQ), &R::qq), bind(within(rec, L::kNote), &R::note),
      bind(within(rec, L::kAdapter), &R::adapter), reserved(register_layout::kTrailer));
}

namespace register_ack_layout {
inline constexpr std::size_t kSize = 586;
inline constexpr Field kNewUserId = u32At(20);
inline constexpr Field kResult = u16At(584);
}  // namespace register_ack_layout
struct RegisterAck {
  std::int32_t newUserId = 0;
  std::int16_t result = 0;  // 0 = success
  bool operator==(const RegisterAck&) const = default;

  static constexpr auto wire() {
    namespace L = register_ack_layout;
    return message<RegisterAck>(cmdRegisterAck, L::kSize,
                                bind(L::kNewUserId, &RegisterAck::newUserId),
                                bind(L::kResult, &RegisterAck::result));
  }
};

// ---------------------------------------------------------------------------------------
// 10021 cmdHallKeepAlive, 32 bytes; 10022 cmdHallKeepAliveAck, 32 bytes.
namespace hall_keep_alive_layout {
inline constexpr std::size_t kSize = 32;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kSessionKey = u32At(16);
inline constexpr Field kKeepAliveA = u32At(20);
inline constexpr Field kKeepAliveB = u16At(24);
}  // namespace hall_keep_alive_layout
// The answer has the same layout; the client reads only the new A and B.
template <std::uint32_t Command>
struct HallKeepAliveRecord {
  std::int32_t userId = 0;
  std::int32_t sessionKey = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  bool operator==(const HallKeepAliveRecord&) const = default;

  static constexpr auto wire() {
    namespace L = hall_keep_alive_layout;
    using R = HallKeepAliveRecord;
    return message<R>(Command, L::kSize, bind(L::kUserId, &R::userId),
                      bind(L::kSessionKey, &R::sessionKey), bind(L::kKeepAliveA, &R::keepAliveA),
                      bind(L::kKeepAliveB, &R::keepAliveB));
  }
};
using HallKeepAlive = HallKeepAliveRecord<cmdHallKeepAlive>;
using HallKeepAliveAck = HallKeepAliveRecord<cmdHallKeepAliveAck>;

// 11002 cmdHallLogout, 28 bytes.
namespace hall_logout_layout {
inline constexpr std::size_t kSize = 28;
inline constexpr Field kSessionKey = u32At(8);
inline constexpr Field kUserId = u32At(12);
inline constexpr Field kKeepAliveA = u32At(16);
inline constexpr Field kKeepAliveB = u16At(20);
}  // namespace hall_logout_layout
struct HallLogout {
  std::int32_t sessionKey = 0;
  std::int32_t userId = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  bool operator==(const HallLogout&) const = default;

  static constexpr auto wire() {
    namespace L = hall_logout_layout;
    using R = HallLogout;
    return message<R>(cmdHallLogout, L::kSize, bind(L::kSessionKey, &R::sessionKey),
                      bind(L::kUserId, &R::userId), bind(L::kKeepAliveA, &R::keepAliveA),
                      bind(L::kKeepAliveB, &R::keepAliveB));
  }
};

// 11003 cmdHallKicked, 12 bytes.
namespace hall_kicked_layout {
inline constexpr std::size_t kSize = 12;
inline constexpr Field kUserId = u32At(8);
}  // namespace hall_kicked_layout
struct HallKicked {
  std::int32_t userId = 0;
  bool operator==(const HallKicked&) const = default;

  static constexpr auto wire() {
    namespace L = hall_kicked_layout;
    return message<HallKicked>(cmdHallKicked, L::kSize, bind(L::kUserId, &HallKicked::userId));
  }
};

// 11011 cmdHallWeekStars and 11012 cmdHallMonthStars: 18 + 8 x count bytes.
namespace hall_stars_layout {
inline constexpr std::size_t kSize = 18;  // without the pairs
inline constexpr Field kCount = u32At(8);
inline constexpr std::size_t kPairs = kSize;
inline constexpr std::size_t kPairSize = 8;
}  // namespace hall_stars_layout
namespace star_pair_layout {
inline constexpr std::size_t kSize = hall_stars_layout::kPairSize;
inline constexpr Field kUserId = u32At(0);
inline constexpr Field kGiftId = u32At(4);
}  // namespace star_pair_layout
struct StarPair {
  std::int32_t userId = 0;
  std::int32_t giftId = 0;
  bool operator==(const StarPair&) const = default;

  static constexpr auto wire() {
    namespace L = star_pair_layout;
    return block<StarPair>(L::kSize, bind(L::kUserId, &StarPair::userId),
                           bind(L::kGiftId, &StarPair::giftId));
  }
};
// Pairs past the received length are not read.
template <std::uint32_t Command>
struct HallStarsRecord {
  std::vector<StarPair> stars;
  bool operator==(const HallStarsRecord&) const = default;

  static constexpr auto wire() {
    namespace L = hall_stars_layout;
    return message<HallStarsRecord>(
        Command, L::kSize, listTail(L::kCount, L::kPairSize, &HallStarsRecord::stars));
  }
};
using HallWeekStars = HallStarsRecord<cmdHallWeekStars>;
using HallMonthStars = HallStarsRecord<cmdHallMonthStars>;

// 11020 cmdHallKingQueen, 123 bytes.
namespace castle_block_layout {
inline constexpr std::size_t kSize = 96;
inline constexpr Field kKingId = u32At(0);
inline constexpr Field kKingNick = strAt(4, 31);
inline constexpr Field kQueenId = u32At(36);
inline constexpr Field kQueenNick = strAt(40, 31);
inline constexpr Field kTroops = u32At(72);
inline constexpr Field kTime1 = f64At(80);
inline constexpr Field kTime2 = f64At(88);
}  // namespace castle_block_layout
namespace hall_king_queen_layout {
inline constexpr std::size_t kSize = 123;
inline constexpr Field kKind = u8At(14);
inline constexpr Field kServerTime = f64At(15);
inline constexpr Field kValue = u32At(23);
inline constexpr Field kBlock = bytesAt(27, castle_block_layout::kSize);
}  // namespace hall_king_queen_layout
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
    namespace L = hall_king_queen_layout;
    namespace B = castle_block_layout;
    using R = HallKingQueen;
    return message<R>(cmdHallKingQueen, L::kSize, bind(L::kKind, &R::kind),
                      bind(L::kServerTime, &R::serverTime), bind(L::kValue, &R::value),
                      bind(within(L::kBlock, B::kKingId), &R::kingId),
                      bind(within(L::kBlock, B::kQueenId), &R::queenId),
                      bind(within(L::kBlock, B::kTime1), &R::time1),
                      bind(within(L::kBlock, B::kTime2), &R::time2),
                      bind(within(L::kBlock, B::kKingNick), &R::kingNick),
                      bind(within(L::kBlock, B::kQueenNick), &R::queenNick),
                      bind(within(L::kBlock, B::kTroops), &R::troops));
  }
};

// 12020 cmdHallKingQueenRights, 750 bytes.
namespace hall_king_queen_rights_layout {
inline constexpr std::size_t kSize = 750;
inline constexpr Field kKing = bytesAt(14, rights_layout::kSize);
inline constexpr Field kQueen = bytesAt(382, rights_layout::kSize);
}  // namespace hall_king_queen_rights_layout
struct HallKingQueenRights {
  Rights king;
  Rights queen;
  bool operator==(const HallKingQueenRights&) const = default;

  static constexpr auto wire() {
    namespace L = hall_king_queen_rights_layout;
    using R = HallKingQueenRights;
    return message<R>(cmdHallKingQueenRights, L::kSize, bind(L::kKing, &R::king),
                      bind(L::kQueen, &R::queen));
  }
};

// 19022 cmdHallProfileSaved, 20 bytes.
namespace hall_profile_saved_layout {
inline constexpr std::size_t kSize = 20;
inline constexpr Field kResult = u32At(16);
}  // namespace hall_profile_saved_layout
struct HallProfileSaved {
  std::int32_t result = 0;
  bool operator==(const HallProfileSaved&) const = default;

  static constexpr auto wire() {
    namespace L = hall_profile_saved_layout;
    return message<HallProfileSaved>(cmdHallProfileSaved, L::kSize,
                                     bind(L::kResult, &HallProfileSaved::result));
  }
};

// 20007 cmdHallFindRoom, 34 bytes.
namespace hall_find_room_layout {
inline constexpr std::size_t kSize = 34;
inline constexpr Field kSessionKey = u32At(8);
inline constexpr Field kUserId = u32At(12);
inline constexpr Field kRoomId = u32At(16);
inline constexpr Field kKeepAliveA = u32At(20);
inline constexpr Field kKeepAliveB = u16At(24);
}  // namespace hall_find_room_layout
struct HallFindRoom {
  std::int32_t sessionKey = 0;
  std::int32_t userId = 0;
  std::int32_t roomId = 0;
  std::int32_t keepAliveA = 0;
  std::int16_t keepAliveB = 0;
  bool operator==(const HallFindRoom&) const = default;

  static constexpr auto wire() {
    namespace L = hall_find_room_layout;
    using R = HallFindRoom;
    return message<R>(cmdHallFindRoom, L::kSize, bind(L::kSessionKey, &R::sessionKey),
                      bind(L::kUserId, &R::userId), bind(L::kRoomId, &R::roomId),
                      bind(L::kKeepAliveA, &R::keepAliveA), bind(L::kKeepAliveB, &R::keepAliveB));
  }
};

// 20008 cmdHallFindRoomAck, 24 bytes.
namespace hall_find_room_ack_layout {
inline constexpr std::size_t kSize = 24;
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kResult = u32At(16);
inline constexpr Field kSelector = u32At(20);
}  // namespace hall_find_room_ack_layout
enum FindRoomResult : std::int32_t {
  kFindRoomOk = 0,
  kFindRoomMissing = 1,       // "房间不存在！"
  kFindRoomServerClosed = 2,  // "房间服务器关闭！"
  kFindRoomNotLoggedIn = 3,   // "用户未登陆大厅！"
  kFindRoomPopularOnly = 4,   // "您的号码只能进人气房间！"
};
struct HallFindRoomAck {
  std::int32_t roomId = 0;
  std::int32_t result = 0;
  std::int32_t selector = 0;  // 1, 2, 3 -> port 20011, 20022, 20033
  bool operator==(const HallFindRoomAck&) const = default;

  static constexpr auto wire() {
    namespace L = hall_find_room_ack_layout;
    using R = HallFindRoomAck;
    return message<R>(cmdHallFindRoomAck, L::kSize, bind(L::kRoomId, &R::roomId),
                      bind(L::kResult, &R::result), bind(L::kSelector, &R::selector));
  }
};

// The room port of a line number or port selector (1, 2, 3), 0 for any other value.
std::uint16_t roomPortForLine(std::int32_t line);

// 20010 cmdHallEnterRoom, 96 bytes.
namespace hall_enter_room_layout {
inline constexpr std::size_t kSize = 96;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kSessionKey = u32At(16);
inline constexpr Field kVersion = u32At(24);  // always 2
inline constexpr Field kPassword = strAt(28, 32);
inline constexpr Field kRoomPassword = strAt(61, 20);
inline constexpr Field kHasCamera = u8At(82);
inline constexpr Field kEnterParam = u8At(83);
inline constexpr Field kDestIP = u32At(90);
inline constexpr Field kDestPort = u16At(94);
}  // namespace hall_enter_room_layout
struct HallEnterRoom {
  std::int32_t userId = 0;
  std::int32_t roomId = 0;
  std::int32_t sessionKey = 0;
  std::int32_t version = 2;
  std::string password;
  std::string roomPassword;
  std::uint8_t hasCamera = 0;
  std::uint8_t enterParam = 0;
  std::uint32_t destIP = 0;  // network byte order
  std::uint16_t destPort = 0;
  bool operator==(const HallEnterRoom&) const = default;

  static constexpr auto wire() {
    namespace L = hall_enter_room_layout;
    using R = HallEnterRoom;
    return message<R>(cmdHallEnterRoom, L::kSize, bind(L::kUserId, &R::userId),
                      bind(L::kRoomId, &R::roomId), bind(L::kSessionKey, &R::sessionKey),
                      bind(L::kVersion, &R::version), bind(L::kPassword, &R::password),
                      bind(L::kRoomPassword, &R::roomPassword), bind(L::kHasCamera, &R::hasCamera),
                      bind(L::kEnterParam, &R::enterParam), bind(L::kDestIP, &R::destIP),
                      bind(L::kDestPort, &R::destPort));
  }
};

// 20011 cmdHallEnterRoomAck, 2460 bytes.
inline constexpr std::string_view kRoomPasswordWrongText = "房间密码错误";
namespace hall_enter_room_ack_layout {
inline constexpr std::size_t kSize = 2460;
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kErrorText = strAt(20, 50);
inline constexpr Field kSelf = bytesAt(71, self_info_layout::kWireSize);
inline constexpr Field kRoom = bytesAt(956, room_info_layout::kSize);
inline constexpr Field kServerIP = u32At(2454);
inline constexpr Field kServerPort = u16At(2458);
}  // namespace hall_enter_room_ack_layout
struct HallEnterRoomAck {
  std::int32_t roomId = 0;
  std::string errorText;  // empty on success
  SelfInfo self;
  RoomInfo room;
  std::uint32_t serverIP = 0;  // network byte order
  std::uint16_t serverPort = 0;
  bool operator==(const HallEnterRoomAck&) const = default;

  static constexpr auto wire() {
    namespace L = hall_enter_room_ack_layout;
    using R = HallEnterRoomAck;
    return message<R>(cmdHallEnterRoomAck, L::kSize, bind(L::kRoomId, &R::roomId),
                      bind(L::kErrorText, &R::errorText), bind(L::kSelf, &R::self),
                      bind(L::kRoom, &R::room), bind(L::kServerIP, &R::serverIP),
                      bind(L::kServerPort, &R::serverPort));
  }
};

// 8020 cmdHallWebGame, 92 bytes.
namespace hall_web_game_layout {
inline constexpr std::size_t kSize = 92;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kNick = strAt(16, 30);
inline constexpr Field kGameName = strAt(47, 30);
inline constexpr Field kValue1 = u32At(78);
inline constexpr Field kValue2 = u32At(82);
}  // namespace hall_web_game_layout
struct HallWebGame {
  std::int32_t userId = 0;
  std::string nick;
  std::string gameName;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  bool operator==(const HallWebGame&) const = default;

  static constexpr auto wire() {
    namespace L = hall_web_game_layout;
    using R = HallWebGame;
    return message<R>(cmdHallWebGame, L::kSize, bind(L::kUserId, &R::userId),
                      bind(L::kNick, &R::nick), bind(L::kGameName, &R::gameName),
                      bind(L::kValue1, &R::value1), bind(L::kValue2, &R::value2));
  }
};

}  // namespace proto
