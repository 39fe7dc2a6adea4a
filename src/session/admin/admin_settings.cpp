/*
 * Converts between the server's room record and the settings dialog's model and keeps the dialog's
 * rules. Texts are cut to field lengths, numbers are clamped to spin ranges, the gift-show
 * interval maps to a combo index, and the mic bits split into open boxes and one free radio.
 * settingsFromRecord fits the model before returning it, and recordFromSettings writes only the
 * dialog's fields, so loading then saving sends back clamped values rather than the raw record.
 */
#include "session/admin/admin_settings.h"

#include <algorithm>

#include "base/text.h"

namespace session {

namespace {

constexpr int kChatSwitches = 4;

// UTF-8 text cut to at most `maxChars` characters (code points), as a memo with a maximum
// length keeps it.
std::string cutChars(const std::string& text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Continuation bytes (10xxxxxx) are skipped so only lead bytes count, and the cut falls before
    // the lead byte of the first character past the limit, never inside a character.
    if ((byte & 0xC0) == 0x80) continue;
    if (chars == maxChars) return text.substr(0, i);
    ++chars;
  }
  return text;
}

}  // namespace

int giftShowSpeedIndex(std::int32_t intervalMs) {
  auto it = std::find(kGiftShowIntervalsMs.begin(), kGiftShowIntervalsMs.end(), intervalMs);
  // Intervals must match exactly: 75 ms is not in the list and gives -1.
  return it == kGiftShowIntervalsMs.end() ? -1
                                          : static_cast<int>(it - kGiftShowIntervalsMs.begin());
}

std::int32_t giftShowIntervalFor(int index) {
  if (index < 0 || index >= static_cast<int>(kGiftShowIntervalsMs.size())) return 0;
  return kGiftShowIntervalsMs[static_cast<std::size_t>(index)];
}

bool mayManageViceOwners(std::uint8_t ownLevel, std::uint8_t ownRoomRole) {
  // Levels 1 to 4 or room roles 5 to 11 allow it; level 0 with a role outside 5 to 11 does not.
  return (ownLevel >= 1 && ownLevel <= 4) || (ownRoomRole >= 5 && ownRoomRole <= 11);
}

void RoomSettingsModel::setMicOpen(std::size_t mic, bool open) {
  if (mic >= kDialogMics) return;
  micOpen[mic] = open;
  // Unchecking the free mic's box clears the radio too, so freeMic only ever names an open mic.
  if (!open && freeMic == static_cast<int>(mic)) freeMic = -1;
}

void RoomSettingsModel::chooseFreeMic(std::size_t mic) {
  if (freeMicChoosable(mic)) freeMic = static_cast<int>(mic);
}

void RoomSettingsModel::fitFields() {
  description = cutChars(description, kMemoMaxChars);
  welcome = cutChars(welcome, kMemoMaxChars);
  welcome2 = cutChars(welcome2, kMemoMaxChars);
  for (auto& linkName : linkNames) linkName = cutChars(linkName, kLinkNameMaxChars);
  // Vice owners beyond three are dropped from the end.
  if (viceOwners.size() > kMaxViceOwners) viceOwners.resize(kMaxViceOwners);
  roomType = std::clamp(roomType, 0, kRoomTypePaying);
  banMinutes = std::clamp(banMinutes, 1, 60);
  chatIntervalSeconds = std::clamp(chatIntervalSeconds, 0, 60);
  giftsPerShow = std::clamp(giftsPerShow, 1, 50);
  // An index outside the list becomes -1, which recordFromSettings saves as an interval of 0.
  if (giftShowIntervalFor(giftShowSpeed) == 0) giftShowSpeed = -1;
  if (freeMic >= 0 && !freeMicChoosable(static_cast<std::size_t>(freeMic))) freeMic = -1;
}

RoomSettingsModel settingsFromRecord(const proto::RoomInfo& room, std::uint8_t ownLevel,
                                     std::uint8_t ownRoomRole) {
  RoomSettingsModel m;
  m.roomId = room.roomId;
  m.name = room.name;
  m.ownerId = room.ownerId;
  // Zero ids are empty slots in the record and are left out.
  for (std::uint32_t vice : room.viceOwners) {
    if (vice != 0) m.viceOwners.push_back(vice);
  }
  m.password = room.password;
  m.maxUsers = room.maxUsers;
  m.description = room.description;
  m.welcome = room.welcome;
  m.welcome2 = room.welcome2;
  m.viceOwnerButtonsEnabled = mayManageViceOwners(ownLevel, ownRoomRole);
  m.roomType = room.roomType;
  m.minCoins = room.minCoins;
  // Bits 0 to 3 of chatBits are the four chat switches in order.
  for (int k = 0; k < kChatSwitches; ++k) {
    m.chatSwitches[static_cast<std::size_t>(k)] =
        base::bitIsSet(static_cast<std::uint32_t>(room.chatBits), static_cast<std::uint32_t>(k));
  }
  m.banMinutes = room.banMinutes;
  m.chatIntervalSeconds = room.chatIntervalSeconds;
  m.giftsPerShow = room.giftsPerShow;
  m.giftShowSpeed = giftShowSpeedIndex(room.giftShowIntervalMs);
  const auto micBits = static_cast<std::uint32_t>(room.micBits);
  for (std::size_t i = 0; i < kDialogMics; ++i) {
    // Each mic takes two bits, bit 2i for open and bit 2i+1 for free, so mic 1 uses bits 2 and 3.
    m.micOpen[i] = base::bitIsSet(micBits, static_cast<std::uint32_t>(2 * i));
  }
  // The radios are one group: the first free bit of an open mic wins.
  for (std::size_t i = 0; i < kDialogMics && m.freeMic < 0; ++i) {
    if (m.micOpen[i] && base::bitIsSet(micBits, static_cast<std::uint32_t>(2 * i + 1))) {
      m.freeMic = static_cast<int>(i);
    }
  }
  m.freeMicMinutes = room.freeMicMinutes;
  m.honouredGuestPrivateMic = room.honouredGuestPrivateMic;
  m.linkNames = room.adNames;
  m.linkAddresses = room.adLinks;
  m.welcomeStyle = room.welcomeStyle;
  // Fitting here also clamps what the server sent, so a banMinutes of 0 becomes 1.
  m.fitFields();
  return m;
}

proto::RoomInfo recordFromSettings(const RoomSettingsModel& m) {
  proto::RoomInfo r;
  r.roomId = m.roomId;
  r.name = m.name;
  r.ownerId = m.ownerId;
  r.password = m.password;
  r.description = m.description;
  r.welcome = m.welcome;
  r.welcome2 = m.welcome2;
  r.maxUsers = m.maxUsers;
  r.roomType = static_cast<std::int16_t>(m.roomType);
  r.minCoins = m.minCoins;
  r.giftsPerShow = m.giftsPerShow;
  r.chatIntervalSeconds = m.chatIntervalSeconds;
  r.giftShowIntervalMs = giftShowIntervalFor(m.giftShowSpeed);
  std::uint32_t chatBits = 0;
  for (int k = 0; k < kChatSwitches; ++k) {
    chatBits |= base::bitMask(static_cast<std::uint32_t>(k), m.chatSwitches[static_cast<std::size_t>(k)]);
  }
  r.chatBits = static_cast<std::int32_t>(chatBits);
  r.freeMicMinutes = m.freeMicMinutes;
  r.banMinutes = static_cast<std::int16_t>(m.banMinutes);
  r.adNames = m.linkNames;
  r.adLinks = m.linkAddresses;
  std::uint32_t micBits = 0;
  for (std::size_t i = 0; i < kDialogMics; ++i) {
    micBits |= base::bitMask(static_cast<std::uint32_t>(2 * i), m.micOpen[i]);
    // Only the freeMic index sets its free bit, so at most one free bit goes out, and freeMic -1
    // sets none.
    micBits |= base::bitMask(static_cast<std::uint32_t>(2 * i + 1), m.freeMic == static_cast<int>(i));
  }
  r.micBits = static_cast<std::int32_t>(micBits);
  r.honouredGuestPrivateMic = m.honouredGuestPrivateMic;
  return r;
}

}  // namespace session
