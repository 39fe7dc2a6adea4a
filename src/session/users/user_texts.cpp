/*
 * Builds what the room shows about one user outside the lists: the system line that answers an IP
 * query, the two pages of the profile dialog, the hover tip and the tip's place. Each function
 * maps protocol records, castle ids and sizes to strings or coordinates and keeps nothing between
 * calls.
 */
#include "session/users/user_texts.h"

#include "base/net_address.h"

namespace session {

std::optional<SystemLine> ipQueryLine(std::int32_t result, std::uint32_t userId,
                                      const std::string& nick, std::uint32_t ipNetworkOrder,
                                      const std::string& location) {
  // Each of the three shown lines carries the id, so it is formatted once before the switch.
  const std::string id = std::to_string(userId);
  switch (result) {
    // The user has gone, so only the id is known to be meaningful here and the nick is not used.
    case -1:
      return SystemLine{4, ChatScreen::Private, "用户" + id + "已退出房间或不存在!"};
    case 0:
      // The address is shown only in the masked form from maskedIpText, and an empty location
      // becomes "获取失败".
      return SystemLine{4, ChatScreen::Private,
                        nick + "(" + id + ")的IP是：[" + base::maskedIpText(ipNetworkOrder) +
                            "] 来自：" + (location.empty() ? "获取失败" : location)};
    case 1:
      return SystemLine{4, ChatScreen::Private,
                        "权限不够，" + nick + "(" + id + ")IP地址查询失败。"};
    // Any other result gives no line at all, so the caller adds nothing to the screen.
    default:
      return std::nullopt;
  }
}

std::string sexText(std::uint8_t sex) {
  return sex == 0 ? "男" : "女";
}

ProfileSheet profileSheet(const proto::UserProfile& p) {
  ProfileSheet sheet;
  sheet.userId = p.userId;
  // An age the user never gave (0) or could not have is left blank rather than shown as 0.
  const std::string age = p.age > 0 ? std::to_string(p.age) : std::string();
  sheet.basic = {{"号码：", std::to_string(p.userId)},
                 {"昵称：", p.nick},
                 {"性别：", sexText(p.sex)},
                 {"年龄：", age},
                 {"国家：", p.country},
                 {"省份：", p.province},
                 {"个人说明：", p.note}};
  sheet.contact = {{"电话：", p.phone}, {"手机：", p.mobile}, {"电子邮件：", p.email}, {"QQ：", p.qq}};
  return sheet;
}

UserTip userTip(const proto::RoomUser& user, std::uint32_t kingId, std::uint32_t queenId) {
  UserTip tip;
  tip.title = user.nick + "(" + std::to_string(user.userId) + ")";
  tip.levelLine = "用户等级：" + user.levelName;
  // An empty role name shows as "注册用户".
  tip.roleLine = "房间等级：" + (user.role.name.empty() ? std::string("注册用户") : user.role.name);
  // The non-zero guards keep an unset castle holder (0) from matching a user with id 0. The lord
  // is tested first, so an id holding both titles gets the lord's picture.
  if (kingId != 0 && user.userId == kingId) {
    tip.picture = "Picture/User/H_King.gif";
  } else if (queenId != 0 && user.userId == queenId) {
    tip.picture = "Picture/User/H_Queen.gif";
  } else {
    tip.picture = "Picture/User/" + user.levelPicture + ".gif";
  }
  return tip;
}

TipPosition userTipPosition(int roomClientWidth, int rowY) {
  // For example, a client width of 1000 and row 40 give x = 1000 - 248 - 221 = 531 and y = 115.
  return {roomClientWidth - 248 - UserTip::kWidth, rowY + 75};
}

}  // namespace session
