#pragma once
// The shared room records: rights (TRights), the room user (TRoomUser), the own record for
// a room (TSelfInfo and its flag byte), the room record (TRoomInfo) and the microphone
// entry (TMicEntry). Each one is a decoded form with UTF-8 text whose wire() places each
// member on the wire (codec.h encodes and decodes them). Bytes a layout
// does not name travel unchanged in `raw`, because the peers carry them through without
// reading them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "proto/codec.h"
#include "proto/room_id.h"

namespace proto {

// ---------------------------------------------------------------------------------------
// TRights: 368 bytes. A set is 32 bytes holding the values 0..255 (bit v of byte v / 8).
using RightSet = std::array<std::uint8_t, 32>;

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
    using R = Rights;
    return block<R>(368, bind(u8At(0), &R::roomSettings),
                    bind(u8At(1), &R::postNotice), bind(bytesAt(2, 32), &R::managers),
                    bind(bytesAt(34, 32), &R::tempManagers),
                    bind(bytesAt(66, 32), &R::blackUsers), bind(bytesAt(98, 32), &R::blackIPs),
                    bind(bytesAt(130, 32), &R::kick), bind(bytesAt(162, 32), &R::set162),
                    bind(bytesAt(194, 32), &R::holdMic), bind(bytesAt(226, 32), &R::set226),
                    bind(u8At(258), &R::moveQueue), bind(u8At(259), &R::addMicTime),
                    bind(bytesAt(260, 32), &R::banChat), bind(u8At(292), &R::flag292),
                    bind(bytesAt(293, 32), &R::seeStealth), bind(bytesAt(325, 32), &R::seeIP),
                    bind(u32At(357), &R::value357), bind(u8At(361), &R::micKinds),
                    bind(u8At(362), &R::exchange),
                    bind(u8At(363), &R::watchPrivateMic),
                    bind(bytesAt(364, 4), &R::flags364));
  }
};

// ---------------------------------------------------------------------------------------
// The 32-byte role block, inside TRoomUser at +98 and inside TSelfInfo at +466.
struct RoleBlock {
  std::uint32_t roleType = 0;
  std::string picture;
  std::string name;
  std::uint32_t color = 0;
  std::int16_t sortKey = 0;
  bool operator==(const RoleBlock&) const = default;

  static constexpr auto wire() {
    return block<RoleBlock>(32, bind(u32At(0), &RoleBlock::roleType),
                            bind(strAt(4, 10), &RoleBlock::picture),
                            bind(strAt(15, 10), &RoleBlock::name),
                            bind(u32At(26), &RoleBlock::color),
                            bind(u16At(30), &RoleBlock::sortKey));
  }
};

// ---------------------------------------------------------------------------------------
// TRoomUser: 160 bytes; user lists carry 161 (one extra byte).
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
    using R = RoomUser;
    return block<R>(160, bind(u32At(0), &R::userId), bind(strAt(8, 30), &R::nick),
                    bind(u32At(39), &R::headPicture), bind(u8At(55), &R::micIcon),
                    bind(u8At(58), &R::level), bind(u32At(59), &R::carNumber),
                    bind(strAt(67, 10), &R::levelPicture),
                    bind(strAt(78, 10), &R::levelName), bind(u32At(89), &R::levelColor),
                    bind(u16At(93), &R::levelSortKey),
                    bind(u16At(95), &R::memberType), bind(u8At(97), &R::roomRole),
                    bind(bytesAt(98, recordSize<RoleBlock>()), &R::role),
                    bind(u16At(130), &R::roleExtra),
                    bind(u8At(132), &R::micKind), bind(u32At(133), &R::micElapsedMs),
                    bind(u32At(137), &R::micTimeMs), bind(u8At(141), &R::stealth),
                    bind(u8At(142), &R::chatBanned), bind(u32At(143), &R::sealId),
                    bind(f64At(147), &R::sealExpiry));
  }
};

// ---------------------------------------------------------------------------------------
// TSelfInfo: 884 bytes followed by one flag byte, 885 on the wire.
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
  std::array<std::uint8_t, 885> raw{};
  bool operator==(const SelfInfo&) const = default;

  static constexpr auto wire() {
    using R = SelfInfo;
    return block<R>(885, carry(&R::raw), bind(u32At(0), &R::userId),
                    bind(u32At(4), &R::sessionValue), bind(strAt(8, 30), &R::nick),
                    bind(u8At(58), &R::level), bind(u16At(95), &R::memberType),
                    bind(bytesAt(97, recordSize<Rights>()), &R::levelRights),
                    bind(u8At(465), &R::roomRole),
                    bind(bytesAt(466, recordSize<RoleBlock>()), &R::role),
                    bind(u16At(498), &R::roleExtra),
                    bind(bytesAt(500, recordSize<Rights>()), &R::roleRights),
                    bind(u8At(884), &R::flag));
  }
};

// ---------------------------------------------------------------------------------------
// TRoomInfo: 1492 bytes.
struct RoomInfo {
  RoomId roomId = 0;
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
  std::array<std::uint8_t, 1492> raw{};
  bool operator==(const RoomInfo&) const = default;

  static constexpr auto wire() {
    using R = RoomInfo;
    return block<R>(
        1492, carry(&R::raw), bind(u32At(0), &R::roomId), bind(strAt(4, 50), &R::name),
        bind(u16At(55), &R::roomType), bind(u32At(57), &R::ownerId),
        bind(u32At(61), &R::viceOwners, at(0)), bind(u32At(65), &R::viceOwners, at(1)),
        bind(u32At(69), &R::viceOwners, at(2)), bind(strAt(73, 20), &R::password),
        bind(u16At(94), &R::line), bind(strAt(96, 250), &R::description),
        bind(strAt(347, 250), &R::welcome), bind(strAt(598, 250), &R::welcome2),
        bind(u16At(849), &R::publicMics), bind(u16At(851), &R::maxUsers),
        bind(u32At(853), &R::minCoins), bind(u32At(875), &R::giftShowIntervalMs),
        bind(u32At(879), &R::giftsPerShow), bind(u32At(891), &R::chatBits),
        bind(u32At(900), &R::micBits), bind(u32At(904), &R::freeMicMinutes),
        bind(u16At(908), &R::banMinutes), bind(strAt(910, 12), &R::adNames, at(0)),
        bind(strAt(923, 12), &R::adNames, at(1)), bind(strAt(936, 12), &R::adNames, at(2)),
        bind(strAt(949, 12), &R::adNames, at(3)), bind(strAt(962, 100), &R::adLinks, at(0)),
        bind(strAt(1063, 100), &R::adLinks, at(1)), bind(strAt(1164, 100), &R::adLinks, at(2)),
        bind(strAt(1265, 100), &R::adLinks, at(3)),
        bind(u32At(1366), &R::chatIntervalSeconds),
        bind(u8At(1370), &R::honouredGuestPrivateMic),
        bind(strAt(1380, 100), &R::welcomeStyle),
        bind(u8At(1481), &R::giftOpensPrivateMic),
        bind(u32At(1486), &R::serverIP), bind(u16At(1490), &R::serverPort));
  }
};

// ---------------------------------------------------------------------------------------
// TMicEntry: 119 bytes.
struct MicEntry {
  std::int8_t micIndex = 0;
  std::uint32_t userId = 0;
  std::uint8_t micKind = 0;
  std::uint32_t micTimeMs = 0;
  std::string stream;
  bool operator==(const MicEntry&) const = default;

  static constexpr auto wire() {
    return block<MicEntry>(119, bind(u8At(0), &MicEntry::micIndex),
                           bind(u32At(1), &MicEntry::userId),
                           bind(u8At(5), &MicEntry::micKind),
                           bind(u32At(14), &MicEntry::micTimeMs),
                           bind(strAt(18, 100), &MicEntry::stream));
  }
};

// TGiftShowRec: 160 bytes. It is no record of its own: the room carries it as bytes and reads
// only the show kind and the room id, at these places.
namespace gift_show_layout {
inline constexpr std::size_t kSize = 160;
inline constexpr Field kShowKind = u16At(106);
inline constexpr Field kRoomId = u32At(152);
}  // namespace gift_show_layout
using GiftShowRecord = std::array<std::uint8_t, gift_show_layout::kSize>;

// The same 160 bytes read whole, for what shows them (the luxury strip, the runway).
struct GiftShow {
  std::uint32_t giverId = 0;
  std::string giverNick;
  std::uint32_t receiverId = 0;
  std::string receiverNick;
  std::uint32_t giftId = 0;
  std::int32_t count = 0;
  double givenAt = 0;  // local date-time, days since 30 December 1899
  std::int16_t showKind = 0;  // 6: a runway gift
  std::string words;          // the dedication
  bool anonymous = false;
  std::uint32_t roomNumber = 0;  // where it was given; 0: none
  bool operator==(const GiftShow&) const = default;

  static constexpr auto wire() {
    using R = GiftShow;
    return block<R>(gift_show_layout::kSize, bind(u32At(0), &R::giverId),
                    bind(strAt(4, 31), &R::giverNick), bind(u32At(36), &R::receiverId),
                    bind(strAt(40, 31), &R::receiverNick), bind(u32At(72), &R::giftId),
                    bind(u32At(76), &R::count), bind(f64At(96), &R::givenAt),
                    bind(gift_show_layout::kShowKind, &R::showKind),
                    bind(strAt(108, 40), &R::words), bind(u8At(149), &R::anonymous),
                    bind(gift_show_layout::kRoomId, &R::roomNumber));
  }
};
inline GiftShow decodeGiftShow(const GiftShowRecord& bytes) { return decode<GiftShow>(bytes); }

}  // namespace proto
