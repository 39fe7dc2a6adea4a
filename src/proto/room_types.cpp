#include "proto/room_types.h"

#include "proto/field_codec.h"

namespace proto {

RightSet makeRightSet(std::initializer_list<std::uint8_t> values) {
  RightSet set{};
  for (std::uint8_t v : values) set[v / 8] |= static_cast<std::uint8_t>(1u << (v % 8));
  return set;
}

bool setHas(const RightSet& set, std::uint8_t value) {
  return (set[value / 8] >> (value % 8)) & 1u;
}

bool setGrants(const RightSet& set) { return set != makeRightSet({0}); }

namespace {

RightSet readSet(const FieldIn& in, Field f) {
  RightSet set{};
  in.copy(f, set);
  return set;
}

}  // namespace

std::array<std::uint8_t, rights_layout::kSize> encodeRights(const Rights& r) {
  namespace L = rights_layout;
  std::array<std::uint8_t, L::kSize> out{};
  FieldOut w(out);
  w.u8(L::kRoomSettings, r.roomSettings);
  w.u8(L::kPostNotice, r.postNotice);
  w.copy(L::kManagers, r.managers);
  w.copy(L::kTempManagers, r.tempManagers);
  w.copy(L::kBlackUsers, r.blackUsers);
  w.copy(L::kBlackIPs, r.blackIPs);
  w.copy(L::kKick, r.kick);
  w.copy(L::kSet162, r.set162);
  w.copy(L::kHoldMic, r.holdMic);
  w.copy(L::kSet226, r.set226);
  w.u8(L::kMoveQueue, r.moveQueue);
  w.u8(L::kAddMicTime, r.addMicTime);
  w.copy(L::kBanChat, r.banChat);
  w.u8(L::kFlag292, r.flag292);
  w.copy(L::kSeeStealth, r.seeStealth);
  w.copy(L::kSeeIP, r.seeIP);
  w.i32(L::kValue357, r.value357);
  w.u8(L::kMicKinds, r.micKinds);
  w.u8(L::kExchange, r.exchange);
  w.u8(L::kWatchPrivateMic, r.watchPrivateMic);
  w.copy(L::kFlags364, r.flags364);
  return out;
}

Rights decodeRights(ByteView bytes) {
  namespace L = rights_layout;
  FieldIn in(bytes);
  Rights r;
  r.roomSettings = in.u8(L::kRoomSettings) != 0;
  r.postNotice = in.u8(L::kPostNotice) != 0;
  r.managers = readSet(in, L::kManagers);
  r.tempManagers = readSet(in, L::kTempManagers);
  r.blackUsers = readSet(in, L::kBlackUsers);
  r.blackIPs = readSet(in, L::kBlackIPs);
  r.kick = readSet(in, L::kKick);
  r.set162 = readSet(in, L::kSet162);
  r.holdMic = readSet(in, L::kHoldMic);
  r.set226 = readSet(in, L::kSet226);
  r.moveQueue = in.u8(L::kMoveQueue) != 0;
  r.addMicTime = in.u8(L::kAddMicTime) != 0;
  r.banChat = readSet(in, L::kBanChat);
  r.flag292 = in.u8(L::kFlag292) != 0;
  r.seeStealth = readSet(in, L::kSeeStealth);
  r.seeIP = readSet(in, L::kSeeIP);
  r.value357 = in.i32(L::kValue357);
  r.micKinds = in.u8(L::kMicKinds);
  r.exchange = in.u8(L::kExchange) != 0;
  r.watchPrivateMic = in.u8(L::kWatchPrivateMic) != 0;
  in.copy(L::kFlags364, r.flags364);
  return r;
}

namespace {

void encodeRoleBlock(const RoleBlock& role, std::span<std::uint8_t> out) {
  namespace L = role_block_layout;
  FieldOut w(out);
  w.u32(L::kRoleType, role.roleType);
  w.text(L::kPicture, role.picture);
  w.text(L::kName, role.name);
  w.u32(L::kColor, role.color);
  w.i16(L::kSortKey, role.sortKey);
}

RoleBlock decodeRoleBlock(ByteView bytes) {
  namespace L = role_block_layout;
  FieldIn in(bytes);
  return RoleBlock{in.u32(L::kRoleType), in.text(L::kPicture), in.text(L::kName),
                   in.u32(L::kColor), in.i16(L::kSortKey)};
}

}  // namespace

void encodeRoomUser(const RoomUser& u, std::span<std::uint8_t> out) {
  namespace L = room_user_layout;
  FieldOut w(out);
  w.u32(L::kUserId, u.userId);
  w.text(L::kNick, u.nick);
  w.i32(L::kHeadPicture, u.headPicture);
  w.u8(L::kMicIcon, u.micIcon);
  w.u8(L::kLevel, u.level);
  w.i32(L::kCarNumber, u.carNumber);
  w.text(L::kLevelPicture, u.levelPicture);
  w.text(L::kLevelName, u.levelName);
  w.u32(L::kLevelColor, u.levelColor);
  w.i16(L::kLevelSortKey, u.levelSortKey);
  w.i16(L::kMemberType, u.memberType);
  w.u8(L::kRoomRole, u.roomRole);
  encodeRoleBlock(u.role, w.sub(L::kRoleBlock));
  w.i16(L::kRoleExtra, u.roleExtra);
  w.u8(L::kMicKind, u.micKind);
  w.i32(L::kMicElapsedMs, u.micElapsedMs);
  w.u32(L::kMicTimeMs, u.micTimeMs);
  w.u8(L::kStealth, u.stealth);
  w.u8(L::kChatBanned, u.chatBanned);
  w.i32(L::kSealId, u.sealId);
  w.f64(L::kSealExpiry, u.sealExpiry);
}

RoomUser decodeRoomUser(ByteView bytes) {
  namespace L = room_user_layout;
  FieldIn in(bytes);
  RoomUser u;
  u.userId = in.u32(L::kUserId);
  u.nick = in.text(L::kNick);
  u.headPicture = in.i32(L::kHeadPicture);
  u.micIcon = in.u8(L::kMicIcon);
  u.level = in.u8(L::kLevel);
  u.carNumber = in.i32(L::kCarNumber);
  u.levelPicture = in.text(L::kLevelPicture);
  u.levelName = in.text(L::kLevelName);
  u.levelColor = in.u32(L::kLevelColor);
  u.levelSortKey = in.i16(L::kLevelSortKey);
  u.memberType = in.i16(L::kMemberType);
  u.roomRole = in.u8(L::kRoomRole);
  u.role = decodeRoleBlock(in.sub(L::kRoleBlock));
  u.roleExtra = in.i16(L::kRoleExtra);
  u.micKind = in.u8(L::kMicKind);
  u.micElapsedMs = in.i32(L::kMicElapsedMs);
  u.micTimeMs = in.u32(L::kMicTimeMs);
  u.stealth = in.u8(L::kStealth) != 0;
  u.chatBanned = in.u8(L::kChatBanned) != 0;
  u.sealId = in.i32(L::kSealId);
  u.sealExpiry = in.f64(L::kSealExpiry);
  return u;
}

std::array<std::uint8_t, self_info_layout::kWireSize> encodeSelfInfo(const SelfInfo& s) {
  namespace L = self_info_layout;
  auto out = s.raw;
  FieldOut w(out);
  w.u32(L::kUserId, s.userId);
  w.u32(L::kSessionValue, s.sessionValue);
  w.text(L::kNick, s.nick);
  w.u8(L::kLevel, s.level);
  w.i16(L::kMemberType, s.memberType);
  w.copy(L::kLevelRights, encodeRights(s.levelRights));
  w.u8(L::kRoomRole, s.roomRole);
  encodeRoleBlock(s.role, w.sub(L::kRoleBlock));
  w.i16(L::kRoleExtra, s.roleExtra);
  w.copy(L::kRoleRights, encodeRights(s.roleRights));
  w.u8(L::kFlag, s.flag);
  return out;
}

SelfInfo decodeSelfInfo(ByteView bytes) {
  namespace L = self_info_layout;
  FieldIn in(bytes);
  SelfInfo s;
  in.copy(bytesAt(0, L::kWireSize), s.raw);
  s.userId = in.u32(L::kUserId);
  s.sessionValue = in.u32(L::kSessionValue);
  s.nick = in.text(L::kNick);
  s.level = in.u8(L::kLevel);
  s.memberType = in.i16(L::kMemberType);
  s.levelRights = decodeRights(in.sub(L::kLevelRights));
  s.roomRole = in.u8(L::kRoomRole);
  s.role = decodeRoleBlock(in.sub(L::kRoleBlock));
  s.roleExtra = in.i16(L::kRoleExtra);
  s.roleRights = decodeRights(in.sub(L::kRoleRights));
  s.flag = in.u8(L::kFlag);
  return s;
}

std::array<std::uint8_t, room_info_layout::kSize> encodeRoomInfo(const RoomInfo& r) {
  namespace L = room_info_layout;
  auto out = r.raw;
  FieldOut w(out);
  w.u32(L::kRoomId, r.roomId);
  w.text(L::kName, r.name);
  w.i16(L::kRoomType, r.roomType);
  w.u32(L::kOwnerId, r.ownerId);
  w.u32(L::kViceOwner1, r.viceOwners[0]);
  w.u32(L::kViceOwner2, r.viceOwners[1]);
  w.u32(L::kViceOwner3, r.viceOwners[2]);
  w.text(L::kPassword, r.password);
  w.u16(L::kLine, r.line);
  w.text(L::kDescription, r.description);
  w.text(L::kWelcome, r.welcome);
  w.text(L::kWelcome2, r.welcome2);
  w.i16(L::kPublicMics, r.publicMics);
  w.i16(L::kMaxUsers, r.maxUsers);
  w.i32(L::kMinCoins, r.minCoins);
  w.i32(L::kGiftShowIntervalMs, r.giftShowIntervalMs);
  w.i32(L::kGiftsPerShow, r.giftsPerShow);
  w.i32(L::kChatBits, r.chatBits);
  w.i32(L::kMicBits, r.micBits);
  w.i32(L::kFreeMicMinutes, r.freeMicMinutes);
  w.i16(L::kBanMinutes, r.banMinutes);
  for (std::size_t i = 0; i < 4; ++i) {
    w.text(L::kAdNames[i], r.adNames[i]);
    w.text(L::kAdLinks[i], r.adLinks[i]);
  }
  w.i32(L::kChatIntervalSeconds, r.chatIntervalSeconds);
  w.u8(L::kHonouredGuestPrivateMic, r.honouredGuestPrivateMic);
  w.text(L::kWelcomeStyle, r.welcomeStyle);
  w.u8(L::kGiftOpensPrivateMic, r.giftOpensPrivateMic);
  w.u32(L::kServerIP, r.serverIP);
  w.u16(L::kServerPort, r.serverPort);
  return out;
}

RoomInfo decodeRoomInfo(ByteView bytes) {
  namespace L = room_info_layout;
  FieldIn in(bytes);
  RoomInfo r;
  in.copy(bytesAt(0, L::kSize), r.raw);
  r.roomId = in.u32(L::kRoomId);
  r.name = in.text(L::kName);
  r.roomType = in.i16(L::kRoomType);
  r.ownerId = in.u32(L::kOwnerId);
  r.viceOwners = {in.u32(L::kViceOwner1), in.u32(L::kViceOwner2), in.u32(L::kViceOwner3)};
  r.password = in.text(L::kPassword);
  r.line = in.u16(L::kLine);
  r.description = in.text(L::kDescription);
  r.welcome = in.text(L::kWelcome);
  r.welcome2 = in.text(L::kWelcome2);
  r.publicMics = in.i16(L::kPublicMics);
  r.maxUsers = in.i16(L::kMaxUsers);
  r.minCoins = in.i32(L::kMinCoins);
  r.giftShowIntervalMs = in.i32(L::kGiftShowIntervalMs);
  r.giftsPerShow = in.i32(L::kGiftsPerShow);
  r.chatBits = in.i32(L::kChatBits);
  r.micBits = in.i32(L::kMicBits);
  r.freeMicMinutes = in.i32(L::kFreeMicMinutes);
  r.banMinutes = in.i16(L::kBanMinutes);
  for (std::size_t i = 0; i < 4; ++i) {
    r.adNames[i] = in.text(L::kAdNames[i]);
    r.adLinks[i] = in.text(L::kAdLinks[i]);
  }
  r.chatIntervalSeconds = in.i32(L::kChatIntervalSeconds);
  r.honouredGuestPrivateMic = in.u8(L::kHonouredGuestPrivateMic) != 0;
  r.welcomeStyle = in.text(L::kWelcomeStyle);
  r.giftOpensPrivateMic = in.u8(L::kGiftOpensPrivateMic) != 0;
  r.serverIP = in.u32(L::kServerIP);
  r.serverPort = in.u16(L::kServerPort);
  return r;
}

void encodeMicEntry(const MicEntry& e, std::span<std::uint8_t> out) {
  namespace L = mic_entry_layout;
  FieldOut w(out);
  w.u8(L::kMicIndex, static_cast<std::uint8_t>(e.micIndex));
  w.u32(L::kUserId, e.userId);
  w.u8(L::kMicKind, e.micKind);
  w.u32(L::kMicTimeMs, e.micTimeMs);
  w.text(L::kStream, e.stream);
}

MicEntry decodeMicEntry(ByteView bytes) {
  namespace L = mic_entry_layout;
  FieldIn in(bytes);
  return MicEntry{static_cast<std::int8_t>(in.u8(L::kMicIndex)), in.u32(L::kUserId),
                  in.u8(L::kMicKind), in.u32(L::kMicTimeMs), in.text(L::kStream)};
}

}  // namespace proto
