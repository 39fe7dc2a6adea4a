#pragma once
// The room-settings dialog without its widgets: the fields of its four pages as the window
// shows them, filled from the room record the server sends and turned back into the record
// the client saves. The window draws this model and writes the user's edits into it; every
// rule of the dialog (which fields are enabled, how the mic boxes and radios tie together,
// how the show-speed choice maps to milliseconds) lives here.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "proto/room_types.h"

namespace session {

// "显示礼品速度(次/秒)": the six choices and the interval each saves.
inline constexpr std::array<std::int32_t, 6> kGiftShowIntervalsMs = {200, 125, 100, 70, 50, 30};
// The memos hold at most this many characters; the link names at most 8.
inline constexpr std::size_t kMemoMaxChars = 250;
inline constexpr std::size_t kLinkNameMaxChars = 8;
inline constexpr int kRoomTypePaying = 3;
inline constexpr std::size_t kMaxViceOwners = 3;
inline constexpr std::size_t kDialogMics = 3;
inline constexpr std::size_t kShownLinks = 3;

// The combo index of an interval, -1 for one the combo does not offer.
int giftShowSpeedIndex(std::int32_t intervalMs);
// The interval saved for a combo index; 0 for an index outside the list.
std::int32_t giftShowIntervalFor(int index);

struct RoomSettingsModel {
  // 基本资料
  std::uint32_t roomId = 0;  // read only
  std::string name;
  std::uint32_t ownerId = 0;  // read only
  std::vector<std::uint32_t> viceOwners;
  std::string password;
  std::int16_t maxUsers = 0;  // read only
  std::string description;
  std::string welcome;
  std::string welcome2;
  bool viceOwnerButtonsEnabled = false;
  // 参数设置
  int roomType = 0;
  std::int32_t minCoins = 0;
  std::array<bool, 4> chatSwitches{};  // 注册公聊, 注册私聊, 游客公聊, 游客私聊
  int banMinutes = 1;
  int chatIntervalSeconds = 5;
  int giftsPerShow = 1;
  int giftShowSpeed = 0;  // index into kGiftShowIntervalsMs, -1 none
  // 上麦设置
  std::array<bool, kDialogMics> micOpen{};
  int freeMic = -1;  // the one mic whose "自由麦状态：" radio is set, -1 none
  std::int32_t freeMicMinutes = 0;
  bool honouredGuestPrivateMic = false;
  // 广告链接设置 (hidden page); the fourth link is carried but never shown
  std::array<std::string, 4> linkNames;
  std::array<std::string, 4> linkAddresses;
  // The welcome style the font dialog starts from.
  std::string welcomeStyle;

  bool operator==(const RoomSettingsModel&) const = default;

  bool minCoinsEditable() const { return roomType == kRoomTypePaying; }
  // A mic's free radio can be chosen only while its open box is checked.
  bool freeMicChoosable(std::size_t mic) const { return mic < kDialogMics && micOpen[mic]; }
  // Checking or unchecking a mic's open box; unchecking clears its free radio.
  void setMicOpen(std::size_t mic, bool open);
  // Chooses the free mic; ignored for a mic that is not open.
  void chooseFreeMic(std::size_t mic);
  // Cuts texts to what the dialog's fields hold and numbers to their spin ranges.
  void fitFields();
};

// Loads the dialog from a received record, with the own level and room role that decide
// whether the vice-owner buttons are enabled.
RoomSettingsModel settingsFromRecord(const proto::RoomInfo& room, std::uint8_t ownLevel,
                                     std::uint8_t ownRoomRole);
// The record saved from the dialog: its fields and nothing else (vice owners, mic count,
// line, style and the server's address stay zero; the server keeps its own).
proto::RoomInfo recordFromSettings(const RoomSettingsModel& model);

// Whether the own level or room role may manage vice owners at all (the right +0 aside).
bool mayManageViceOwners(std::uint8_t ownLevel, std::uint8_t ownRoomRole);

}  // namespace session
