/*
 * Decides whether a chat message, fun word or dice throw may leave now: each checker returns a
 * Refusal to show or nothing, and records the send time only when it lets one through. Text is
 * measured and cut in GBK, the form it travels in.
 */
#include "chat/send_rules.h"

#include "base/gbk.h"
#include "base/text.h"

namespace chat {
namespace {

bool isRegisteredOrGuest(const SenderFacts& s) {
  return s.level == kLevelRegistered || s.level == kLevelGuest;
}

std::string remainingText(const char* head, base::TickMs intervalMs, base::TickMs elapsedMs) {
  // Whole seconds are subtracted: an interval of 2000 and 1500 elapsed give 2 - 1 = 1.
  return std::string(head) + std::to_string(intervalMs / 1000 - elapsedMs / 1000) + "秒。";
}

}  // namespace

std::optional<Refusal> ChatSendRules::check(bool addresseePresent, bool whisper,
                                            const SenderFacts& sender, const RoomChatRules& room) {
  // Checks run in this order and the first failure is returned.
  if (!addresseePresent) return Refusal{"此人已不在房间！"};
  if (sender.chatBanned) return Refusal{"您已被禁言，不能发送聊天消息！"};
  // The permission bits bind registered users only when they have no room role, and guests
  // whatever their role.
  if (sender.level == kLevelRegistered && sender.roomRole == 0) {
    if (!whisper && !base::bitIsSet(room.permissionBits, 0)) {
      return Refusal{"本房间不允许注册用户公聊！您所发送的信息未发出！"};
    }
    if (whisper && !base::bitIsSet(room.permissionBits, 1)) {
      return Refusal{"本房间不允许注册用户私聊！您所发送的信息未发出！"};
    }
  }
  if (sender.level == kLevelGuest) {
    if (!whisper && !base::bitIsSet(room.permissionBits, 2)) {
      return Refusal{"本房间不允许游客公聊！您所发送的信息未发出！"};
    }
    if (whisper && !base::bitIsSet(room.permissionBits, 3)) {
      return Refusal{"本房间不允许游客私聊！您所发送的信息未发出！"};
    }
  }
  base::TickMs now = clock_.now();
  if (isRegisteredOrGuest(sender) && sender.roomRole == 0 && room.intervalSeconds > 0) {
    base::TickMs needMs = static_cast<base::TickMs>(room.intervalSeconds) * 1000;
    if (base::elapsedMs(now, last_) < needMs) {
      return Refusal{"注册用户的公聊间隔时间还没有到！您所发送的信息未发出！"};
    }
  }
  // Any message that passes resets the time, one from a sender not held to the interval too.
  last_ = now;
  return std::nullopt;
}

std::optional<Refusal> FunWordPacer::check() {
  base::TickMs now = clock_.now();
  // The first fun word always passes, since last_ starts empty.
  if (last_ && base::elapsedMs(now, *last_) < kIntervalMs) {
    return Refusal{remainingText("发送系统语言时间间隔为2秒，现在还有", kIntervalMs, base::elapsedMs(now, *last_)),
                   2, Screen::kPublic};
  }
  last_ = now;
  return std::nullopt;
}

std::optional<Refusal> DicePacer::check(const SenderFacts& sender) {
  // This refusal leaves last_ unchanged, so it starts no interval.
  if (isRegisteredOrGuest(sender) && sender.roomRole == 0) {
    return Refusal{"提示：您的等级不够，请升级VIP！", 1, Screen::kPrivate};
  }
  base::TickMs now = clock_.now();
  if (last_ && base::elapsedMs(now, *last_) < kIntervalMs) {
    return Refusal{remainingText("骰子时间间隔为5秒，现在还有", kIntervalMs, base::elapsedMs(now, *last_)), 2,
                   Screen::kPublic};
  }
  last_ = now;
  return std::nullopt;
}

CutText cutChatText(std::string_view utf8) {
  std::string gbk = base::utf8ToGbk(utf8);
  // Text that fits comes back as the original UTF-8, without a round trip through GBK.
  if (gbk.size() <= kMaxChatBytes) return {std::string(utf8), false};
  return {base::gbkToUtf8(base::gbkCut(gbk, kMaxChatBytes)), true};
}

std::optional<OutgoingChat> makeOutgoingChat(std::string_view html, std::int32_t recipientId,
                                             bool whisperChecked, const FontDesc& font, bool autoReply) {
  if (html.empty()) return std::nullopt;
  // Recipient 0 with whisper checked still gives a public message.
  return OutgoingChat{recipientId, whisperChecked && recipientId > 0, std::string(html), font, autoReply};
}

}  // namespace chat
