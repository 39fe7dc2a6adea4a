/*
 * Builds the Chinese answer and broadcast lines for room administration from the server's result
 * codes and the names involved. Two private helpers turn result codes into failure reasons. One
 * serves both adding and removing managers. The other serves both adding and removing black-list
 * users, with the success and failure phrases passed in. Names are written as nick + "(" + id and
 * the bracket is left open, so every text that follows person() or a ready-made `user`/`op` string
 * closes it with ")".
 */
#include "session/admin/admin_texts.h"

namespace session::admin_text {

namespace {

// Maps the manager answers' negative results to their reasons. Any other value, 0 included, gives
// an empty string, so the caller's head stands alone.
const char* managerFailure(std::int32_t result) {
  switch (result) {
    case -1: return "失败！原因：指定号码不存在！";
    case -2: return "失败！原因：对方是管理员或已具有管理权限！";
    case -3: return "失败！原因：权限不够！";
    case -4: return "失败！原因：设置失败！";
    case -5: return "失败！原因：对方为自动管理员！";
    default: return "";
  }
}

// Success appends `done` to the number, and a known failure appends `failed` plus its reason. An
// unknown result, for example -7, appends only `failed`, with no reason.
std::string blackUserAnswer(std::uint32_t userId, std::int32_t result, const char* done,
                            const char* failed) {
  std::string text = "将号码 " + std::to_string(userId);
  switch (result) {
    case 0: return text + done;
    case -1: return text + failed + "原因：号码不存在或不可用！";
    case -2: return text + failed + "原因：权限不够！";
    case -3: return text + failed + "原因：设置失败！";
    default: return text + failed;
  }
}

}  // namespace

std::string person(const std::string& nick, std::uint32_t userId) {
  return nick + "(" + std::to_string(userId);
}

std::string managerAddedAnswer(const std::string& nick, std::uint32_t userId, std::int32_t result) {
  // With no nick only the bare id is written. Otherwise person() leaves the bracket open and this
  // text closes it.
  const std::string head = nick.empty() ? "设置用户 " + std::to_string(userId) + " 为管理员"
                                        : "设置用户 " + person(nick, userId) + ") 为管理员";
  // -5 belongs to removing a manager only.
  return head + (result == 0 ? "成功！" : result == -5 ? "" : managerFailure(result));
}

std::string managerRemovedAnswer(const std::string& nick, std::uint32_t userId,
                                 std::int32_t result) {
  const std::string head = nick.empty()
                               ? "取消用户 " + std::to_string(userId) + " 的管理员权限"
                               : "取消用户 " + person(nick, userId) + ") 的管理员权限";
  return head + (result == 0 ? "成功！" : managerFailure(result));
}

std::string blackUserAddedAnswer(std::uint32_t userId, std::int32_t result) {
  return blackUserAnswer(userId, result, " 成功添加到黑名单！", " 添加到黑名单失败！");
}

std::string blackUserRemovedAnswer(std::uint32_t userId, std::int32_t result) {
  return blackUserAnswer(userId, result, " 从黑名单中删除成功！", " 从黑名单中删除失败！");
}

std::optional<std::string> blackIPAnswer(proto::ModifyType type, std::int32_t result) {
  // Result 1 refuses for both types. Result 2 counts as a failure only for an add and 3 only for a
  // delete, so an add answered with 3 gives nullopt.
  if (result == 1) return std::string(kNoBlackIPRight);
  if (type == proto::ModifyType::Add && result == 2) return std::string(kAddBlackIPFailed);
  if (type == proto::ModifyType::Delete && result == 3) return std::string(kDelBlackIPFailed);
  return std::nullopt;
}

std::string closeRoomAnswer(std::int32_t result) {
  if (result == 0) return "查封房间成功！";
  if (result == -1) return "您的权限不够！";
  return "查封房间失败！";
}

std::string banAnswer(std::int32_t result, bool lifted) {
  // Any result other than 0 and 1 is read as lacking the right for this user.
  if (result == 0) return lifted ? "解除禁言操作成功！" : "禁言操作成功！";
  if (result == 1) return "你要禁言的用户已经不在房间";
  return " 禁言操作失败，你没有禁该用户的权限";
}

BanLines banLines(const proto::RoomChatBanned& m, const std::string& user, const std::string& op) {
  const std::string minutes = std::to_string(m.minutes);
  if (!m.lifted) {
    return {"你被 " + op + ") 禁言" + minutes + "分钟", user + ") 被 你 禁言" + minutes + "分钟!",
            user + ") 被 " + op + ") 禁言" + minutes + "分钟!"};
  }
  // Operator id 0 marks the system lifting an expired ban. There is then no operator to tell, and
  // `op` goes unused.
  if (m.operatorId == 0) {
    return {"你因为禁言时间过期而被系统解除禁言", std::nullopt,
            user + ") 因为禁言时间过期而被系统解除禁言!"};
  }
  return {"你被 " + op + ") 解除禁言", user + ") 被 你 解除禁言!",
          user + ") 被 " + op + ") 解除禁言!"};
}

std::string putOutLine(std::uint8_t kind, const std::string& user, const std::string& op) {
  // Kind 2 adds a login ban and kind 3 an IP block. Any other kind is a plain put-out.
  const char* what = kind == 2 ? "请出房间并禁止登陆" : kind == 3 ? "请出房间并封锁IP" : "请出房间";
  // An empty `op` means the own user did it, and the line writes 你 in its place.
  return user + ")" + " 被 " + (op.empty() ? std::string("你 ") : op + ") ") + what;
}

std::string forceClearQuestion(const std::string& nick, std::uint32_t userId) {
  // User 0 asks about clearing the whole screen, and `nick` is then unused.
  if (userId == 0) return "是否强制清屏？";
  return "是否强制清除" + nick + "(" + std::to_string(userId) + ")聊天信息？";
}

}  // namespace session::admin_text
