/*
 * Turns received room chat records into lines on the public and private screens, and turns the
 * user's own sends into records for the attached room session. Each receive handler drops records
 * whose sender or addressee is not listed, resolves nicks and hands the line to the router, which
 * reports the screen it used; a private-screen line may set off the auto reply, which goes back
 * through the send path. A send is checked for being empty and for an attached room, then passes
 * the send rules (fed with the sender's level, role and ban), the length cut, the local display
 * and finally the room session. Until attach() sets the room, the own id reads 0, no user counts
 * as listed and no send reaches a room.
 */
#include "session/room/chat_controller.h"

#include <cstdio>

#include "base/ole_date.h"
#include "base/text.h"
#include "chat/entry_text.h"
#include "chat/phrase_list.h"
#include "config/type_cfg.h"
#include "gifts/gift_catalogue.h"
#include "session/hall/hall_shared.h"
#include "session/room/room_session.h"

namespace session {

using namespace ::chat;

namespace {

// "H:mm:ss", as the chat record carries it.
std::string timeText(TimeOfDay t) {
  char text[16];
  // Each field is taken modulo 100, so even out-of-range values fit the 16-byte buffer;
  // TimeOfDay{9, 5, 7} gives "9:05:07".
  std::snprintf(text, sizeof text, "%d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

// An OLE date that base::civilFromOle cannot convert yields a default TimeOfDay instead of failing
// the line.
TimeOfDay timeOfOle(double ole) {
  const std::optional<base::CivilTime> civil = base::civilFromOle(ole);
  if (!civil) return {};
  return TimeOfDay{civil->hour, civil->minute, civil->second};
}

// The signed wire colour keeps its bits when converted to uint32_t, so -1 becomes 0xFFFFFFFF.
FontDesc fontOf(const std::string& name, std::int32_t size, std::int32_t colour, std::uint8_t styles) {
  return FontDesc{name, size, static_cast<std::uint32_t>(colour), styles};
}

// Any screen other than Public maps to the private screen.
Screen screenOf(session::ChatScreen s) {
  return s == session::ChatScreen::Public ? Screen::kPublic : Screen::kPrivate;
}

// The refusal texts of the fun-word answer (20023).
const char* funWordAckText(std::int32_t result) {
  // Only results 1 and 2 have a text; every other result gives null, so onRoomSendFunWordAck shows
  // no line for it.
  switch (result) {
    case 1: return "不能对自己发送趣语";
    case 2: return "接受趣语用户已经退出房间，发送失败";
    default: return nullptr;
  }
}

}  // namespace

// Members start in declaration order: lines_ reads setup_ after setup_ has been moved in, and
// router_ keeps lines_. setup_.emotions is dereferenced here, so it must be non-null; Room fills
// it with an empty table when missing. The own-id reader is a lambda that reads room_ on each
// call, so it returns 0 before attach() and follows the room afterwards.
ChatController::ChatController(const base::Clock& clock, ChatControllerSetup setup)
    : clock_(clock),
      setup_(std::move(setup)),
      lines_(setup_.programFolder, *setup_.emotions, setup_.exists),
      router_(lines_),
      sendRules_(clock),
      funWordPacer_(clock),
      dicePacer_(clock) {
  router_.siteName = setup_.siteName;
  lines_.readOwnUserIdFrom([this] {
    return room_ && room_->users() ? static_cast<std::int32_t>(room_->users()->ownId()) : 0;
  });
}

// sendRules_ is told that the room was entered, so the rules' timing counts from this call; Room
// makes it right after the driver has entered.
void ChatController::attach(session::RoomSession& room) {
  room_ = &room;
  sendRules_.enteredRoom();
}


std::int32_t ChatController::ownUserId() const { return lines_.ownUserId(); }

// The mask is cached with a copy of the word list it was built from and rebuilt only when the
// room's list differs. With no room, words refers to maskedWords_ itself, so the cached mask comes
// back unchanged.
const WordMask& ChatController::wordMask() {
  const std::string& words = room_ ? room_->wordFilter() : maskedWords_;
  if (words != maskedWords_) {
    maskedWords_ = words;
    wordMask_ = WordMask(maskedWords_);
  }
  return wordMask_;
}

std::string ChatController::nickOf(std::int32_t id) const {
  if (id == 0) return "大家";
  if (!room_ || !room_->users()) return {};
  const session::RoomUsers& users = *room_->users();
  // The own user is answered from self() before the store is searched.
  if (static_cast<std::uint32_t>(id) == users.ownId()) return users.self().nick;
  const proto::RoomUser* u = users.store().listedUser(static_cast<std::uint32_t>(id));
  return u ? u->nick : std::string();
}

// The own id counts as listed even if the store lacks its record; before attach() nobody is
// listed, so every received record is dropped.
bool ChatController::listed(std::uint32_t id) const {
  if (!room_ || !room_->users()) return false;
  const session::RoomUsers& users = *room_->users();
  return id == users.ownId() || users.store().listedUser(id) != nullptr;
}

// Level and role keep their defaults when there are no users; the ban is the OR of the room's flag
// and the own record's flag.
SenderFacts ChatController::senderFacts() const {
  SenderFacts facts;
  if (room_ && room_->users()) {
    facts.level = room_->users()->self().level;
    facts.roomRole = room_->users()->self().roomRole;
  }
  facts.chatBanned = room_ && room_->chatBanned();
  // The ban also stands on the own record of the user list, which the admin frame keeps.
  if (room_ && room_->users()) {
    const session::RoomUsers& users = *room_->users();
    const proto::RoomUser* own = users.store().listedUser(users.ownId());
    facts.chatBanned = facts.chatBanned || (own && own->chatBanned);
  }
  return facts;
}

// A refusal is shown as a system line of its own kind on its own screen; nothing is sent.
void ChatController::refuse(const Refusal& r) { router_.systemLine(r.kind, r.screen, r.text); }

void ChatController::showSystemLine(const session::SystemLine& line) {
  // Room notices take the router's notice path and leave the line's kind unused.
  if (line.title == session::LineTitle::RoomNotice) {
    router_.roomNotice(screenOf(line.screen), line.text);
    return;
  }
  router_.systemLine(line.kind, screenOf(line.screen), line.text);
}

void ChatController::showHtmlLine(const std::string& html) {
  // The welcome texts and descriptions are written by room owners: the same one safe path as
  // every chat message.
  router_.rawPrivate(Line{LineKind::kRaw, lines_.safeMessage(html), {}});
}

// The entry line needs the room's role config, but star lines and castle lines do not. The picture
// paths are built by appending to programFolder, which must end with '/'.
void ChatController::userEntered(const proto::RoomUser& user) {
  if (!room_) return;
  const auto id = static_cast<std::int32_t>(user.userId);
  if (const config::TypeCfg* roles = room_->roles()) {
    // The router adds the "欢迎" link: the entry text goes to it bare.
    router_.userEntered(id, buildEntryText(user, true, *roles, setup_.programFolder, setup_.exists));
  }
  starLines(user);
  if (const session::RoomUsers* users = room_->users()) {
    const session::UserStore& store = users->store();
    // A zero id means the seat is empty, so it is tested first to keep a user with id 0 from
    // matching it.
    if (store.kingId() != 0 && user.userId == store.kingId()) {
      router_.castleLordEnters(false, id, user.nick, setup_.programFolder + "Picture/User/King.gif");
    }
    if (store.queenId() != 0 && user.userId == store.queenId()) {
      router_.castleLordEnters(true, id, user.nick, setup_.programFolder + "Picture/User/Queen.gif");
    }
  }
}

// Ids of 0 or below are refused. The entry text is built with false, which leaves out the role
// picture, and then has its tags stripped; a result that is empty after stripping counts as no
// notice.
std::optional<std::string> ChatController::welcomeNotice(std::int32_t userId) const {
  if (!room_ || !room_->roles() || !room_->users() || userId <= 0) return std::nullopt;
  const proto::RoomUser* user = room_->users()->store().listedUser(static_cast<std::uint32_t>(userId));
  if (!user) return std::nullopt;
  std::string text =
      base::stripTags(buildEntryText(*user, false, *room_->roles(), setup_.programFolder, setup_.exists));
  if (text.empty()) return std::nullopt;
  return text;
}

// Needs room_ to be set; only userEntered calls it, after that check. Every matching pair in a
// list gives its own line, and week stars come before month stars. Without role config, both lists
// use kDefaultStarLine as their format.
void ChatController::starLines(const proto::RoomUser& user) {
  const session::HallShared* hall = room_->hall();
  if (!hall || !setup_.gifts) return;
  const config::TypeCfg* roles = room_->roles();
  const auto id = static_cast<std::int32_t>(user.userId);
  auto show = [&](const std::vector<proto::StarPair>& stars, const std::string& format, const char* word) {
    for (const proto::StarPair& star : stars) {
      if (star.userId != id) continue;
      // A star whose gift this program does not know has no title to show.
      const gifts::GiftItem* gift = setup_.gifts->findGift(star.giftId);
      if (!gift) continue;
      router_.weekStar(lines_.showWeekStar(format, *gift, word, user.nick, id));
    }
  };
  show(hall->weekStars, roles ? roles->inRoomWeekStar : std::string(config::kDefaultStarLine), "周星");
  show(hall->monthStars, roles ? roles->inRoomMonthStar : std::string(config::kDefaultStarLine), "月星");
}

void ChatController::castleNotice(const session::CastleNotice& notice) {
  const proto::HallKingQueen& castle = notice.castle;
  // Without a timeOfDay hook, the lines carry a default time.
  const TimeOfDay now = setup_.timeOfDay ? setup_.timeOfDay() : TimeOfDay{};
  switch (notice.kind) {
    case 1:
      router_.castleVacant();
      break;
    case 2:
      // notice.value is used only by kind 3; kinds outside 1 to 3 fall to default and show
      // nothing.
      router_.castleTaken(castle.kingId, castle.kingNick, castle.queenId, castle.queenNick,
                          castle.troops, now);
      break;
    case 3:
      router_.castleDefence(castle.kingId, castle.kingNick, castle.queenId, castle.queenNick,
                            notice.value, castle.troops, now);
      break;
    default:
      break;
  }
}

void ChatController::userLeft(const proto::RoomUser& user, bool announce) {
  if (announce) router_.userLeft(static_cast<std::int32_t>(user.userId), user.nick);
}

// autoReply_ decides from both ids, the own id and the incoming record's auto-reply flag. Any
// reply goes through sendChatText with autoReply set, so it meets the same rules and cut as typed
// text, and its record is marked as an auto reply.
void ChatController::maybeAutoReply(std::int32_t fromId, std::int32_t toId, bool incomingIsAutoReply) {
  const std::optional<std::int32_t> to = autoReply_.replyTo(fromId, toId, ownUserId(), incomingIsAutoReply);
  if (to) sendChatText(autoReply_.text(), *to, false, replyFont, true);
}

void ChatController::onRoomChat(const proto::RoomChat& m) {
  const std::int32_t own = ownUserId();
  const auto from = static_cast<std::int32_t>(m.sender);
  const auto to = static_cast<std::int32_t>(m.addressee);
  // The server's copy of an own message is dropped because sendChatText already showed it.
  // Addressee 0 means everybody and needs no listing check.
  if (from == own || !listed(m.sender) || (to != 0 && !listed(m.addressee))) return;
  ChatMessage line{from, nickOf(from), to, nickOf(to), m.whisper,
                   fontOf(m.fontName, m.fontSize, m.fontColor, m.fontStyle), m.text, m.time, {}, {}};
  // The auto reply is considered only when the router put the line on the private screen.
  if (router_.chat(line) == Screen::kPrivate) maybeAutoReply(from, to, m.autoReply);
}

void ChatController::onRoomWhisper(const proto::RoomWhisper& m) {
  // Unlike chat, both ids must be listed, and the own id is not filtered out, since the whisper
  // may be addressed to us.
  if (!listed(m.sender) || !listed(m.addressee)) return;
  const auto from = static_cast<std::int32_t>(m.sender);
  const auto to = static_cast<std::int32_t>(m.addressee);
  ChatMessage line{from, nickOf(from), to, nickOf(to), m.whisper,
                   fontOf(m.fontName, m.fontSize, m.fontColor, m.fontStyle), m.text, m.time, {}, {}};
  if (to == ownUserId() || from == ownUserId()) {
    if (router_.chat(line) == Screen::kPrivate) maybeAutoReply(from, to, m.autoReply);
    return;
  }
  // The server sent us a whisper between two others: it shows on the public screen.
  router_.publicScreen().append(lines_.showChat(line));
}

// Codes below kFunWordBase are flowers, which carry their send time converted from the OLE date;
// fun words carry no time. Both word tables are dereferenced, and Room supplies empty ones when
// none are given.
void ChatController::onRoomFunWord(const proto::RoomFunWord& m) {
  if (!listed(m.sender) || (m.addressee != 0 && !listed(m.addressee))) return;
  const auto from = static_cast<std::int32_t>(m.sender);
  const auto to = static_cast<std::int32_t>(m.addressee);
  if (m.code < kFunWordBase) {
    router_.flowerWord(from, nickOf(from), to, nickOf(to), m.code, *setup_.flowerWords, timeOfOle(m.sentAt));
  } else {
    router_.funWord(from, nickOf(from), to, nickOf(to), m.code, *setup_.funWords);
  }
}

void ChatController::onRoomSendFunWordAck(const proto::RoomSendFunWordAck& m) {
  if (const char* text = funWordAckText(m.result)) router_.systemLine(2, Screen::kPrivate, text);
}

void ChatController::onRoomDice(const proto::RoomDice& m) {
  // A throw from a user who is not listed is dropped.
  if (!listed(m.thrower)) return;
  const auto id = static_cast<std::int32_t>(m.thrower);
  router_.dice(id, nickOf(id), m.dice1, m.dice2);
}

// The editor HTML is cleaned with the emotion table and the room's current word mask, then sent to
// the recipient currently chosen in the recipient list.
ChatController::SendResult ChatController::sendEditorHtml(std::string_view bodyHtml, const FontDesc& font,
                                                          bool whisperChecked) {
  const std::string message = chatMessage(bodyHtml, *setup_.emotions, wordMask());
  return sendChatText(message, recipients_.recipientId(), whisperChecked, font, false);
}

// The steps run in this order: empty check, room check, presence check, rules, cut, local display,
// record. A refusal shows its line and sends nothing. The same timeText(now) goes into the shown
// line and into the record, so the two agree.
ChatController::SendResult ChatController::sendChatText(std::string_view html, std::int32_t recipientId,
                                                        bool whisperChecked, const FontDesc& font,
                                                        bool autoReply) {
  const std::optional<OutgoingChat> out = makeOutgoingChat(html, recipientId, whisperChecked, font, autoReply);
  if (!out) return SendResult::kEmpty;
  if (!room_ || !room_->users() || room_->ended()) return SendResult::kNoRoom;
  // Recipient 0 is everybody and always counts as present; any other recipient must still be
  // listed.
  const bool present = out->recipientId == 0 || listed(static_cast<std::uint32_t>(out->recipientId));
  const RoomChatRules rules{static_cast<std::uint32_t>(room_->room().chatBits),
                            room_->room().chatIntervalSeconds};
  if (const std::optional<Refusal> r = sendRules_.check(present, out->whisper, senderFacts(), rules)) {
    refuse(*r);
    return SendResult::kRefused;
  }
  // When the text is cut, the notice box is raised only if onNotice is set; the cut text is what
  // both the screen and the record get.
  CutText cut = cutChatText(out->html);
  if (cut.wasCut && onNotice) onNotice(kTooLongCaption, kTooLongText);
  const TimeOfDay now = setup_.timeOfDay ? setup_.timeOfDay() : TimeOfDay{};
  const std::int32_t own = ownUserId();
  // The own line is shown at once, and onRoomChat drops the server's echo of it.
  router_.chat(ChatMessage{own, nickOf(own), out->recipientId, nickOf(out->recipientId), out->whisper,
                           out->font, cut.text, timeText(now), {}, {}});
  proto::RoomSendChat record;
  record.addressee = static_cast<std::uint32_t>(out->recipientId);
  record.time = timeText(now);
  record.whisper = out->whisper;
  record.autoReply = out->autoReply;
  record.fontName = out->font.name;
  record.fontSize = out->font.size;
  record.fontColor = static_cast<std::int32_t>(out->font.color);
  record.fontStyle = out->font.styles;
  // cut.text is moved only after the shown line has been built from it.
  record.text = std::move(cut.text);
  room_->sendChat(std::move(record));
  return SendResult::kSent;
}

// Only the pacer gates fun words; the recipient is not checked for being listed, and the record is
// stamped with the controller's clock.
ChatController::SendResult ChatController::sendFunWord(std::int32_t wordNumber) {
  if (!room_ || !room_->users() || room_->ended()) return SendResult::kNoRoom;
  if (const std::optional<Refusal> r = funWordPacer_.check()) {
    refuse(*r);
    return SendResult::kRefused;
  }
  room_->sendFunWord(static_cast<std::uint32_t>(recipients_.recipientId()),
                     static_cast<std::uint32_t>(wordNumber), clock_.now());
  return SendResult::kSent;
}

ChatController::SendResult ChatController::throwDice() {
  if (!room_ || !room_->users() || room_->ended()) return SendResult::kNoRoom;
  // Unlike the fun-word pacer, the dice pacer also weighs the sender's facts.
  if (const std::optional<Refusal> r = dicePacer_.check(senderFacts())) {
    refuse(*r);
    return SendResult::kRefused;
  }
  room_->throwDice();
  return SendResult::kSent;
}

}  // namespace session
