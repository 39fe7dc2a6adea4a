#pragma once
// The shared room records: rights (TRights), the room user (TRoomUser), the own record for
// a room (TSelfInfo and its flag byte), the room record (TRoomInfo) and the microphone
// entry (TMicEntry). Each one has its layout table and a decoded form with UTF-8 text whose
// wire() binds its members to the table (codec.h encodes and decodes them). Bytes a layout
// does not name travel unchanged in `raw`, because the peers carry them through without
// reading them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "proto/codec.h"

namespace proto {

// ---------------------------------------------------------------------------------------
// TRights: 368 bytes. A set is 32 bytes holding the values 0..255 (bit v of byte v / 8).
namespace rights_layout {
inline constexpr std::size_t kSize = 368;
inline constexpr std::size_t kSetBytes = 32;
inline constexpr Field kRoomSettings = u8At(0);
inline constexpr Field kPostNotice = u8At(1);
inline constexpr Field kManagers = bytesAt(2, kSetBytes);
inline constexpr Field kTempManagers = bytesAt(34, kSetBytes);
inline constexpr Field kBlackUsers = bytesAt(66, kSetBytes);
inline constexpr Field kBlackIPs = bytesAt(98, kSetBytes);
inline constexpr Field kKick = bytesAt(130, kSetBytes);
inline constexpr Field kSet162 = bytesAt(162, kSetBytes);
inline constexpr Field kHoldMic = bytesAt(194, kSetBytes);
inline constexpr Field kSet226 = bytesAt(226, kSetBytes);
inline constexpr Field kMoveQueue = u8At(258);
inline constexpr Field kAddMicTime = u8At(259);
inline constexpr Field kBanChat = bytesAt(260, kSetBytes);
inline constexpr Field kFlag292 = u8At(292);
inline constexpr Field kSeeStealth = bytesAt(293, kSetBytes);
inline constexpr Field kSeeIP = bytesAt(325, kSetBytes);
inline constexpr Field kValue357 = u32At(357);
inline constexpr Field kMicKinds = u8At(361);
inline constexpr Field kExchange = u8At(362);
inline constexpr Field kWatchPrivateMic = u8At(363);
inline constexpr Field kFlags364 = bytesAt(364, 4);
}  // namespace rights_layout

using RightSet = std::array<std::uint8_t, rights_layout::kSetBytes>;

RightSet makeRightSet(std::initializer_list<std::uint8_t> values);
bool setHas(const RightSet& set, std::uint8_t value);
// A set grants its right when it differs from the set holding only 0.
bool setGrants(const RightSet& set);

struct Rights {
  bool roomSettings = false;
  bool postNotice = false;
  RightSet managers{};
  RightSet tempManagers{};
  RightSet blackUsers{};
  RightSet blackIPs{};
  RightSet kick{};
  RightSet set162{};
  RightSet holdMic{};
  RightSet set226{};
  bool moveQueue = false;
  bool addMicTime = false;
  RightSet banChat{};
  bool flag292 = false;
  RightSet seeStealth{};
  RightSet seeIP{};
  std::int32_t value357 = 0;
  std::uint8_t micKinds = 0;
  bool exchange = false;
  bool watchPrivateMic = false;
  std::array<std::uint8_t, 4> flags364{};
  bool operator==(const Rights&) const = default;

  static constexpr auto wire() {
    namespace L = rights_layout;
    using R = Rights;
    return block<R>(L::kSize, bind(L::kRoomSettings, &R::roomSettings),
                    bind(L::kPostNotice, &R::postNotice), bind(L::kManagers, &R::managers),
                    bind(L::kTempManagers, &R::tempManagers),
                    bind(L::kBlackUsers, &R::blackUsers), bind(L::kBlackIPs, &R::blackIPs),
                    bind(L::kKick, &R::kick), bind(L::kSet162, &R::set162),
                    bind(L::kHoldMic, &R::holdMic), bind(L::kSet226, &R::set226),
                    bind(L::kMoveQueue, &R::moveQueue), bind(L::kAddMicTime, &R::addMicTime),
                    bind(L::kBanChat, &R::banChat), bind(L::kFlag292, &R::flag292),
                    bind(L::kSeeStealth, &R::seeStealth), bind(L::kSeeIP, &R::seeIP),
                    bind(L::kValue357, &R::value357), bind(L::kMicKinds, &R::micKinds),
                    bind(L::kExchange, &R::exchange),
                    bind(L::kWatchPrivateMic, &R::watchPrivateMic),
                    bind(L::kFlags364, &R::flags364));
  }
};

// ---------------------------------------------------------------------------------------
// The 32-byte role block, inside TRoomUser at +98 and inside TSelfInfo at +466.
namespace role_block_layout {
inline constexpr std::size_t kSize = 32;
inline constexpr Field kRoleType = u32At(0);
inline constexpr Field kPicture = strAt(4, 10);
inline constexpr Field kName = strAt(15, 10);
inline constexpr Field kColor = u32At(26);
inline constexpr Field kSortKey = u16At(30);
}  // namespace role_block_layout

struct RoleBlock {
  std::uint32_t roleType = 0;
  std::string picture;
  std::string name;
  std::uint32_t color = 0;
  std::int16_t sortKey = 0;
  bool operator==(const RoleBlock&) const = default;

  static constexpr auto wire() {
    namespace L = role_block_layout;
    return block<RoleBlock>(L::kSize, bind(L::kRoleType, &RoleBlock::roleType),
                            bind(L::kPicture, &RoleBlock::picture),
                            bind(L::kName, &RoleBlock::name), bind(L::kColor, &RoleBlock::color),
                            bind(L::kSortKey, &RoleBlock::sortKey));
  }
};

// ---------------------------------------------------------------------------------------
// TRoomUser: 160 bytes; user lists carry 161 (one extra byte).
namespace room_user_layout {
inline constexpr std::size_t kSize = 160;
inline constexpr std::size_t kListEntrySize = 161;
inline constexpr Field kUserId = u32At(0);
inline constexpr Field kNick = strAt(8, 30);
inline constexpr Field kHeadPicture = u32At(39);
inline constexpr Field kMicIcon = u8At(55);
inline constexpr Field kLevel = u8At(58);
inline constexpr Field kCarNumber = u32At(59);
inline constexpr Field kLevelPicture = strAt(67, 10);
inline constexpr Field kLevelName = strAt(78, 10);
inline constexpr Field kLevelColor = u32At(89);
inline constexpr Field kLevelSortKey = u16At(93);
inline constexpr Field kMemberType = u16At(95);
inline constexpr Field kRoomRole = u8At(97);
inline constexpr Field kRoleBlock = bytesAt(98, role_block_layout::kSize);
inline constexpr Field kRoleExtra = u16At(130);
inline constexpr Field kMicKind = u8At(132);
inline constexpr Field kMicElapsedMs = u32At(133);
inline constexpr Field kMicTimeMs = u32At(137);
inline constexpr Field kStealth = u8At(141);
inline constexpr Field kChatBanned = u8At(142);
inline constexpr Field kSealId = u32At(143);
inline constexpr Field kSealExpiry = f64At(147);
}  // namespace room_user_layout

struct RoomUser {
  std::uint32_t userId = 0;
  std::string nick;
  std::int32_t headPicture = 0;
  std::uint8_t micIcon = 0;
  std::uint8_t level = 0;
  std::int32_t carNumber = 0;
  std::string levelPicture;
  std::string levelName;
  std::uint32_t levelColor = 0;
  std::int16_t levelSortKey = 0;
  std::int16_t memberType = 0;
  std::uint8_t roomRole = 0;
  RoleBlock role;
  std::int16_t roleExtra = 0;
  std::uint8_t micKind = 0;
  std::int32_t micElapsedMs = 0;
  std::uint32_t micTimeMs = 0;
  bool stealth = false;
  bool chatBanned = false;
  std::int32_t sealId = 0;
  double sealExpiry = 0;
  bool operator==(const RoomUser&) const = default;

  static constexpr auto wire() {
    namespace L = room_user_layout;
    using R = RoomUser;
    return block<R>(L::kSize, bind(L::kUserId, &R::userId), bind(L::kNick, &R::nick),
                    bind(L::kHeadPicture, &R::headPicture), bind(L::kMicIcon, &R::micIcon),
                    bind(L::kLevel, &R::level), bind(L::kCarNumber, &R::carNumber),
                    bind(L::kLevelPicture, &R::levelPicture),
                    bind(L::kLevelName, &R::levelName), bind(L::kLevelColor, &R::levelColor),
                    bind(L::kLevelSortKey, &R::levelSortKey),
                    bind(L::kMemberType, &R::memberType), bind(L::kRoomRole, &R::roomRole),
                    bind(L::kRoleBlock, &R::role), bind(L::kRoleExtra, &R::roleExtra),
                    bind(L::kMicKind, &R::micKind), bind(L::kMicElapsedMs, &R::micElapsedMs),
                    bind(L::kMicTimeMs, &R::micTimeMs), bind(L::kStealth, &R::stealth),
                    bind(L::kChatBanned, &R::chatBanned), bind(L::kSealId, &R::sealId),
                    bind(L::kSealExpiry, &R::sealExpiry));
  }
};

// ---------------------------------------------------------------------------------------
// TSelfInfo: 884 bytes followed by one flag byte, 885 on the wire.
namespace self_info_layout {
inline constexpr std::size_t kSize = 884;
inline constexpr std::size_t kWireSize = 885;
inline constexpr Field kUserId = u32At(0);
inline constexpr Field kSessionValue = u32At(4);
inline constexpr Field kNick = strAt(8, 30);
inline constexpr Field kLevel = u8At(58);
inline constexpr Field kMemberType = u16At(95);
inline constexpr Field kLevelRights = bytesAt(97, rights_layout::kSize);
inline constexpr Field kRoomRole = u8At(465);
inline constexpr Field kRoleBlock = bytesAt(466, role_block_layout::kSize);
inline constexpr Field kRoleExtra = u16At(498);
inline constexpr Field kRoleRights = bytesAt(500, rights_layout::kSize);
inline constexpr Field kFlag = u8At(884);
}  // namespace self_info_layout

struct SelfInfo {
  std::uint32_t userId = 0;
  std::uint32_t sessionValue = 0;
  std::string nick;
  std::uint8_t level = 0;
  std::int16_t memberType = 0;
  Rights levelRights;
  std::uint8_t roomRole = 0;
  RoleBlock role;
  std::int16_t roleExtra = 0;
  Rights roleRights;
  std::uint8_t flag = 0;
  // The whole 885 bytes as received; encoding starts from them and overlays the fields.
  std::array<std::uint8_t, self_info_layout::kWireSize> raw{};
  bool operator==(const SelfInfo&) const = default;

  static constexpr auto wire() {
    namespace L = self_info_layout;
    using R = SelfInfo;
    return block<R>(L::kWireSize, carry(&R::raw), bind(L::kUserId, &R::userId),
                    bind(L::kSessionValue, &R::sessionValue), bind(L::kNick, &R::nick),
                    bind(L::kLevel, &R::level), bind(L::kMemberType, &R::memberType),
                    bind(L::kLevelRights, &R::levelRights), bind(L::kRoomRole, &R::roomRole),
                    bind(L::kRoleBlock, &R::role), bind(L::kRoleExtra, &R::roleExtra),
                    bind(L::kRoleRights, &R::roleRights), bind(L::kFlag, &R::flag));
  }
};

// ---------------------------------------------------------------------------------------
// TRoomInfo: 1492 bytes.
namespace room_info_layout {
inline constexpr std::size_t kSize = 1492;
inline constexpr Field kRoomId = u32At(0);
inline constexpr Field kName = strAt(4, 50);
inline constexpr Field kRoomType = u16At(55);
inline constexpr Field kOwnerId = u32At(57);
inline constexpr Field kViceOwner1 = u32At(61);
inline constexpr Field kViceOwner2 = u32At(65);
inline constexpr Field kViceOwner3 = u32At(69);
inline constexpr Field kPassword = strAt(73, 20);
inline constexpr Field kLine = u16At(94);
inline constexpr Field kDescription = strAt(96, 250);
inline constexpr Field kWelcome = strAt(347, 250);
inline constexpr Field kWelcome2 = strAt(598, 250);
inline constexpr Field kPublicMics = u16At(849);
inline constexpr Field kMaxUsers = u16At(851);
inline constexpr Field kMinCoins = u32At(853);
inline constexpr Field kGiftShowIntervalMs = u32At(875);
inline constexpr Field kGiftsPerShow = u32At(879);
inline constexpr Field kChatBits = u32At(891);
inline constexpr Field kMicBits = u32At(900);
inline constexpr Field kFreeMicMinutes = u32At(904);
inline constexpr Field kBanMinutes = u16At(908);
inline constexpr std::array kAdNames{strAt(910, 12), strAt(923, 12), strAt(936, 12),
                                     strAt(949, 12)};
inline constexpr std::array kAdLinks{strAt(962, 100), strAt(1063, 100), strAt(1164, 100),
                                     strAt(1265, 100)};
inline constexpr Field kChatIntervalSeconds = u32At(1366);
inline constexpr Field kHonouredGuestPrivateMic = u8At(1370);
inline constexpr Field kWelcomeStyle = strAt(1380, 100);
inline constexpr Field kGiftOpensPrivateMic = u8At(1481);
inline constexpr Field kServerIP = u32At(1486);
inline constexpr Field kServerPort = u16At(1490);
}  // namespace room_info_layout

struct RoomInfo {
  std::uint32_t roomId = 0;
  std::string name;
  std::int16_t roomType = 0;
  std::uint32_t ownerId = 0;
  std::array<std::uint32_t, 3> viceOwners{};
  std::string password;
  std::uint16_t line = 0;
  std::string description;
  std::string welcome;
  std::string welcome2;
  std::int16_t publicMics = 0;
  std::int16_t maxUsers = 0;
  std::int32_t minCoins = 0;
  std::int32_t giftShowIntervalMs = 0;
  std::int32_t giftsPerShow = 0;
  std::int32_t chatBits = 0;
  std::int32_t micBits = 0;
  std::int32_t freeMicMinutes = 0;
  std::int16_t banMinutes = 0;
  std::array<std::string, 4> adNames;
  std::array<std::string, 4> adLinks;
  std::int32_t chatIntervalSeconds = 0;
  bool honouredGuestPrivateMic = false;
  std::string welcomeStyle;
  bool giftOpensPrivateMic = false;
  std::uint32_t serverIP = 0;  // network byte order
  std::uint16_t serverPort = 0;
  std::array<std::uint8_t, room_info_layout::kSize> raw{};
  bool operator==(const RoomInfo&) const = default;

  static constexpr auto wire() {
    namespace L = room_info_layout;
    using R = RoomInfo;
    return block<R>(
        L::kSize, carry(&R::raw), bind(L::kRoomId, &R::roomId), bind(L::kName, &R::name),
        bind(L::kRoomType, &R::roomType), bind(L::kOwnerId, &R::ownerId),
        bind(L::kViceOwner1, &R::viceOwners, at(0)), bind(L::kViceOwner2, &R::viceOwners, at(1)),
        bind(L::kViceOwner3, &R::viceOwners, at(2)), bind(L::kPassword, &R::password),
        bind(L::kLine, &R::line), bind(L::kDescription, &R::description),
        bind(L::kWelcome, &R::welcome), bind(L::kWelcome2, &R::welcome2),
        bind(L::kPublicMics, &R::publicMics), bind(L::kMaxUsers, &R::maxUsers),
        bind(L::kMinCoins, &R::minCoins), bind(L::kGiftShowIntervalMs, &R::giftShowIntervalMs),
        bind(L::kGiftsPerShow, &R::giftsPerShow), bind(L::kChatBits, &R::chatBits),
        bind(L::kMicBits, &R::micBits), bind(L::kFreeMicMinutes, &R::freeMicMinutes),
        bind(L::kBanMinutes, &R::banMinutes), bind(L::kAdNames[0], &R::adNames, at(0)),
        bind(L::kAdNames[1], &R::adNames, at(1)), bind(L::kAdNames[2], &R::adNames, at(2)),
        bind(L::kAdNames[3], &R::adNames, at(3)), bind(L::kAdLinks[0], &R::adLinks, at(0)),
        bind(L::kAdLinks[1], &R::adLinks, at(1)), bind(L::kAdLinks[2], &R::adLinks, at(2)),
        bind(L::kAdLinks[3], &R::adLinks, at(3)),
        bind(L::kChatIntervalSeconds, &R::chatIntervalSeconds),
        bind(L::kHonouredGuestPrivateMic, &R::honouredGuestPrivateMic),
        bind(L::kWelcomeStyle, &R::welcomeStyle),
        bind(L::kGiftOpensPrivateMic, &R::giftOpensPrivateMic),
        bind(L::kServerIP, &R::serverIP), bind(L::kServerPort, &R::serverPort));
  }
};

// ---------------------------------------------------------------------------------------
// TMicEntry: 119 bytes.
namespace mic_entry_layout {
inline constexpr std::size_t kSize = 119;
inline constexpr Field kMicIndex = u8At(0);
inline constexpr Field kUserId = u32At(1);
inline constexpr Field kMicKind = u8At(5);
inline constexpr Field kMicTimeMs = u32At(14);
inline constexpr Field kStream = strAt(18, 100);
}  // namespace mic_entry_layout

struct MicEntry {
  std::int8_t micIndex = 0;
  std::uint32_t userId = 0;
  std::uint8_t micKind = 0;
  std::uint32_t micTimeMs = 0;
  std::string stream;
  bool operator==(const MicEntry&) const = default;

  static constexpr auto wire() {
    namespace L = mic_entry_layout;
    return block<MicEntry>(L::kSize, bind(L::kMicIndex, &MicEntry::micIndex),
                           bind(L::kUserId, &MicEntry::userId),
                           bind(L::kMicKind, &MicEntry::micKind),
                           bind(L::kMicTimeMs, &MicEntry::micTimeMs),
                           bind(L::kStream, &MicEntry::stream));
  }
};

// TGiftShowRec: 160 bytes; the room reads only the show kind and the room id.
namespace gift_show_layout {
inline constexpr std::size_t kSize = 160;
inline constexpr Field kShowKind = u16At(106);
inline constexpr Field kRoomId = u32At(152);
}  // namespace gift_show_layout
using GiftShowRecord = std::array<std::uint8_t, gift_show_layout::kSize>;

}  // namespace proto
