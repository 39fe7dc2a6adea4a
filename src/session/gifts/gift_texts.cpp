/*
 * Maps numeric server results to the fixed lines shown for gifts, seals and exchanges, and builds
 * the few lines that take values: the partial-send answer, the exchange confirmation, the
 * fireworks question and the game-win HTML. cutChars trims UTF-8 text by character count and is
 * also used to cap names and font names.
 */
#include "session/gifts/gift_texts.h"

#include <cstdio>

#include "base/text.h"
#include "base/utf8.h"
#include "chat/html_text.h"

namespace session::gift_text {

std::string sendGiftAnswer(std::int32_t result, std::int32_t sentCount) {
  switch (result) {
    case 1: return "房间禁止送礼";
    case 2: return "不能给自己送礼";
    case 3: return "收礼用户不存在";
    case 4: return "送礼速度太快了";
    case 5: return "你帐户的余额为0";
    case 6: return "你帐户的余额不足送指定数量的礼品，实际送出的礼品数为 " + std::to_string(sentCount);
    case 19: return "你帐户的余额不足送1份礼品";
    case 20: return "不能给游客送礼";
    case 21: return "号码被查封,你不能送礼";
    case 22: return "对方号码被查封,不允许收礼";
    // Any result not listed, including 0, gives an empty string rather than a line.
    default: return {};
  }
}

const char* clearSealRefusal(std::int32_t result) {
  switch (result) {
    case 1: return "清除印章失败,对方不存在或已退出房间!";
    case 11: return "清除印章失败,需要清除的印章不存在!";
    case 12:
    // Results 12 and -1 share the generic failure line.
    case -1: return "清除印章失败!";
    case 13: return "清除印章失败,您的金币不够!";
    default: return nullptr;
  }
}

const char* addSealRefusal(std::int32_t result) {
  switch (result) {
    case 1: return "不能给自己盖印章!";
    case 2: return "对方用户不存在或已退出房间!";
    case 3: return "不能给游客加盖印章";
    case 11: return "盖章失败,选定印章不存在!";
    case 12: return "盖章失败,您的金币不够支付指定印章!";
    case 13: return "盖章失败,对方身上已有印章!您可以先为他清除身上的印章.";
    case -3:
    case -2:
    case -1: return "盖章失败!";
    default: return nullptr;
  }
}

const char* exchangeRefusal(std::int32_t result) {
  switch (result) {
    case 1: return "兑换密码错误！";
    case 2: return "礼品价值小于0！";
    case 3: return "兑换礼品价值 小于 最低兑换数量！";
    case 4: return "兑换礼品价值 大于 当前礼品价值！";
    case -1: return "没有兑换权限！";
    default: return nullptr;
  }
}

std::string exchanged(std::int32_t points, std::int32_t coins) {
  char text[96];
  // The fixed text is 40 bytes in UTF-8 and each %d is at most 11, so the longest result is 62
  // bytes plus the terminator, which fits the 96-byte buffer.
  std::snprintf(text, sizeof text, "你成功将 %d 礼品兑换成 %d 虚拟币", points, coins);
  return text;
}

std::string fireworksQuestion(std::int8_t giftKind, std::string_view unitName,
                              std::string_view giftName) {
  return std::string("是否为本房间所有") + (giftKind == 4 ? "管理员" : "用户") + "绽放一" +
         std::string(base::trimBlanks(unitName)) + std::string(base::trimBlanks(giftName)) + "？";
}

std::string gameWinHtml(std::uint32_t userId, std::string_view nick, std::string_view game,
                        std::int32_t coins, std::string_view time) {
  // Only the texts are escaped; the id and the coin count are numbers, and the font tag is fixed
  // markup.
  return std::to_string(userId) + "(" + chat::escapeHtml(nick) + ") 在游戏 " + chat::escapeHtml(game) +
         " 中幸运赢得<font color=\"#FF0000\">" + std::to_string(coins) + "金币</font>，恭喜恭喜！(" +
         chat::escapeHtml(time) + ")";
}

std::string cutChars(std::string_view text, std::size_t maxChars) {
  std::size_t at = 0;
  // maxChars counts code points, so cutting "你好abc" to 3 keeps 3+3+1 = 7 bytes, giving "你好a".
  for (std::size_t n = 0; n < maxChars && at < text.size(); ++n) {
    std::uint32_t cp = 0;
    const std::size_t length = base::decodeUtf8(text.substr(at), cp);
    // A zero length from decodeUtf8 ends the text at the last whole character.
    if (length == 0) break;
    at += length;
  }
  return std::string(text.substr(0, at));
}

}  // namespace session::gift_text
