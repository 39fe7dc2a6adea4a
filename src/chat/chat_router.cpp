/*
 * Routes each room event to the public or the private screen model. Each operation asks the shared
 * ChatLines for the line's HTML, then passes it to the private show helper, which appends it to
 * the chosen ScreenModel and reports which screen took it. A line goes private when the own user,
 * as given by ChatLines::ownUserId, is a party to it (sender, receiver, winner, operator or
 * target), and public otherwise; castle lines and raw lines always go private. hideGiftMessages
 * and hideEnterLeave are read on every call, so changing them affects only later lines, and
 * siteName is passed to the castle lines as the castle.
 */
#include "chat/chat_router.h"

#include "chat/phrase_list.h"

namespace chat {

// Holds only a reference, so the ChatLines must outlive the router; the own user id is read from
// it anew on every routing decision.
ChatRouter::ChatRouter(const ChatLines& lines) : lines_(lines) {}

// Every line reaches a screen through here; the answer is nullopt when the screen model's append
// reports false, so callers learn that nothing was shown.
std::optional<Screen> ChatRouter::show(Screen s, const Line& line) {
  if (!screen(s).append(line)) return std::nullopt;
  return s;
}

std::optional<Screen> ChatRouter::chat(const ChatMessage& m) {
  // A chat the own user sent or received goes private even when it is a whisper; other people's
  // whispers are dropped only after this check.
  if (isOwn(m.fromId) || isOwn(m.toId)) return show(Screen::kPrivate, lines_.showChat(m));
  // Whispers between two other people are not shown at all.
  if (m.whisper) return std::nullopt;
  return show(Screen::kPublic, lines_.showChat(m));
}

std::optional<Screen> ChatRouter::flowerWord(std::int32_t fromId, std::string_view fromNick,
                                             std::int32_t toId, std::string_view toNick,
                                             std::int32_t wordNo, const CustomWord& flowers,
                                             TimeOfDay time) {
  // When showFlowerWord gives no line, nothing is appended; only the receiver decides the screen,
  // so a flower the own user sends to someone else shows publicly.
  auto line = lines_.showFlowerWord(fromId, fromNick, toId, toNick, wordNo, flowers, time);
  if (!line) return std::nullopt;
  return show(isOwn(toId) ? Screen::kPrivate : Screen::kPublic, *line);
}

std::optional<Screen> ChatRouter::funWord(std::int32_t fromId, std::string_view fromNick,
                                          std::int32_t toId, std::string_view toNick,
                                          std::int32_t wordNo, const CustomWord& funWords) {
  // Routed like flower words: by the receiver only, and with nothing shown when the fun-word text
  // is empty.
  auto line = lines_.showFunWord(fromId, fromNick, toId, toNick, wordNo, funWords);
  if (!line) return std::nullopt;
  return show(isOwn(toId) ? Screen::kPrivate : Screen::kPublic, *line);
}

std::optional<Screen> ChatRouter::systemLine(int kind, Screen s, std::string_view text) {
  return show(s, lines_.showSystem(kind, "【系统提示】：", text));
}

std::optional<Screen> ChatRouter::roomNotice(Screen s, std::string_view text) {
  // Room notices use system kind 4 with their own title.
  return show(s, lines_.showSystem(4, "☆房间公告☆：", text));
}

std::optional<Screen> ChatRouter::userLeft(std::int32_t id, std::string_view nick) {
  // Leave lines always go public, and this operation does not read hideEnterLeave.
  return show(Screen::kPublic, lines_.showLeave(id, nick));
}

std::optional<Screen> ChatRouter::userEntered(std::int32_t id, std::string_view entryHtml) {
  if (hideEnterLeave || entryHtml.empty()) return std::nullopt;
  // The entry text is made by EntryText from escaped parts, so it is not sanitized again
  // (that would drop its user link).
  LineParts p;
  // Built here as a kind-2 system line rather than through ChatLines, so the entry HTML passes
  // through unchanged; the welcome link carries the entering user's id, e.g. id 1234 gives
  // link[Welcome:1234].
  p.className = lineClass(LineKind::kSystem, 2);
  p.part[0] = "【系统提示】：";
  p.part[1] = std::string(entryHtml) + "&nbsp;<a href=\"link[Welcome:" + std::to_string(id) +
              "]\"><font color=\"#0000FF\">欢迎</font></a>";
  return show(Screen::kPublic, Line{LineKind::kSystem, formatLine(p), {}});
}

std::optional<Screen> ChatRouter::gift(Screen s, GiftLine how, const GiftEvent& e) {
  // With gift messages hidden, gifts to the own user still show and gifts between others are
  // dropped; the caller chooses the screen.
  if (hideGiftMessages && !isOwn(e.toId)) return std::nullopt;
  return show(s, how == GiftLine::kPicture ? lines_.showGiftPicture(e) : lines_.showGift(e));
}

std::optional<Screen> ChatRouter::giftElsewhere(Screen s, const GiftEvent& e, proto::RoomId room) {
  if (hideGiftMessages && !isOwn(e.toId)) return std::nullopt;
  return show(s, lines_.showGiftElsewhere(e, room));
}

std::optional<Screen> ChatRouter::giftProgress(Screen s, const GiftEvent& e, std::int32_t pictureRepeat,
                                               std::int32_t runningTotal) {
  // Progress lines are dropped whenever gift messages are hidden, even for gifts to the own user.
  if (hideGiftMessages) return std::nullopt;
  return show(s, lines_.showGiftProgress(e, pictureRepeat, runningTotal));
}

std::optional<Screen> ChatRouter::fireworks(Screen s, std::int32_t senderId, std::string_view senderNick,
                                            std::int32_t count, std::int32_t bonus,
                                            const gifts::GiftItem& gift, bool anonymous) {
  // Fireworks are likewise dropped once gift messages are hidden, whoever sent them.
  if (hideGiftMessages) return std::nullopt;
  return show(s, lines_.showFireworks(senderId, senderNick, count, bonus, gift, anonymous));
}

std::optional<Screen> ChatRouter::luckyWin(std::int32_t winnerId, std::string_view winnerNick,
                                           const gifts::GiftItem& gift, std::int32_t multiple,
                                           std::int32_t coins, bool anonymous) {
  // Lucky wins are not filtered by hideGiftMessages; only the winner decides the screen.
  return show(isOwn(winnerId) ? Screen::kPrivate : Screen::kPublic,
              lines_.showLuckyGift(winnerId, winnerNick, gift, multiple, coins, anonymous));
}

std::optional<Screen> ChatRouter::micChange(std::int32_t id, std::string_view nick,
                                            std::uint8_t oldState, std::uint8_t newState) {
  // The top bit is masked off before choosing: new state 0x83 becomes 3 and goes private, while
  // 0x81 becomes 1 and goes public. The line itself is built from the unmasked states.
  std::uint8_t s = newState & 0x7F;
  return show(s >= 2 && s <= 5 ? Screen::kPrivate : Screen::kPublic,
              lines_.showMicChange(id, nick, oldState, newState));
}

std::optional<Screen> ChatRouter::sealAdded(std::int32_t operatorId, std::string_view operatorNick,
                                            std::int32_t targetId, std::string_view targetNick,
                                            std::string_view sealPicture, TimeOfDay time) {
  // Either party being the own user sends the line private.
  bool own = isOwn(operatorId) || isOwn(targetId);
  return show(own ? Screen::kPrivate : Screen::kPublic,
              lines_.showSealAdded(operatorNick, targetNick, sealPicture, time));
}

std::optional<Screen> ChatRouter::sealRemoved(std::int32_t operatorId, std::string_view operatorNick,
                                              std::int32_t targetId, std::string_view targetNick,
                                              std::string_view sealPicture, TimeOfDay time) {
  // An operator id of 0 never counts as own; without this check it would match whenever
  // ownUserId() is 0, which is what it answers when no id source is set.
  bool own = (operatorId != 0 && isOwn(operatorId)) || isOwn(targetId);
  return show(own ? Screen::kPrivate : Screen::kPublic,
              lines_.showSealRemoved(operatorId, operatorNick, targetNick, sealPicture, time));
}

std::optional<Screen> ChatRouter::castleLordEnters(bool queen, std::int32_t id, std::string_view nick,
                                                   std::string_view pictureFile) {
  // Lord entries always go public, whoever enters.
  return show(Screen::kPublic, queen ? lines_.showQueenEnter(id, nick, pictureFile)
                                     : lines_.showKingEnter(id, nick, pictureFile));
}

std::optional<Screen> ChatRouter::castleTaken(std::int32_t id1, std::string_view nick1, std::int32_t id2,
                                              std::string_view nick2, std::int32_t troops, TimeOfDay time) {
  // Castle events always go private and name siteName as the castle, so siteName must be set
  // before these run.
  return show(Screen::kPrivate, lines_.showCastleTaken(id1, nick1, id2, nick2, troops, time, siteName));
}

std::optional<Screen> ChatRouter::castleDefence(std::int32_t id1, std::string_view nick1,
                                                std::int32_t id2, std::string_view nick2,
                                                std::int32_t added, std::int32_t total, TimeOfDay time) {
  return show(Screen::kPrivate,
              lines_.showCastleDefence(id1, nick1, id2, nick2, added, total, time, siteName));
}

std::optional<Screen> ChatRouter::castleVacant() {
  return show(Screen::kPrivate, lines_.showCastleVacant(siteName));
}

// The week-star line is built by the caller, e.g. with ChatLines::showWeekStar, and shown publicly
// as it is.
std::optional<Screen> ChatRouter::weekStar(const Line& line) { return show(Screen::kPublic, line); }

std::optional<Screen> ChatRouter::dice(std::int32_t id, std::string_view nick, int value1, int value2) {
  return show(Screen::kPublic, lines_.diceLine(id, nick, value1, value2));
}

std::optional<Screen> ChatRouter::rawPrivate(const Line& line) { return show(Screen::kPrivate, line); }

// Empties both models in one step; the hide flags and siteName are left as they are.
void ChatRouter::clearBoth() {
  public_.clearAll();
  private_.clearAll();
}

}  // namespace chat
