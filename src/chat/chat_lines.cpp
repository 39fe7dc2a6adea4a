/*
 * Turns chat events into ready screen lines. Each show method fills a LineParts and hands it to
 * line(), which supplies the class from the kind unless one is already set and then calls
 * formatLine. Nicks and plain texts are escaped. Message HTML goes through safeMessage, which
 * sanitizes and then decodes emotions using the exists_ file check, and most pictures appear only
 * when exists_ confirms the file. Comparing ids with ownUserId() shows the own user as "您", while
 * anonymous senders appear to outsiders as "神秘人". Welcome, announcement and dice texts skip the
 * span layout and become raw lines.
 */
#include "chat/chat_lines.h"

#include <cstdio>

#include "base/text.h"
#include "chat/emotion_table.h"
#include "chat/html_text.h"
#include "chat/phrase_list.h"
#include "config/type_cfg.h"
#include "gifts/gift_tip.h"
#include "proto/room_chat_records.h"

namespace chat {
namespace {

constexpr const char* kYou = "您";
constexpr const char* kMystery = "神秘人";

// Gives a user link value, for example "UserInfo:10001" for id 10001.
std::string userLink(std::int32_t id) { return std::string(kLinkKinds[0]) + std::to_string(id); }

std::string num(std::int64_t n) { return std::to_string(n); }

bool isPrivateMic(std::uint8_t state) {
  // The top bit is masked off before the range check, so state 0x82 counts as state 2, which is
  // private.
  std::uint8_t s = state & 0x7F;
  return s >= 2 && s <= 5;
}

std::string audience(const gifts::GiftItem& gift) {
  // Only manager fireworks address "管理员"; every other gift kind addresses "用户".
  return gift.giftKind == static_cast<std::int8_t>(gifts::GiftKind::kManagerFireworks) ? "管理员" : "用户";
}

}  // namespace

std::string formatTime(TimeOfDay t, bool padHour) {
  char buf[32];
  // padHour picks "(09:05:03)" over "(9:05:03)". The parentheses are part of the result.
  std::snprintf(buf, sizeof buf, padHour ? "(%02d:%02d:%02d)" : "(%d:%02d:%02d)", t.hour, t.minute,
                t.second);
  return buf;
}

// sanitizer_ is given the member programFolder_, not the moved-from parameter.
ChatLines::ChatLines(std::string programFolder, const EmotionTable& emotions, FileCheck exists)
    : programFolder_(std::move(programFolder)),
      emotions_(emotions),
      exists_(std::move(exists)),
      sanitizer_(programFolder_) {}

std::string ChatLines::personText(std::string_view nick, std::int32_t id) {
  // The escaped nick followed by the id in parentheses, for example "Tom(10001)".
  return escapeHtml(nick) + "(" + num(id) + ")";
}

std::string ChatLines::formatRoomLink(proto::RoomId room) {
  // For room 88, this is an anchor to "link[RoomID:88]" that shows 【88房间】.
  return "<a href=\"link[" + std::string(kLinkKinds[2]) + num(room) + "]\">【" + num(room) +
         "房间】</a>";
}

std::string ChatLines::safeMessage(std::string_view html) const {
  // Sanitizing runs first, so the pictures that decodeEmotions inserts are not passed through the
  // sanitizer.
  return emotions_.decodeEmotions(sanitizer_.sanitize(html), exists_);
}

std::string ChatLines::picture(std::string_view file) const {
  return "<img src=\"" + escapeHtml(file) + "\">";
}

std::string ChatLines::pictureIfExists(std::string_view file) const {
  // An empty name or a missing file gives an empty string, and formatLine then drops a part that
  // holds nothing else.
  return !file.empty() && exists_(std::string(file)) ? picture(file) : std::string();
}

std::string ChatLines::giftPicture(const gifts::GiftItem& gift) const {
  if (gift.pictureFile.empty()) return {};
  return pictureIfExists(giftPicturePath() + gift.pictureFile);
}

Line ChatLines::line(LineKind kind, LineParts parts) const {
  // A class that is already set, such as a SystemMsg with its digit, is kept.
  if (parts.className.empty()) parts.className = lineClass(kind);
  return Line{kind, formatLine(parts), {}};
}

Line ChatLines::showChat(const ChatMessage& m) const {
  // The size is the sender's word; a line is drawn in a size the font dialog offers.
  FontDesc font = m.font;
  font.size = proto::clampChatFontSize(font.size);
  return chatLine(m, font);
}

Line ChatLines::chatLine(const ChatMessage& m, const FontDesc& font) const {
  LineParts p;
  p.part[0] = pictureIfExists(m.senderIcon);
  p.part[1] = personText(m.fromNick, m.fromId);
  p.link2 = userLink(m.fromId);
  p.part[2] = " 对 " + pictureIfExists(m.receiverIcon);
  // Id 0 is everybody, so only the nick is shown, without an id.
  p.part[3] = m.toId == 0 ? escapeHtml(m.toNick) : personText(m.toNick, m.toId);
  // The link is set even for id 0; dispatchLink then selects everybody without opening the user
  // menu.
  p.link4 = userLink(m.toId);
  p.part[4] = m.whisper ? " 悄悄说: " : " 说: ";
  p.part[5] = formatFontHtml(font, safeMessage(m.html));
  p.part[6] = "(" + escapeHtml(m.timeText) + ")";
  return line(m.whisper ? LineKind::kWhisper : LineKind::kPublicChat, std::move(p));
}

std::optional<Line> ChatLines::showFunWord(std::int32_t fromId, std::string_view fromNick,
                                           std::int32_t toId, std::string_view toNick,
                                           std::int32_t wordNo, const CustomWord& funWords) const {
  // Fun words are numbered from 200, so word 205 is entry 5 of funWords. No upper bound is checked
  // here.
  if (wordNo < 200) return std::nullopt;
  // The placeholders are replaced after sanitizing, so the anchors inserted below do not pass
  // through the sanitizer.
  std::string text = sanitizer_.sanitize(funWords.wordText(static_cast<std::size_t>(wordNo - 200)));
  if (text.empty()) return std::nullopt;
  auto anchor = [](std::int32_t id, std::string_view nick) {
    return "<a href=\"link[" + userLink(id) + "]\">" + personText(nick, id) + "</a>";
  };
  // The match ignores case, so "[%USER%]" is replaced as well.
  text = replaceAllIgnoreCase(text, "[%user%]", anchor(fromId, fromNick));
  text = replaceAllIgnoreCase(text, "[%userto%]", anchor(toId, toNick));
  LineParts p;
  p.part[2] = std::move(text);
  return line(LineKind::kInterest, std::move(p));
}

std::optional<Line> ChatLines::showFlowerWord(std::int32_t fromId, std::string_view fromNick,
                                              std::int32_t toId, std::string_view toNick,
                                              std::int32_t wordNo, const CustomWord& flowerWords,
                                              TimeOfDay time) const {
  // Flower words are numbers 100..199, which map to entries 0..99. The text is sanitized later by
  // chatLine's safeMessage.
  if (wordNo < 100 || wordNo >= 200) return std::nullopt;
  std::string text = flowerWords.wordText(static_cast<std::size_t>(wordNo - 100));
  if (text.empty()) return std::nullopt;
  ChatMessage m;
  m.fromId = fromId;
  m.fromNick = std::string(fromNick);
  m.toId = toId;
  m.toNick = std::string(toNick);
  m.html = std::move(text);
  m.timeText = formatTime(time);
  // Removes the parentheses added by formatTime because chatLine adds its own: "(9:05:03)" becomes
  // "9:05:03".
  m.timeText = m.timeText.substr(1, m.timeText.size() - 2);
  // The program's own words in the screen's own font: a size of -1 names none.
  return chatLine(m, FontDesc{"", -1, 0, 0});
}

Line ChatLines::showLeave(std::int32_t id, std::string_view nick) const {
  LineParts p;
  p.part[0] = "★系统提示★：欢送用户 ";
  p.part[1] = personText(nick, id);
  p.part[2] = " 离开房间";
  return line(LineKind::kOutRoom, std::move(p));
}

Line ChatLines::showSystem(int kind, std::string_view title, std::string_view text) const {
  LineParts p;
  // The class carries the system digit, and line() keeps it.
  p.className = lineClass(LineKind::kSystem, kind);
  p.part[0] = escapeHtml(title);
  p.part[1] = safeMessage(text);
  return line(LineKind::kSystem, std::move(p));
}

Line ChatLines::showWeekStar(std::string_view format, const gifts::GiftItem& gift,
                             std::string_view starWord, std::string_view nick,
                             std::int32_t userId) const {
  std::string title;
  std::string file = giftPicturePath() + gift.pictureFile;
  // The title picture is shown only when the gift names a file and that file exists.
  if (!gift.pictureFile.empty() && exists_(file)) title = "<img src = \"" + escapeHtml(file) + "\">";
  title += escapeHtml(base::trimBlanks(gift.giftName)) + escapeHtml(starWord);
  LineParts p;
  // TypeCfg builds the whole line from the format, the title, the escaped nick and the id.
  p.part[0] = config::TypeCfg::formatStarLine(format, title, escapeHtml(nick), userId);
  return line(LineKind::kWeekStar, std::move(p));
}

Line ChatLines::showHornLine(const Horn& h) const {
  LineParts p;
  p.part[0] = pictureIfExists(h.iconFile) + escapeHtml(h.prefix);
  FontDesc font = h.font;
  // The size is clamped the same way as in showChat.
  font.size = proto::clampChatFontSize(font.size);
  p.part[2] = formatFontHtml(font, safeMessage(h.html));
  p.part[3] = escapeHtml(h.linkText);
  // The link value is used as given; formatLine trims it and decides whether part 4 becomes an
  // anchor.
  p.link4 = h.linkValue;
  p.lineBreak = true;
  Line out = line(LineKind::kHorn, std::move(p));
  // The background travels with the line so the screen can change its picture before showing it.
  out.background = h.backgroundFile;
  return out;
}

Line ChatLines::giftLine(const GiftEvent& e, std::string part5, std::string part7) const {
  // Both flags decide naming: the own user is "您" with no link on either side.
  const bool ownSent = e.fromId == ownUserId();
  const bool ownReceived = e.toId == ownUserId();
  LineParts p;
  p.part[0] = "★礼物★：";
  if (ownSent) {
    p.part[1] = kYou;
  } else if (e.anonymous && !ownReceived) {
    p.part[1] = kMystery;
  } else {
    p.part[1] = personText(e.fromNick, e.fromId);
    p.link2 = userLink(e.fromId);
  }
  std::string mark = e.anonymous && (ownSent || ownReceived) ? "匿名 " : "";
  p.part[2] = " " + mark + "给 ";
  if (ownReceived) {
    p.part[3] = kYou;
  } else {
    // Recipient id 0 is everybody and is shown by nick only, but it still gets a link.
    p.part[3] = e.toId == 0 ? escapeHtml(e.toNick) : personText(e.toNick, e.toId);
    p.link4 = userLink(e.toId);
  }
  p.part[4] = std::move(part5);
  // The time goes into part6, and part7 holds any extra, such as a room link.
  p.part[5] = formatTime(e.time);
  p.part[6] = std::move(part7);
  return line(LineKind::kGive, std::move(p));
}

Line ChatLines::showGift(const GiftEvent& e) const {
  // e.gift is dereferenced, so callers must supply a gift.
  return giftLine(e, " 送 " + num(e.count) + escapeHtml(e.gift->unitName) + " " + escapeHtml(e.gift->giftName), "");
}

Line ChatLines::showGiftPicture(const GiftEvent& e) const {
  // The gift's picture, if it exists, follows the gift name in part5.
  return giftLine(e,
                  " 送 " + num(e.count) + escapeHtml(e.gift->unitName) + " " +
                      escapeHtml(e.gift->giftName) + giftPicture(*e.gift),
                  "");
}

Line ChatLines::showGiftElsewhere(const GiftEvent& e, proto::RoomId room) const {
  // The room where the gift was given is added in part7 as an enter-room link.
  return giftLine(e, " 送 " + num(e.count) + escapeHtml(e.gift->unitName) + " " + escapeHtml(e.gift->giftName),
                  formatRoomLink(room));
}

Line ChatLines::showGiftProgress(const GiftEvent& e, std::int32_t pictureRepeat,
                                 std::int32_t runningTotal) const {
  // Unlike giftLine, the own user keeps their name here. Being sender or receiver only decides
  // anonymity and the mark.
  const bool involved = e.fromId == ownUserId() || e.toId == ownUserId();
  LineParts p;
  p.part[0] = "★礼物★：";
  if (e.anonymous && !involved) {
    p.part[1] = kMystery;
  } else {
    p.part[1] = personText(e.fromNick, e.fromId);
    p.link2 = userLink(e.fromId);
  }
  p.part[2] = " " + std::string(e.anonymous && involved ? "匿名 " : "") + "给 ";
  p.part[3] = personText(e.toNick, e.toId);
  p.link4 = userLink(e.toId);
  std::string pictures;
  std::string one = giftPicture(*e.gift);
  // The picture is repeated min(pictureRepeat, kMaxPictureRepeat) times. Zero or a negative count,
  // or a missing picture, adds nothing.
  for (std::int32_t i = 0; i < std::min(pictureRepeat, kMaxPictureRepeat); ++i) pictures += one;
  std::string unit = escapeHtml(e.gift->unitName);
  p.part[4] = " 送 " + num(e.count) + unit + " " + escapeHtml(e.gift->giftName) + pictures;
  // The running total uses the same unit, in the form "(共" + total + unit + ")".
  p.part[5] = "(共" + num(runningTotal) + unit + ")";
  return line(LineKind::kGive, std::move(p));
}

Line ChatLines::showGiftBroadcast(std::string_view pictureFile, const GiftEvent& e,
                                  proto::RoomId room) const {
  LineParts p;
  // The broadcast picture is used without an existence check.
  p.part[0] = picture(pictureFile) + "★礼物★：";
  // Here an anonymous sender is hidden from everyone, whoever the own user is.
  p.part[1] = e.anonymous ? kMystery : personText(base::trimBlanks(e.fromNick), e.fromId);
  p.part[2] = " 在" + num(room) + "房间给 ";
  p.part[3] = personText(base::trimBlanks(e.toNick), e.toId);
  p.part[4] = " 赠送了 " + num(e.count) + escapeHtml(e.gift->unitName) + " " +
              escapeHtml(e.gift->giftName) + "，感谢他的支持！";
  p.part[5] = formatTime(e.time);
  p.part[6] = formatRoomLink(room);
  return line(LineKind::kAllGift, std::move(p));
}

Line ChatLines::showGiftNotice(std::string_view pictureFile, std::string_view text) const {
  LineParts p;
  p.part[0] = pictureIfExists(pictureFile);
  // Part2 stays empty and is dropped, so the text follows the picture.
  p.part[2] = safeMessage(text);
  return line(LineKind::kAllGift, std::move(p));
}

Line ChatLines::showLuckyGift(std::int32_t winnerId, std::string_view winnerNick,
                              const gifts::GiftItem& gift, std::int32_t multiple,
                              std::int32_t coins, bool anonymous) const {
  // A winning own user is "您". The mark "匿名" appears only when the winner is the own user and
  // anonymous.
  const bool own = winnerId == ownUserId();
  LineParts p;
  p.part[0] = "★幸运礼物★：";
  p.part[2] = "恭喜 ";
  if (own) {
    p.part[3] = kYou;
  } else if (anonymous) {
    p.part[3] = kMystery;
  } else {
    p.part[3] = personText(winnerNick, winnerId);
    p.link4 = userLink(winnerId);
  }
  std::string mark = own && anonymous ? "匿名" : "";
  p.part[4] = " " + mark + "送出 " + escapeHtml(gift.giftName) + " 获得" + num(multiple) + "倍奖金共" +
              num(coins) + "金币。";
  // The closing phrase depends on whether the own user won.
  p.part[5] = std::string("多送多得，礼金翻倍来,") + (own ? "继续努力！" : "快来试试吧！");
  return line(LineKind::kGiveLuck, std::move(p));
}

Line ChatLines::showLuckyGiftBroadcast(std::string_view pictureFile, std::int32_t winnerId,
                                       std::string_view winnerNick, std::string_view giftName,
                                       std::int32_t multiple, std::int32_t coins, bool anonymous,
                                       proto::RoomId room, TimeOfDay time) const {
  LineParts p;
  p.part[0] = picture(pictureFile) + "★幸运礼物★：<br>";
  p.part[1] = "恭喜 ";
  // The trailing blank is added only after a real name.
  p.part[2] = anonymous ? std::string(kMystery) : personText(winnerNick, winnerId) + " ";
  p.part[3] = "送出的 " + escapeHtml(giftName) + ", 赢取了" + num(multiple) + "倍奖金共" + num(coins) + "金币。";
  p.part[4] = "大家快来试试自己的运气吧！";
  p.part[5] = formatTime(time);
  p.part[6] = formatRoomLink(room);
  return line(LineKind::kGiveLuckBroadcast, std::move(p));
}

Line ChatLines::showFireworks(std::int32_t senderId, std::string_view senderNick, std::int32_t count,
                              std::int32_t bonus, const gifts::GiftItem& gift, bool anonymous) const {
  const bool own = senderId == ownUserId();
  LineParts p;
  p.part[0] = "★烟花★：";
  if (own) {
    p.part[1] = kYou;
  } else if (anonymous) {
    p.part[1] = kMystery;
  } else {
    p.part[1] = personText(senderNick, senderId);
    p.link2 = userLink(senderId);
  }
  std::string mark = own && anonymous ? "匿名" : "";
  p.part[2] = mark + "为本房间所有" + audience(gift) + "绽放了" + num(count) + escapeHtml(gift.unitName) +
              escapeHtml(gift.giftName) + "。";
  // The bonus sentence appears only for a positive bonus.
  if (bonus > 0) p.part[3] = "您分红" + num(bonus) + gifts::currencyWord(gift) + "。";
  return line(LineKind::kFireworks, std::move(p));
}

Line ChatLines::showFireworksBroadcast(std::string_view pictureFile, std::int32_t senderId,
                                       std::string_view senderNick, proto::RoomId room,
                                       std::string_view roomName, std::int32_t count,
                                       const gifts::GiftItem& gift, bool anonymous,
                                       TimeOfDay time) const {
  LineParts p;
  p.part[0] = picture(pictureFile) + "★烟花★：";
  // Parts 2 and 3 stay empty, so the sender's span is "part4" right after "part1".
  p.part[3] = anonymous ? std::string(kMystery) : personText(senderNick, senderId);
  p.part[4] = "为" + escapeHtml(roomName) + "(" + num(room) + ")房间所有" + audience(gift) + "绽放了" +
              num(count) + escapeHtml(gift.unitName) + escapeHtml(gift.giftName) +
              ",此房间星光四射，激情无限！";
  p.part[5] = formatTime(time);
  p.part[6] = formatRoomLink(room);
  return line(LineKind::kFireworks, std::move(p));
}

Line ChatLines::castleEnter(LineKind kind, const char* title, std::int32_t id, std::string_view nick,
                            std::string_view pictureFile) const {
  LineParts p;
  p.part[0] = "【系统】：";
  // The title picture is used without an existence check, and the title is a fixed literal.
  p.part[1] = "<img src = \"" + escapeHtml(pictureFile) + "\">";
  p.part[2] = title;
  p.part[3] = personText(nick, id);
  p.part[4] = "进入房间";
  return line(kind, std::move(p));
}

Line ChatLines::showKingEnter(std::int32_t id, std::string_view nick, std::string_view pictureFile) const {
  return castleEnter(LineKind::kKingInRoom, "城主", id, nick, pictureFile);
}

Line ChatLines::showQueenEnter(std::int32_t id, std::string_view nick, std::string_view pictureFile) const {
  return castleEnter(LineKind::kQueenInRoom, "城后", id, nick, pictureFile);
}

Line ChatLines::showCastleTaken(std::int32_t id1, std::string_view nick1, std::int32_t id2,
                                std::string_view nick2, std::int32_t troops, TimeOfDay time,
                                std::string_view castle) const {
  LineParts p;
  p.part[0] = "★攻城★：";
  p.part[1] = personText(nick1, id1);
  // The same troop number is shown as both the attacking cavalry and the current strength.
  p.part[2] = "用" + num(troops) + "个骑兵攻下了主城送给了";
  p.part[3] = " " + personText(nick2, id2) + " ";
  p.part[4] = ",他们成为了" + escapeHtml(castle) + "城的城主城后.目前拥有" + num(troops) + "兵力.";
  p.part[5] = formatTime(time);
  return line(LineKind::kCastleTaken, std::move(p));
}

Line ChatLines::showCastleDefence(std::int32_t id1, std::string_view nick1, std::int32_t id2,
                                  std::string_view nick2, std::int32_t added, std::int32_t total,
                                  TimeOfDay time, std::string_view castle) const {
  LineParts p;
  p.part[0] = "★攻城★：";
  p.part[1] = personText(nick1, id1);
  p.part[2] = " 和 ";
  p.part[3] = personText(nick2, id2);
  p.part[4] = " 向" + escapeHtml(castle) + "城堡增派了" + num(added) + "个骑兵,";
  p.part[5] = "他们的守城总兵力达到" + num(total) + "个骑兵.";
  p.part[6] = formatTime(time);
  return line(LineKind::kCastleDefence, std::move(p));
}

Line ChatLines::showCastleVacant(std::string_view castle) const {
  LineParts p;
  p.part[0] = "★攻城★：上任城主的任期已到,现在" + escapeHtml(castle) + "城堡是一座空城,欢迎各位勇士占城为王.";
  return line(LineKind::kCastleVacant, std::move(p));
}

Line ChatLines::showSealAdded(std::string_view operatorNick, std::string_view targetNick,
                              std::string_view sealPicture, TimeOfDay time) const {
  LineParts p;
  p.part[0] = "★印章★ ";
  p.part[1] = escapeHtml(operatorNick);
  p.part[2] = "手起章落,";
  p.part[3] = escapeHtml(targetNick);
  p.part[4] = "身上出现了一个大大的印章";
  p.part[5] = pictureIfExists(sealPicture);
  // The hour is padded here, for example "(09:05:03)".
  p.part[6] = formatTime(time, true);
  return line(LineKind::kSealAdd, std::move(p));
}

Line ChatLines::showSealRemoved(std::int32_t operatorId, std::string_view operatorNick,
                                std::string_view targetNick, std::string_view sealPicture,
                                TimeOfDay time) const {
  LineParts p;
  p.part[0] = "★印章★";
  // Operator id 0 means the seal expired and the system removed it. Part2 then holds the whole
  // lead-in, and no operator is named.
  if (operatorId != 0) {
    p.part[1] = escapeHtml(operatorNick);
    p.part[2] = "为";
    p.part[4] = "清除了身上的印章";
  } else {
    p.part[2] = "印章系统有效期到,系统清除了";
    p.part[4] = "身上的印章";
  }
  p.part[3] = escapeHtml(targetNick);
  p.part[5] = pictureIfExists(sealPicture);
  p.part[6] = formatTime(time, true);
  return line(LineKind::kSealDel, std::move(p));
}

Line ChatLines::showMicChange(std::int32_t id, std::string_view nick, std::uint8_t oldState,
                              std::uint8_t newState) const {
  LineParts p;
  p.part[0] = "【提示】：";
  // Own changes and non-private states give "from old to new". Another user moving to a private
  // microphone gets an invitation whose PriMic link in part4 makes dispatchLink request the video.
  if (id == ownUserId() || !isPrivateMic(newState)) {
    if (id == ownUserId()) {
      p.part[1] = kYou;
    } else {
      p.part[1] = personText(nick, id);
      p.link2 = userLink(id);
    }
    p.part[2] = " 由 " + base::micStateName(oldState) + " 转为上 " + base::micStateName(newState);
  } else {
    p.part[1] = personText(nick, id) + " ";
    p.link2 = userLink(id);
    p.part[2] = "开始在" + base::micStateName(newState) + "上主持节目啦！";
    p.part[3] = "点击打开私麦";
    p.link4 = std::string(kLinkKinds[4]) + num(id);
  }
  return line(LineKind::kMicChange, std::move(p));
}

Line ChatLines::welcomeLine(std::string_view style, std::string_view text) const {
  // The style is trimmed, filtered and escaped into the attribute. Only the message text passes
  // through safeMessage.
  return raw("<FONT STYLE=\"" + escapeHtml(filterStyle(base::trimBlanks(style))) + "\">☆欢迎词☆:" +
             safeMessage(text) + "</FONT><BR>");
}

Line ChatLines::roomDescriptionLine(std::string_view style, std::string_view text) const {
  return raw("<FONT STYLE=\"" + escapeHtml(filterStyle(base::trimBlanks(style))) + "\">☆房间说明☆:" +
             safeMessage(text) + "</FONT><BR>");
}

Line ChatLines::ownerWelcomeLine(std::string_view style, std::string_view text) const {
  std::string head = "<FONT STYLE=\"" + escapeHtml(filterStyle(base::trimBlanks(style))) + "\">";
  // A blank welcome text is replaced by a fixed notice.
  if (base::trimBlanks(text).empty()) return raw(head + "房主未设置欢迎词!</FONT><BR>");
  return raw(head + "房主欢迎您:" + safeMessage(text) + "</FONT><BR>");
}

Line ChatLines::systemAnnouncementLine(std::string_view text) const {
  // Tags are stripped and the rest escaped, so the announcement shows as plain text.
  return raw("<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：" + escapeHtml(base::stripTags(text)) +
             "</FONT></BR>");
}

Line ChatLines::diceLine(std::int32_t id, std::string_view nick, int value1, int value2) const {
  std::string html = "★系统提示★：" + personText(nick, id) + " 掷出骰子";
  for (int v : {value1, value2}) {
    // Values outside 1..6 are skipped, so (3, 0) shows one die picture.
    if (v >= 1 && v <= 6) html += picture(programFolder_ + "Picture/Dice/" + num(v) + ".gif");
  }
  return raw(html + "<BR>");
}

}  // namespace chat
