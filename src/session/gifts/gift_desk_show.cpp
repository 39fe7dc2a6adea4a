// What the gift desk does with the gifts, horns and news that arrive: the gift notice's
// queued line, effects, luxury line, sound and shake, history and balances; the paced line
// batches; the answer to a gift; fireworks dividends; the lucky-gift bar; the luxury strip;
// horns and site news on the horn screen.

#include <cstdio>

#include "proto/records.h"
#include "session/gifts/gift_desk.h"
#include "session/gifts/gift_show.h"
#include "session/gifts/gift_texts.h"
#include "session/gifts/horn.h"
#include "session/mic/mic_desk.h"
#include "session/room/chat_controller.h"
#include "session/room/room_session.h"

namespace session {

namespace {

// Ids are cast to signed for the chat event. The event keeps a pointer to the catalogue gift, so
// it must not outlive the catalogue.
chat::GiftEvent giftEvent(std::uint32_t from, std::string fromNick, std::uint32_t to, std::string toNick,
                          std::int32_t count, const gifts::GiftItem& gift, bool anonymous, chat::TimeOfDay time) {
  chat::GiftEvent e;
  e.fromId = static_cast<std::int32_t>(from);
  e.fromNick = std::move(fromNick);
  e.toId = static_cast<std::int32_t>(to);
  e.toNick = std::move(toNick);
  e.count = count;
  e.gift = &gift;
  e.anonymous = anonymous;
  e.time = time;
  return e;
}

// "H:mm:ss" of the game-win news.
std::string clockText(chat::TimeOfDay t) {
  char text[16];
  // Hours are unpadded and minutes and seconds take two digits, as in 9:05:07.
  std::snprintf(text, sizeof text, "%d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

}  // namespace

void GiftDesk::playSound(GiftSound sound) {
  // A sound needs a window and the giftSounds switch. Its file is looked up under programFolder +
  // "Music/".
  if (!windows_ || !switches().giftSounds) return;
  windows_->playSound(sound, setup_.programFolder + "Music/" + giftSoundFile(sound));
}

// One notice is handled in a fixed order: the paced line and effects, the private chat lines,
// sound and shake, history, then balances.
void GiftDesk::onRoomGift(const proto::RoomGift& m) {
  // Without a room or user list the whole notice is dropped, balances included.
  if (!room_ || !room_->users()) return;
  const std::string senderName = giftNoticeName(m.senderName);
  const std::string receiverName = giftNoticeName(m.receiverName);
  const gifts::GiftItem* gift = findGift(m.giftId);
  const std::uint32_t own = ownId();
  // A nonzero value123 marks the gift as anonymous.
  const bool anonymous = m.value123 != 0;

  // Fireworks skip the paced line and the effects; the rest of the handling still applies to them.
  if (!isFireworks(static_cast<std::int8_t>(m.giftKind))) {
    if (m.count > 0) {
      // The queued copy carries the names as giftNoticeName made them, so showGiftLine later reads
      // the same names back. A count of 0 or less queues nothing.
      proto::RoomGift queued = m;
      queued.senderName = senderName;
      queued.receiverName = receiverName;
      room_->queueGiftLine(proto::build(queued), static_cast<std::uint32_t>(m.count));
    }
    if (gift && windows_ && switches().flash) {
      const GiftShowFacts facts = giftShowFacts(m, *gift, setup_.programFolder);
      if (!facts.flashPath.empty()) windows_->playFlashEffect(facts);
      // A card count also starts the gift player, on top of any flash effect.
      if (isCardCount(m.count)) windows_->startGiftPlayer(facts);
    }
  }

  if (gift && setup_.chat) {
    const chat::GiftEvent e = giftEvent(m.sender, senderName, m.receiver, receiverName, m.count, *gift, anonymous,
                                        timeOfDay());
    chat::ChatRouter& router = setup_.chat->router();
    // Only the receiver gets the plain private line; a sender sees only the paced public line.
    if (m.receiver == own) router.gift(chat::Screen::kPrivate, chat::ChatRouter::GiftLine::kPlain, e);
    // Luxury kind 1 gifts get a line naming the room they came from; other luxury gifts get a
    // picture line.
    if (m.luxury > 0) {
      if (gift->giftKind == 1) {
        router.giftElsewhere(chat::Screen::kPrivate, e, m.roomNumber);
      } else {
        router.gift(chat::Screen::kPrivate, chat::ChatRouter::GiftLine::kPicture, e);
      }
    }
  }
  // Sounds do not depend on chat screens. Luxury kind 1 plays the special sound and shakes the
  // window; other luxury gifts play the luxury sound.
  if (gift && m.luxury > 0) {
    if (gift->giftKind == 1) {
      playSound(GiftSound::kSpecial);
      // The shake is an effect like the flash: the same switch holds it back.
      if (windows_ && switches().flash) windows_->shakeWindow();
    } else {
      playSound(GiftSound::kLuxury);
    }
  }

  if (m.sender == own || m.receiver == own) {
    gifts::GiftDetailItem item{static_cast<std::int32_t>(m.sender), senderName, static_cast<std::int32_t>(m.receiver),
                               receiverName, static_cast<std::int32_t>(m.giftId),
                               gift ? gift->giftName : std::string(), m.count, m.value99, m.value103};
    // A gift to oneself lands in both lists but raises only one history change.
    if (m.sender == own) history_.addSent(item);
    if (m.receiver == own) history_.addReceived(item);
    if (windows_) windows_->giftHistoryChanged(history_);
  }
  // The sender hears his balances after the gift, the receiver his own; one sending to
  // himself is both.
  if (m.sender == own) setBalances(m.senderCoins, m.senderPoints);
  // If user 5 sends to user 8 and the own id is 8, only the receiver figures are drawn. If 5 sends
  // to 5, only the sender figures are drawn.
  if (m.receiver == own && m.sender != own) setBalances(m.receiverCoins, m.receiverPoints);
}

void GiftDesk::showGiftLine(const GiftLineBatch& batch) {
  if (!setup_.chat) return;
  // batch.notice is the record queued in onRoomGift. An unreadable notice or an unknown gift drops
  // the line.
  const std::optional<proto::RoomGift> m = proto::read<proto::RoomGift>(batch.notice);
  if (!m) return;
  const gifts::GiftItem* gift = findGift(m->giftId);
  if (!gift) return;
  // The event counts the batch, not the notice's count. giftProgress also receives the running
  // shownTotal.
  const auto shown = static_cast<std::int32_t>(batch.batch);
  const chat::GiftEvent e = giftEvent(m->sender, m->senderName, m->receiver, m->receiverName, shown, *gift,
                                      m->value123 != 0, timeOfDay());
  setup_.chat->router().giftProgress(chat::Screen::kPublic, e, shown, static_cast<std::int32_t>(batch.shownTotal));
}

void GiftDesk::onRoomSendGiftAck(const proto::RoomSendGiftAck& m) {
  // The room has settled the request's time-out already.
  if (m.result == 7) {
    // Result 7 hands the receiver and the arrival time to the mic desk and shows no line.
    if (setup_.mics) setup_.mics->watchAfterGift(m.receiver, clock_.now());
    return;
  }
  // Results of 0 or below show nothing. Other results show a private line of kind 1 when
  // sendGiftAnswer has text for them.
  if (m.result <= 0) return;
  const std::string text = gift_text::sendGiftAnswer(m.result, m.sentCount);
  if (!text.empty()) privateLine(1, text);
}

void GiftDesk::onRoomShowGiftList(const proto::RoomShowGiftList&) {
  // The room replaced its lists and told giftShowsChanged, which draws the strip.
}

void GiftDesk::giftShowsChanged(const std::vector<proto::GiftShowRecord>& luxury,
                                const std::vector<proto::GiftShowRecord>& runway) {
  if (!windows_) return;
  std::vector<proto::GiftShow> shows;
  shows.reserve(luxury.size());
  for (const proto::GiftShowRecord& r : luxury) shows.push_back(proto::decodeGiftShow(r));
  // The strip needs a catalogue, and luxuryStrip may still decline.
  if (setup_.gifts) {
    if (std::optional<LuxuryStrip> strip = luxuryStrip(shows, *setup_.gifts, setup_.programFolder)) {
      windows_->showLuxuryStrip(*strip);
    }
  }
  std::vector<proto::GiftShow> runwayShows;
  runwayShows.reserve(runway.size());
  for (const proto::GiftShowRecord& r : runway) runwayShows.push_back(proto::decodeGiftShow(r));
  // The runway is passed on whenever a window exists, even when it is empty.
  windows_->runwayChanged(runwayShows);
}

void GiftDesk::onRoomLuckGift(const proto::RoomLuckGift& m) {
  const std::uint32_t own = ownId();
  bool won = false;
  // A listed winner is found anywhere in the list. An own id of 0 never wins.
  for (std::uint32_t w : m.winners) won = won || (w == own && own != 0);
  if (!won) return;
  const gifts::GiftItem* gift = findGift(m.giftId);
  if (gift && setup_.chat) {
    // Fireworks go up one at a time; an anonymous giver comes without his id.
    setup_.chat->router().fireworks(chat::Screen::kPrivate, static_cast<std::int32_t>(m.sender), m.senderName, 1,
                                    m.prize, *gift, m.sender == 0);
  }
  // The prize is added to coins or to points as prizeInCoins says. A negative prize leaves both
  // balances as they are.
  if (m.prize >= 0) {
    if (m.prizeInCoins) {
      setBalances(coins_ + m.prize, points_);
    } else {
      setBalances(coins_, points_ + m.prize);
    }
  }
  if (gift && !gift->flashFile.empty() && windows_ && switches().flash) {
    // These facts are built by hand with count 1 and a path under "Picture/Flash/", not through
    // giftShowFacts.
    GiftShowFacts facts;
    facts.senderId = m.sender;
    facts.senderName = m.senderName;
    facts.giftId = m.giftId;
    facts.count = 1;
    facts.giftName = gift->giftName;
    facts.flashPath = setup_.programFolder + "Picture/Flash/" + gift->flashFile;
    windows_->playFlashEffect(facts);
  }
}

void GiftDesk::onRoomGiftValue(const proto::RoomGiftValue& m) {
  if (!room_ || !room_->users() || !windows_ || !setup_.gifts) return;
  // Only a listed user gets a bar line; luckyBarLine may still give none.
  const proto::RoomUser* user = room_->users()->store().listedUser(m.user);
  if (!user) return;
  if (std::optional<LuckyBarLine> line = luckyBarLine(m, user->nick, *setup_.gifts, setup_.programFolder)) {
    windows_->showLuckyBar(*line);
  }
}

void GiftDesk::showHornNews(const chat::Line& line) {
  if (windows_) windows_->showHornNews(line);
}

void GiftDesk::onRoomGameWin(const proto::RoomGameWin& m) {
  if (!setup_.chat) return;
  // The time shown is the local time of day at arrival, not a time taken from the record.
  const std::string html = gift_text::gameWinHtml(m.user, m.nick, m.gameName, m.coins, clockText(timeOfDay()));
  showHornNews(setup_.chat->lines().showGiftNotice(hornPicture(setup_.programFolder), html));
}

void GiftDesk::onRoomGiftNews(const proto::RoomGiftNews& m) {
  const gifts::GiftItem* gift = findGift(m.giftId);
  if (!gift || !setup_.chat) return;
  // An anonymous giver comes as sender 0.
  const bool anonymous = m.sender == 0;
  const chat::GiftEvent e =
      giftEvent(m.sender, m.senderName, m.receiver, m.text, m.value71, *gift, anonymous, timeOfDay());
  const std::string picture = hornPicture(setup_.programFolder);
  const chat::ChatLines& lines = setup_.chat->lines();
  // A fireworks kind gets its own broadcast with value141 and text106. Any other kind gets the
  // gift broadcast built from the event.
  if (isFireworks(gift->giftKind)) {
    showHornNews(lines.showFireworksBroadcast(picture, static_cast<std::int32_t>(m.sender), m.senderName, m.value141,
                                              m.text106, m.value71, *gift, anonymous, timeOfDay()));
  } else {
    showHornNews(lines.showGiftBroadcast(picture, e, m.value141));
  }
}

void GiftDesk::onRoomHornEx(const proto::RoomHornEx& m) {
  if (!setup_.chat) return;
  // The gift's name as the news carries it, else the catalogue's for the gift it names.
  std::string giftName = m.text65;
  // The catalogue is consulted only when text65 is empty. An id not in the catalogue leaves the
  // name empty.
  if (giftName.empty()) {
    if (const gifts::GiftItem* gift = findGift(static_cast<std::uint32_t>(m.value57))) giftName = gift->giftName;
  }
  showHornNews(setup_.chat->lines().showLuckyGiftBroadcast(hornPicture(setup_.programFolder),
                                                           static_cast<std::int32_t>(m.user), m.name, giftName,
                                                           m.value61, m.value76, m.value84 != 0, m.value80,
                                                           timeOfDay()));
}

void GiftDesk::onRoomHorn(const proto::RoomHorn& m) {
  // A horn needs a window and the horns switch on; the text is cut from the record before anything
  // is drawn.
  if (!windows_ || !switches().horns) return;
  const std::optional<HornText> text = cutHornText(m);
  if (!text) return;  // lengths that do not fit the text: a damaged horn
  HornInput in;
  in.senderId = m.sender;
  in.senderNick = m.senderNick;
  in.params = m.params;
  in.text = *text;
  windows_->showHorn(hornLine(in, setup_.chat ? &setup_.chat->lines() : nullptr, setup_.programFolder,
                              setup_.exists));
  // Only hornType 1 plays the horn sound.
  if (m.params.hornType == 1) playSound(GiftSound::kHorn);
}

}  // namespace session
