#pragma once
// The shared room records: rights (TRights), the room user (TRoomUser), the own record for
// a room (TSelfInfo and its flag byte), the room record (TRoomInfo) and the microphone
// entry (TMicEntry). Each one has its layout table, a decoded form with UTF-8 text, and an
// encoder/decoder. Bytes a layout does not name travel unchanged in `raw`, because the
// peers carry them through without reading them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "proto/layout.h"

namespace proto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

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
inline constexpr std::array kFields{kRoomSettings, kPostNotice, kManagers, kTempManagers,
                                    kBlackUsers, kBlackIPs, kKick, kSet162, kHoldMic, kSet226,
                                    kMoveQueue, kAddMicTime, kBanChat, kFlag292, kSeeStealth,
                                    kSeeIP, kValue357, kMicKinds, kExchange, kWatchPrivateMic,
                                    kFlags364};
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
};

std::array<std::uint8_t, rights_layout::kSize> encodeRights(const Rights& rights);
// Missing bytes (a short input) read as zero.
Rights decodeRights(ByteView bytes);

// ---------------------------------------------------------------------------------------
// The 32-byte role block, inside TRoomUser at +98 and inside TSelfInfo at +466.
namespace role_block_layout {
inline constexpr std::size_t kSize = 32;
inline constexpr Field kRoleType = u32At(0);
inline constexpr Field kPicture = strAt(4, 10);
inline constexpr Field kName = strAt(15, 10);
inline constexpr Field kColor = u32At(26);
inline constexpr Field kSortKey = u16At(30);
inline constexpr std::array kFields{kRoleType, kPicture, kName, kColor, kSortKey};
}  // namespace role_block_layout

struct RoleBlock {
  std::uint32_t roleType = 0;
  std::string picture;
  std::string name;
  std::uint32_t color = 0;
  std::int16_t sortKey = 0;
  bool operator==(const RoleBlock&) const = default;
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
inline constexpr std::array kFields{kUserId,     kNick,          kHeadPicture,   kMicIcon,
                                    kLevel,      kCarNumber,     kLevelPicture,  kLevelName,
                                    kLevelColor, kLevelSortKey,  kMemberType,    kRoomRole,
                                    kRoleBlock,  kRoleExtra,     kMicKind,       kMicElapsedMs,
                                    kMicTimeMs,  kStealth,       kChatBanned,    kSealId,
                                    kSealExpiry};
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
};

// Writes the 160-byte record at `out` (which must hold 160 bytes).
void encodeRoomUser(const RoomUser& user, std::span<std::uint8_t> out);
RoomUser decodeRoomUser(ByteView bytes);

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
inline constexpr std::array kFields{kUserId,      kSessionValue, kNick,       kLevel,
                                    kMemberType,  kLevelRights,  kRoomRole,   kRoleBlock,
                                    kRoleExtra,   kRoleRights,   kFlag};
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
};

std::array<std::uint8_t, self_info_layout::kWireSize> encodeSelfInfo(const SelfInfo& self);
SelfInfo decodeSelfInfo(ByteView bytes);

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
inline constexpr std::array kFields{
    kRoomId,       kName,          kRoomType,   kOwnerId,    kViceOwner1,  kViceOwner2,
    kViceOwner3,   kPassword,      kLine,       kDescription, kWelcome,    kWelcome2,
    kPublicMics,   kMaxUsers,      kMinCoins,   kGiftShowIntervalMs,       kGiftsPerShow,
    kChatBits,     kMicBits,       kFreeMicMinutes,          kBanMinutes,  kAdNames[0],
    kAdNames[1],   kAdNames[2],    kAdNames[3], kAdLinks[0], kAdLinks[1],  kAdLinks[2],
    kAdLinks[3],   kChatIntervalSeconds,        kHonouredGuestPrivateMic,  kWelcomeStyle,
    kGiftOpensPrivateMic,          kServerIP,   kServerPort};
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
};

std::array<std::uint8_t, room_info_layout::kSize> encodeRoomInfo(const RoomInfo& room);
RoomInfo decodeRoomInfo(ByteView bytes);

// ---------------------------------------------------------------------------------------
// TMicEntry: 119 bytes.
namespace mic_entry_layout {
inline constexpr std::size_t kSize = 119;
inline constexpr Field kMicIndex = u8At(0);
inline constexpr Field kUserId = u32At(1);
inline constexpr Field kMicKind = u8At(5);
inline constexpr Field kMicTimeMs = u32At(14);
inline constexpr Field kStream = strAt(18, 100);
inline constexpr std::array kFields{kMicIndex, kUserId, kMicKind, kMicTimeMs, kStream};
}  // namespace mic_entry_layout

struct MicEntry {
  std::int8_t micIndex = 0;
  std::uint32_t userId = 0;
  std::uint8_t micKind = 0;
  std::uint32_t micTimeMs = 0;
  std::string stream;
  bool operator==(const MicEntry&) const = default;
};

void encodeMicEntry(const MicEntry& entry, std::span<std::uint8_t> out);
MicEntry decodeMicEntry(ByteView bytes);

// TGiftShowRec: 160 bytes; the room reads only the show kind and the room id.
namespace gift_show_layout {
inline constexpr std::size_t kSize = 160;
inline constexpr Field kShowKind = u16At(106);
inline constexpr Field kRoomId = u32At(152);
inline constexpr std::array kFields{kShowKind, kRoomId};
}  // namespace gift_show_layout

}  // namespace proto
