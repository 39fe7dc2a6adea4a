#pragma once
// The lines the room shows for administration answers and broadcasts: managers, black
// lists, black IPs, closing the room, chat bans and put-outs. Names are "nick(id" as the
// room writes them; each function gives the whole line so that the tables of tests read
// like what the user sees.

#include <cstdint>
#include <optional>
#include <string>

#include "proto/room_admin_records.h"

namespace session::admin_text {

inline constexpr const char* kNoSettingsRight = "您没有设置房间信息的权限！";
inline constexpr const char* kNoNoticeRight = "您没有发房间公告的权限！";
inline constexpr const char* kNotEnoughRight = "您的权限不够！";
inline constexpr const char* kGuestNoBlackList = "游客不能被加入黑名单！";
inline constexpr const char* kNoBlackListRight = "你没有设置黑名单的权限！";
inline constexpr const char* kNoAddViceOwnerRight = "提示：您没有添加副房主的权限！";
inline constexpr const char* kNoDelViceOwnerRight = "提示：您没有删除副房主的权限！";
inline constexpr const char* kNoBlackIPRight = "你没有设置黑IP的权限！";
inline constexpr const char* kAddBlackIPFailed = "增加黑IP失败！";
inline constexpr const char* kDelBlackIPFailed = "取消黑IP失败！";
inline constexpr const char* kCloseRoomCaption = "查封房间";
inline constexpr const char* kForceClearCaption = "提示";

// "nick(id" — the name of a listed user as the lines write it, without the closing bracket.
std::string person(const std::string& nick, std::uint32_t userId);

// 80102 and 80104: `nick` is empty when the user is not listed.
std::string managerAddedAnswer(const std::string& nick, std::uint32_t userId, std::int32_t result);
std::string managerRemovedAnswer(const std::string& nick, std::uint32_t userId,
                                 std::int32_t result);
// 80106 and 80108.
std::string blackUserAddedAnswer(std::uint32_t userId, std::int32_t result);
std::string blackUserRemovedAnswer(std::uint32_t userId, std::int32_t result);
// 80019: the refusal line, or nothing when the answer changes the dialog's list.
std::optional<std::string> blackIPAnswer(proto::ModifyType type, std::int32_t result);
// 80022's message box text.
std::string closeRoomAnswer(std::int32_t result);
// 19112's line (kind 2, private).
std::string banAnswer(std::int32_t result, bool lifted);

// The three lines of 8007: to the banned user, to the operator, to the others. The
// operator's line is absent when the system lifted the ban.
struct BanLines {
  std::string toUser;
  std::optional<std::string> toOperator;
  std::string toOthers;
};
// `user` and `op` as person() writes them; `op` is unused for a lift by the system.
BanLines banLines(const proto::RoomChatBanned& m, const std::string& user, const std::string& op);

// 9005 for a user who is not the own one: `op` is person() of the operator, or empty when
// the own user put him out.
std::string putOutLine(std::uint8_t kind, const std::string& user, const std::string& op);

// The question of TfrmReqAllclear: a user's chat, or the whole screen for user 0.
std::string forceClearQuestion(const std::string& nick, std::uint32_t userId);

}  // namespace session::admin_text
