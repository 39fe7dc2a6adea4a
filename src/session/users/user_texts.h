#pragma once
// What the room shows about one user outside the lists: the answer to an IP query, the
// profile dialog's fixed texts and its one-per-user rule, and the hover tip's content.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "proto/room_admin_records.h"
#include "proto/room_types.h"
#include "session/room/system_line.h"

namespace session {

// A click on a row whose user has just left (kind 2, private screen).
inline constexpr const char* kUserGoneText = "你操作的用户已不在房间！";

// 19010. `location` is the place of the full address (empty when unknown: the line then
// says "获取失败"). Result -1: the user has gone; 0: the masked address and the place;
// 1: no right. Other results show nothing.
std::optional<SystemLine> ipQueryLine(std::int32_t result, std::uint32_t userId,
                                      const std::string& nick, std::uint32_t ipNetworkOrder,
                                      const std::string& location);

// The profile dialog `TfrmUserInfo`.
inline constexpr const char* kProfileCaption = "查看资料";
inline constexpr const char* kProfileBasicTab = "基本信息";
inline constexpr const char* kProfileContactTab = "联系方式";
// 0 "男", anything else "女".
std::string sexText(std::uint8_t sex);

// What the profile dialog shows of a 19002 answer: its two pages as rows of a label and a
// value. The values come from another user and are shown as plain text; an empty field
// keeps its row, so the pages always have the same shape.
struct ProfileRow {
  std::string label;
  std::string value;
  bool operator==(const ProfileRow&) const = default;
};
struct ProfileSheet {
  std::uint32_t userId = 0;
  std::vector<ProfileRow> basic;    // "基本信息"
  std::vector<ProfileRow> contact;  // "联系方式"
};
ProfileSheet profileSheet(const proto::UserProfile& profile);

// One profile dialog per user: a second answer for a user whose dialog is open brings that
// dialog forward instead of opening another.
class OpenProfiles {
 public:
  // True when the dialog must be opened, false when it is open already (raise it).
  bool open(std::uint32_t userId) { return ids_.insert(userId).second; }
  void closed(std::uint32_t userId) { ids_.erase(userId); }
  bool isOpen(std::uint32_t userId) const { return ids_.contains(userId); }

 private:
  std::set<std::uint32_t> ids_;
};

// The hover tip `TfmUserInfoTip`.
struct UserTip {
  static constexpr int kWidth = 221;
  static constexpr int kHeight = 85;
  std::string title;      // nickname + "(" + id + ")", drawn in blue
  std::string levelLine;  // "用户等级：" + level name
  std::string roleLine;   // "房间等级：" + role name, or "注册用户" without one
  // Below the program folder: "Picture/User/" + "H_King.gif", "H_Queen.gif" or the level
  // picture name + ".gif". Drawn only when the file exists.
  std::string picture;
};
UserTip userTip(const proto::RoomUser& user, std::uint32_t kingId, std::uint32_t queenId);

// Where the tip shows, in the room window's client coordinates (the window maps them to the
// screen): left of the user lists, below the hovered row.
struct TipPosition {
  int x = 0;
  int y = 0;
};
TipPosition userTipPosition(int roomClientWidth, int rowY);

}  // namespace session
