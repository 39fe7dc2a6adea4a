/*
 * Each struct pairs its members with a constexpr wire() that binds them to Fields from layout.h.
 * message<R> takes the command and fixed byte count, and block<R> describes records that travel
 * nested inside another. A nested record is bound as bytesAt(offset, recordSize<T>()), so the
 * fixed sizes of RoomSaveSettings, RoomUserInfo, RoomSettings, RoomTempManagerRemoved and the
 * role-change records follow their nested records' sizes. Templates keyed by command share one
 * layout among several commands, and aliases name each one.
 */
#pragma once
// Room messages of users and administration, both directions: profile and address queries,
// putting out and banning, managers and vice owners, black lists, room settings, notices and
// clearing a user's chat. Offsets count from the message's start; each wire() is the record's
// layout table.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"

namespace proto {

// 19001 cmdRoomGetUserInfo and the requests that name one user (30 bytes: prefix; +26 user).
using RoomGetUserInfo = RoomUserRequest<cmdRoomGetUserInfo>;
using RoomAddTempManager = RoomUserRequest<cmdRoomAddTempManager>;
using RoomDelTempManager = RoomUserRequest<cmdRoomDelTempManager>;
using RoomAddManager = RoomUserRequest<cmdRoomAddManager>;
using RoomDelManager = RoomUserRequest<cmdRoomDelManager>;
using RoomAddBlackUser = RoomUserRequest<cmdRoomAddBlackUser>;
using RoomDelBlackUser = RoomUserRequest<cmdRoomDelBlackUser>;

// The requests that are the prefix alone (26 bytes).
using RoomGetSettings = RoomPrefixOnly<cmdRoomGetSettings, 26>;
using RoomGetBlackUsers = RoomPrefixOnly<cmdRoomGetBlackUsers, 26>;
using RoomGetBlackIPs = RoomPrefixOnly<cmdRoomGetBlackIPs, 26>;
using RoomGetManagers = RoomPrefixOnly<cmdRoomGetManagers, 26>;
using RoomGetTempManagers = RoomPrefixOnly<cmdRoomGetTempManagers, 26>;

// 19009 cmdRoomGetUserIP, 32 bytes: header; +20 user; +24 … +31 zero.
struct RoomGetUserIP {
  // user sits at 20..23, and bytes 24..31 are left unbound, so only the header and the id carry
  // data in the 32 bytes.
  RoomHeader header;
  std::uint32_t user = 0;
  bool operator==(const RoomGetUserIP&) const = default;
  static constexpr auto wire() {
    using R = RoomGetUserIP;
    return message<R>(cmdRoomGetUserIP, 32, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(20), &R::user));
  }
};

// 19003 cmdRoomKick, 31 bytes: prefix; +26 kind (1 put out, 2 and bar the id, 3 and block the
// address); +27 user.
struct RoomKick {
  // kind is a single byte at 26, which leaves user unaligned at 27..30 and gives the 31-byte
  // total.
  RoomPrefix prefix;
  std::uint8_t kind = 0;
  std::uint32_t user = 0;
  bool operator==(const RoomKick&) const = default;
  static constexpr auto wire() {
    using R = RoomKick;
    return message<R>(cmdRoomKick, 31, bind(kRoomPrefixAt, &R::prefix), bind(u8At(26), &R::kind),
                      bind(u32At(27), &R::user));
  }
};

// 19111 cmdRoomBanChat, 31 bytes: prefix; +26 the user is banned now (0 asks to ban, 1 to
// lift); +27 user.
struct RoomBanChat {
  // bannedNow is bound with u8At like any byte, so it occupies byte 26; user then fills 27..30.
  RoomPrefix prefix;
  bool bannedNow = false;
  std::uint32_t user = 0;
  bool operator==(const RoomBanChat&) const = default;
  static constexpr auto wire() {
    using R = RoomBanChat;
    return message<R>(cmdRoomBanChat, 31, bind(kRoomPrefixAt, &R::prefix),
                      bind(u8At(26), &R::bannedNow), bind(u32At(27), &R::user));
  }
};

// 80015 cmdRoomSetViceOwner, 32 bytes: prefix; +26 1 = add, 2 = delete; +28 user.
struct RoomSetViceOwner {
  // operation is two bytes at 26..27, so user starts at 28 and the record ends at 32.
  RoomPrefix prefix;
  std::int16_t operation = 0;
  std::uint32_t user = 0;
  bool operator==(const RoomSetViceOwner&) const = default;
  static constexpr auto wire() {
    using R = RoomSetViceOwner;
    return message<R>(cmdRoomSetViceOwner, 32, bind(kRoomPrefixAt, &R::prefix),
                      bind(u16At(26), &R::operation), bind(u32At(28), &R::user));
  }
};

// A black-listed address range, 12 bytes; addresses in host byte order.
struct BlackIPEntry {
  // Three consecutive u32 fields fill all 12 bytes, and RoomBlackIPs and RoomEditBlackIPAck rely
  // on that width.
  std::uint32_t entryId = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool operator==(const BlackIPEntry&) const = default;
  static constexpr auto wire() {
    using R = BlackIPEntry;
    return block<R>(12, bind(u32At(0), &R::entryId), bind(u32At(4), &R::first),
                    bind(u32At(8), &R::last));
  }
};

// TModifyType.
enum class ModifyType : std::uint16_t { Add = 0, Delete = 1 };

// 80009 cmdRoomEditBlackIP, 44 bytes: prefix; +26 modify type; +28 entry id (delete);
// +32 first and +36 last address (add).
struct RoomEditBlackIP {
  // The fields end at 40, so bytes 40..43 are unbound within the 44 bytes. Which of entryId or
  // first and last matters depends on type.
  RoomPrefix prefix;
  ModifyType type = ModifyType::Add;
  std::uint32_t entryId = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool operator==(const RoomEditBlackIP&) const = default;
  static constexpr auto wire() {
    using R = RoomEditBlackIP;
    return message<R>(cmdRoomEditBlackIP, 44, bind(kRoomPrefixAt, &R::prefix),
                      bind(u16At(26), &R::type), bind(u32At(28), &R::entryId),
                      bind(u32At(32), &R::first), bind(u32At(36), &R::last));
  }
};

// 80003 cmdRoomSaveSettings, 1518 bytes: prefix; +26 the room record.
struct RoomSaveSettings {
  // The size is 26 prefix bytes plus RoomInfo's record size, and the room is copied as one nested
  // block at 26.
  RoomPrefix prefix;
  RoomInfo room;
  bool operator==(const RoomSaveSettings&) const = default;
  static constexpr auto wire() {
    using R = RoomSaveSettings;
    return message<R>(cmdRoomSaveSettings, 26 + recordSize<RoomInfo>(),
                      bind(kRoomPrefixAt, &R::prefix),
                      bind(bytesAt(26, recordSize<RoomInfo>()), &R::room));
  }
};

// 80014 cmdRoomSetWelcomeStyle, 127 bytes: prefix; +26 String[100] style.
struct RoomSetWelcomeStyle {
  // strAt(26, 100) spans one length byte and 100 text bytes, 26..126, which gives the 127-byte
  // total.
  RoomPrefix prefix;
  std::string style;
  bool operator==(const RoomSetWelcomeStyle&) const = default;
  static constexpr auto wire() {
    using R = RoomSetWelcomeStyle;
    return message<R>(cmdRoomSetWelcomeStyle, 127, bind(kRoomPrefixAt, &R::prefix),
                      bind(strAt(26, 100), &R::style));
  }
};

// 10187 cmdRoomPostNotice, 34 + n bytes: prefix; +26 … +29 zero; +30 n; +34 the text.
struct RoomPostNotice {
  // Only the first 34 bytes are fixed, and bytes 26..29 are unbound. textTail binds the u32 at 30
  // to the text that follows, so a 5-byte notice makes a 39-byte message.
  RoomPrefix prefix;
  std::string text;
  bool operator==(const RoomPostNotice&) const = default;
  static constexpr auto wire() {
    using R = RoomPostNotice;
    return message<R>(cmdRoomPostNotice, 34, bind(kRoomPrefixAt, &R::prefix),
                      textTail(u32At(30), &R::text));
  }
};

// 81051 cmdRoomForceClear, 25 bytes: +8 own id; +12 room; +16 the user whose chat is cleared
// (0 = the whole room); +20 SessionValue; +24 1.
struct RoomForceClear {
  // There is no room prefix here: the ids start right after Magic and Command at 8.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::uint32_t sessionValue = 0;
  // The default of true means a freshly built record writes 1 at 24 unless the caller clears it.
  bool confirmed = true;
  bool operator==(const RoomForceClear&) const = default;
  static constexpr auto wire() {
    using R = RoomForceClear;
    return message<R>(cmdRoomForceClear, 25, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::user),
                      bind(u32At(20), &R::sessionValue), bind(u8At(24), &R::confirmed));
  }
};

// The 531-byte user profile of 19002.
struct UserProfile {
  // The fields leave gaps: byte 40 lies between sex and age, and bytes 43..53 lie between age and
  // country. note's 251 bytes at 280 end at 531.
  std::uint32_t userId = 0;
  std::string nick;
  // The existing note gives the two values; any nonzero byte counts as the second.
  std::uint8_t sex = 0;  // 0 男, else 女
  std::int16_t age = 0;
  std::string country, province, phone, mobile, email, qq, note;
  bool operator==(const UserProfile&) const = default;
  static constexpr auto wire() {
    using R = UserProfile;
    return block<R>(531, bind(u32At(0), &R::userId),
                    bind(strAt(4, 34), &R::nick), bind(u8At(39), &R::sex),
                    bind(u16At(41), &R::age), bind(strAt(54, 50), &R::country),
                    bind(strAt(105, 50), &R::province), bind(strAt(156, 30), &R::phone),
                    bind(strAt(187, 30), &R::mobile), bind(strAt(218, 30), &R::email),
                    bind(strAt(249, 30), &R::qq), bind(strAt(280, 250), &R::note));
  }
};

// 19002 cmdRoomUserInfo: +20 the profile.
struct RoomUserInfo {
  // The total is 20 + 531 = 551 bytes, and bytes 16..19 are unbound.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  UserProfile profile;
  bool operator==(const RoomUserInfo&) const = default;
  static constexpr auto wire() {
    using R = RoomUserInfo;
    return message<R>(cmdRoomUserInfo, 20 + recordSize<UserProfile>(),
                      bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(bytesAt(20, recordSize<UserProfile>()), &R::profile));
  }
};

// 19010 cmdRoomUserIP: +20 user; +24 address (network byte order); +28 result.
struct RoomUserIP {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::uint32_t address = 0;
  // result is a signed member bound with u32At, so a negative code comes back through the same
  // four bytes.
  std::int32_t result = 0;
  bool operator==(const RoomUserIP&) const = default;
  static constexpr auto wire() {
    using R = RoomUserIP;
    return message<R>(cmdRoomUserIP, 32, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(20), &R::user), bind(u32At(24), &R::address),
                      bind(u32At(28), &R::result));
  }
};

// 8007 cmdRoomChatBanned: +8 operator (0 = the system); +16 0 ban, 1 lift; +17 minutes;
// +19 user.
struct RoomChatBanned {
  // The fields are packed without padding: lifted at 16, minutes at 17..18 and user at 19..22,
  // which gives 23 bytes.
  std::uint32_t operatorId = 0;
  std::uint32_t roomId = 0;
  bool lifted = false;
  std::int16_t minutes = 0;
  std::uint32_t user = 0;
  bool operator==(const RoomChatBanned&) const = default;
  static constexpr auto wire() {
    using R = RoomChatBanned;
    return message<R>(cmdRoomChatBanned, 23, bind(u32At(8), &R::operatorId),
                      bind(u32At(12), &R::roomId), bind(u8At(16), &R::lifted),
                      bind(u16At(17), &R::minutes), bind(u32At(19), &R::user));
  }
};

// 19112 cmdRoomBanChatAck: +16 result; +20 lifted; +21 user.
struct RoomBanChatAck {
  // result at 16..19, lifted at 20 and user at 21..24 make the 25 bytes.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  bool lifted = false;
  std::uint32_t user = 0;
  bool operator==(const RoomBanChatAck&) const = default;
  static constexpr auto wire() {
    using R = RoomBanChatAck;
    return message<R>(cmdRoomBanChatAck, 25, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u8At(20), &R::lifted), bind(u32At(21), &R::user));
  }
};

// 9019 cmdRoomManagerAdded, 9018 cmdRoomTempManagerAdded, 9020 cmdRoomManagerRemoved:
// +8 operator; +16 user; +20 role block; +52 role extra value; +54 the new role's rights.
template <std::uint32_t Command>
struct RoomRoleChangeRecord {
  // role is a bytesAt block at 20 sized by RoleBlock, and the message's fixed size is 54 plus
  // Rights' record size, with Rights at 54.
  std::uint32_t operatorId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  RoleBlock role;
  std::int16_t roleExtra = 0;
  Rights rights;
  bool operator==(const RoomRoleChangeRecord&) const = default;
  static constexpr auto wire() {
    using R = RoomRoleChangeRecord;
    return message<R>(Command, 54 + recordSize<Rights>(), bind(u32At(8), &R::operatorId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::user),
                      bind(bytesAt(20, recordSize<RoleBlock>()), &R::role),
                      bind(u16At(52), &R::roleExtra),
                      bind(bytesAt(54, recordSize<Rights>()), &R::rights));
  }
};
using RoomManagerAdded = RoomRoleChangeRecord<cmdRoomManagerAdded>;
using RoomTempManagerAdded = RoomRoleChangeRecord<cmdRoomTempManagerAdded>;
using RoomManagerRemoved = RoomRoleChangeRecord<cmdRoomManagerRemoved>;

// 8028 cmdRoomTempManagerRemoved: +8 operator; +16 String[30] operator name; +47 the user's
// room user record (the role fields as after removal).
struct RoomTempManagerRemoved {
  // operatorName is strAt(16, 30), covering 16..46, so the nested RoomUser starts at 47.
  std::uint32_t operatorId = 0;
  std::uint32_t roomId = 0;
  std::string operatorName;
  RoomUser user;
  bool operator==(const RoomTempManagerRemoved&) const = default;
  static constexpr auto wire() {
    using R = RoomTempManagerRemoved;
    return message<R>(cmdRoomTempManagerRemoved, 47 + recordSize<RoomUser>(),
                      bind(u32At(8), &R::operatorId), bind(u32At(12), &R::roomId),
                      bind(strAt(16, 30), &R::operatorName),
                      bind(bytesAt(47, recordSize<RoomUser>()), &R::user));
  }
};

// 9005 cmdRoomKicked: +8 operator (−3 room closed, −4 forced by the system); +16 kind;
// +17 user.
struct RoomKicked {
  // operatorId is signed but bound with u32At, so the negative codes -3 and -4 are carried as
  // their four-byte two's-complement forms.
  std::int32_t operatorId = 0;
  std::uint32_t roomId = 0;
  std::uint8_t kind = 0;
  std::uint32_t user = 0;
  bool operator==(const RoomKicked&) const = default;
  static constexpr auto wire() {
    using R = RoomKicked;
    return message<R>(cmdRoomKicked, 21, bind(u32At(8), &R::operatorId),
                      bind(u32At(12), &R::roomId), bind(u8At(16), &R::kind),
                      bind(u32At(17), &R::user));
  }
};

// 19004 cmdRoomKickAck: +16 result; +20 reason; +21 user.
struct RoomKickAck {
  // Same shape as RoomBanChatAck: a one-byte reason at 20 places user at 21..24 in 25 bytes.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::uint8_t reason = 0;
  std::uint32_t user = 0;
  bool operator==(const RoomKickAck&) const = default;
  static constexpr auto wire() {
    using R = RoomKickAck;
    return message<R>(cmdRoomKickAck, 25, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u8At(20), &R::reason), bind(u32At(21), &R::user));
  }
};

// 80002 cmdRoomSettings: +20 the room record.
struct RoomSettings {
  // The size is 20 plus RoomInfo's record size, the same room block RoomSaveSettings sends at 26.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  RoomInfo room;
  bool operator==(const RoomSettings&) const = default;
  static constexpr auto wire() {
    using R = RoomSettings;
    return message<R>(cmdRoomSettings, 20 + recordSize<RoomInfo>(), bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId),
                      bind(bytesAt(20, recordSize<RoomInfo>()), &R::room));
  }
};

// An entry of the user lists 80005, 80011 and 80026: user id and nickname, 35 bytes.
struct NamedUser {
  // The id takes 4 bytes and the String[30] takes 31, which gives exactly the 35 bytes that
  // listTail is told for each entry below.
  std::uint32_t userId = 0;
  std::string nick;
  bool operator==(const NamedUser&) const = default;
  static constexpr auto wire() {
    return block<NamedUser>(35, bind(u32At(0), &NamedUser::userId),
                            bind(strAt(4, 30), &NamedUser::nick));
  }
};

// 80005 cmdRoomBlackUsers, 80011 cmdRoomManagers, 80026 cmdRoomTempManagers: +16 n;
// +20 n entries.
template <std::uint32_t Command>
struct RoomUserListRecord {
  // The fixed part ends at 20; listTail reads the count at 16 and 35-byte entries after it, so 3
  // users make 20 + 105 = 125 bytes.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::vector<NamedUser> users;
  bool operator==(const RoomUserListRecord&) const = default;
  static constexpr auto wire() {
    using R = RoomUserListRecord;
    return message<R>(Command, 20, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      listTail(u32At(16), 35, &R::users));
  }
};
using RoomBlackUsers = RoomUserListRecord<cmdRoomBlackUsers>;
using RoomManagers = RoomUserListRecord<cmdRoomManagers>;
using RoomTempManagers = RoomUserListRecord<cmdRoomTempManagers>;

// 80008 cmdRoomBlackIPs: +16 n; +20 n black-IP entries.
struct RoomBlackIPs {
  // The entries are 12 bytes each, so two black-listed ranges make 20 + 24 = 44 bytes.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::vector<BlackIPEntry> entries;
  bool operator==(const RoomBlackIPs&) const = default;
  static constexpr auto wire() {
    using R = RoomBlackIPs;
    return message<R>(cmdRoomBlackIPs, 20, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), listTail(u32At(16), 12, &R::entries));
  }
};

// 80016 cmdRoomSetViceOwnerAck: +16 user; +20 1 added / 2 deleted; +22 message (String[100];
// its capacity is ours), shown when not empty.
struct RoomSetViceOwnerAck {
  // The member named message hides the message function template inside wire(), so the call below
  // qualifies it as proto::message.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::int16_t operation = 0;
  std::string message;
  bool operator==(const RoomSetViceOwnerAck&) const = default;
  static constexpr auto wire() {
    using R = RoomSetViceOwnerAck;
    // user 16..19, operation 20..21 and String[100] at 22..122 give 123 bytes.
    return proto::message<R>(cmdRoomSetViceOwnerAck, 123, bind(u32At(8), &R::userId),
                             bind(u32At(12), &R::roomId), bind(u32At(16), &R::user),
                             bind(u16At(20), &R::operation), bind(strAt(22, 100), &R::message));
  }
};

// 80019 cmdRoomEditBlackIPAck: +26 0 add / 1 delete; +28 the entry; +40 result.
struct RoomEditBlackIPAck {
  // Bytes 16..25 are unbound. type sits at 26, the nested 12-byte entry at 28..39 and result at
  // 40..43.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  ModifyType type = ModifyType::Add;
  BlackIPEntry entry;
  std::int32_t result = 0;
  bool operator==(const RoomEditBlackIPAck&) const = default;
  static constexpr auto wire() {
    using R = RoomEditBlackIPAck;
    return message<R>(cmdRoomEditBlackIPAck, 44, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u16At(26), &R::type),
                      bind(bytesAt(28, 12), &R::entry), bind(u32At(40), &R::result));
  }
};

// 80022 cmdRoomCloseRoomAck: +16 result.
struct RoomCloseRoomAck {
  // The record is just the two ids and result, which gives 20 bytes.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  bool operator==(const RoomCloseRoomAck&) const = default;
  static constexpr auto wire() {
    using R = RoomCloseRoomAck;
    return message<R>(cmdRoomCloseRoomAck, 20, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result));
  }
};

// 80102 cmdRoomAddManagerAck, 80104 cmdRoomDelManagerAck: +22 user; +26 result.
template <std::uint32_t Command>
struct RoomManagerAckRecord {
  // user is at 22 and result at 26, which leaves bytes 16..21 unbound in the 30.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::int32_t result = 0;
  bool operator==(const RoomManagerAckRecord&) const = default;
  static constexpr auto wire() {
    using R = RoomManagerAckRecord;
    return message<R>(Command, 30, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(22), &R::user), bind(u32At(26), &R::result));
  }
};
using RoomAddManagerAck = RoomManagerAckRecord<cmdRoomAddManagerAck>;
using RoomDelManagerAck = RoomManagerAckRecord<cmdRoomDelManagerAck>;

// 80106 cmdRoomAddBlackUserAck, 80108 cmdRoomDelBlackUserAck: +26 user; +30 result.
template <std::uint32_t Command>
struct RoomBlackUserAckRecord {
  // user is at 26 and result at 30, four bytes later than the manager acks, which leaves bytes
  // 16..25 unbound in the 34.
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::int32_t result = 0;
  bool operator==(const RoomBlackUserAckRecord&) const = default;
  static constexpr auto wire() {
    using R = RoomBlackUserAckRecord;
    return message<R>(Command, 34, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(26), &R::user), bind(u32At(30), &R::result));
  }
};
using RoomAddBlackUserAck = RoomBlackUserAckRecord<cmdRoomAddBlackUserAck>;
using RoomDelBlackUserAck = RoomBlackUserAckRecord<cmdRoomDelBlackUserAck>;

}  // namespace proto
