/*
 * Builds the lines the mic desk shows from nicks, ids and result codes. Names are written through
 * nameAndId. The result-based builders map a code to a text and return nothing, or an empty
 * string, for codes outside their tables. The fixed texts live in the header as constants.
 */
#include "session/mic/mic_texts.h"

#include <array>
#include <span>

namespace session::mic_text {

// The masked kind indexes the table directly. Kinds 7 to 127 are out of range and yield an empty
// string.
std::string micStateName(std::uint8_t kind) {
  static constexpr std::array<const char*, 7> kNames{
      "不在麦", "公麦", "私麦(任何人可连接)", "私麦(仅好友可连接)", "私麦(需确认可连接)",
      "私麦(收费私麦)", "排麦(进入麦序)"};
  const std::uint8_t k = kind & 0x7F;
  return k < kNames.size() ? kNames[k] : std::string();
}

// Nick "ann" and id 42 give "ann(42)".
std::string nameAndId(const std::string& nick, std::uint32_t userId) {
  return nick + "(" + std::to_string(userId) + ")";
}

std::string movedByOperator(const std::string& nick, std::uint32_t operatorId, bool on) {
  return std::string("你被 ") + nameAndId(nick, operatorId) + " 抱" + (on ? "上" : "下") + "麦!";
}

// Take-off results index a two-entry table and put-on results a five-entry one. Result 2 therefore
// yields nothing when taking off but the third text when putting on. Negative results always yield
// nothing.
std::optional<std::string> holdAnswer(const std::string& nick, std::uint32_t userId, bool takeOff,
                                      std::int32_t result) {
  static constexpr std::array<const char*, 2> kOffResults{"成功!", "失败!(权限不够)"};
  static constexpr std::array<const char*, 5> kOnResults{"成功!", "失败!(权限不够)", "失败!(对方不在线)",
                                                         "失败!(公麦已满)", "失败!(上麦失败)"};
  const std::span<const char* const> results = takeOff ? std::span<const char* const>(kOffResults)
                                                       : std::span<const char* const>(kOnResults);
  if (result < 0 || static_cast<std::size_t>(result) >= results.size()) return std::nullopt;
  if (takeOff) return "抱用户【" + nameAndId(nick, userId) + "】下麦" + results[static_cast<std::size_t>(result)];
  return "抱用户【" + nameAndId(nick, userId) + "]】上麦" + results[static_cast<std::size_t>(result)];
}

// `b` comes first in the line and `a` after it.
std::string micTimeAdded(const std::string& a, const std::string& b) { return b + " 给 " + a + " 增加5分钟麦时"; }

std::string privateDroppedToUser(const std::string& operatorName) {
  return "你被 " + operatorName + " 抱下私麦!";
}

std::string privateDroppedToOperator(const std::string& userName) {
  return "用户 " + userName + " 被你抱下私麦!";
}

std::string privateDroppedToOthers(const std::string& userName, const std::string& operatorName) {
  return "用户 " + userName + " 被用户 " + operatorName + " 抱下私麦!";
}

// Only results 2, 3 and 4 have a text.
std::string privateDropRefused(std::int32_t result) {
  switch (result) {
    case 2: return "被操作用户已不在线,取消私麦操作失败";
    case 3: return "被操作用户上的不是私麦,取消私麦操作失败";
    case 4: return "不能操作与自己权限相等或者比自己权限高的用户";
    default: return {};
  }
}

std::string watchRequestQuestion(const std::string& nick, std::uint32_t userId) {
  return nameAndId(nick, userId) + "请求连接你的视频";
}

std::string watchAnswered(const std::string& ownerName, bool granted) {
  return "用户" + ownerName + (granted ? "同意你的单连视频请求" : "拒绝你的单连视频请求");
}

std::string paidMicQuestion(std::int32_t count, const std::string& giftName) {
  return "查看该用户私麦,需要向其赠送[" + std::to_string(count) + "]个[" + giftName + "]";
}

std::string paidViewEnded(const std::string& ownerName) {
  return "用户因虚拟币不够而无法继续观看" + ownerName + "的收费私麦";
}

std::string forbidRefused(const std::string& viewerName) {
  return "【系统】：您不能禁止用户 " + viewerName + " 观看您的私麦";
}

std::string watchForbidden(const std::string& ownerName) {
  return "用户 " + ownerName + " 禁止你观看他(她)的私麦";
}

std::string friendQuestion(const std::string& nick, std::uint32_t userId) {
  return nameAndId(nick, userId) + "请求添加您为好友";
}

// The count is written as given, without clamping.
std::string friendCountdown(int seconds) { return "剩余时间:" + std::to_string(seconds) + "秒"; }

std::string friendAnswered(const std::string& name, bool accepted) {
  return "用户" + name + (accepted ? "同意你的好友请求" : "拒绝你的好友请求");
}

std::string friendResult(const std::string& name, bool accepted) {
  return name + (accepted ? "已同意您连接其好友!" : "拒绝你的好友请求!");
}

std::string recordAsked(const std::string& name) { return "你请求录制用户 " + name + " 的视频，请等待应答！"; }

std::string recordStarted(const std::string& nick, std::uint32_t userId) {
  return "用户" + nameAndId(nick, userId) + "同意你的录像请求，视频已经开始录制！";
}

std::string recordRefused(const std::string& name) { return "用户 " + name + " 拒绝你的录制视频请求！"; }

}  // namespace session::mic_text
