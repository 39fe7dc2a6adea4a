/*
 * Turns gift records and catalogue entries into the data and HTML the gift windows show.
 * giftShowFacts joins a notice with its catalogue item and builds file paths under the program
 * folder. luxuryStrip makes one LuxuryEntry per show whose gift is known, renders each through
 * entryHtml and joins them into one table row, and luckyBarLine does the same for a single
 * lucky-gift record. Peer-chosen texts pass through escapeHtml before entering markup, while
 * numbers go in through std::to_string.
 */
#include "session/gifts/gift_show.h"

#include "base/ole_date.h"
#include "base/text.h"
#include "chat/html_text.h"
#include "session/gifts/gift_texts.h"

namespace session {

namespace {

using chat::escapeHtml;

// Counted in UTF-8 characters by cutChars, not bytes, so a name of 40 Chinese characters keeps its
// first 30.
constexpr std::size_t kNoticeNameChars = 30;

// Gives the nick followed by the id in parentheses, e.g. "abc" and 12345 give "abc(12345)"; it is
// not escaped here, entryHtml escapes it.
std::string personText(const std::string& nick, std::uint32_t id) {
  return nick + "(" + std::to_string(id) + ")";
}

// Starts inside a cell the caller has already opened: the picture fills it, then the text goes
// into a new nowrap cell that is left open for the caller to close. The dedication part appears
// only for non-empty words, and the room link only for a non-empty link value.
std::string entryHtml(const LuxuryEntry& e) {
  std::string words;
  if (!e.words.empty()) {
    words = "，<span class=\"present\">并对<span class=\"recipient\">" + escapeHtml(e.receiverText) +
            "</span>说：<span class=\"content\">" + escapeHtml(e.words) + "</span></span>";
  }
  std::string room;
  if (!e.linkValue.empty()) {
    room = "<a href=\"link[" + escapeHtml(e.linkValue) + "]\" class=\"roomlink\">" + escapeHtml(e.roomText) + "</a>";
  }
  return "<img src=\"" + escapeHtml(e.picturePath) + "\"></td><td nowrap><span class=\"giver\">" +
         escapeHtml(e.giverText) + "</span>给<span class=\"recipient\">" + escapeHtml(e.receiverText) +
         "</span>送<span class=\"count\">" + std::to_string(e.show.count) + "</span><span class=\"unit\">" +
         escapeHtml(e.unitName) + "</span><span class=\"giftname\">" + escapeHtml(e.giftName) + "</span>" +
         words + "<span class=\"time\">" + escapeHtml(e.timeText) + "</span>" + room;
}

}  // namespace

bool isCardCount(std::int32_t count) {
  switch (count) {
    case 520:
    case 888:
    case 999:
    case 1314:
    case 3344:
    case 9999: return true;
    default: return false;
  }
}

std::string giftNoticeName(const std::string& name) {
  // Brackets are stripped before cutting so that the 30-character limit applies to the text as
  // shown.
  return gift_text::cutChars(base::stripAngleBrackets(name), kNoticeNameChars);
}

GiftShowFacts giftShowFacts(const proto::RoomGift& notice, const gifts::GiftItem& gift,
                            const std::string& programFolder) {
  GiftShowFacts f;
  f.senderId = notice.sender;
  f.senderName = giftNoticeName(notice.senderName);
  f.receiverId = notice.receiver;
  f.receiverName = giftNoticeName(notice.receiverName);
  f.giftId = notice.giftId;
  f.count = notice.count;
  f.giftName = gift.giftName;
  // Each path stays empty when the catalogue names no file, which tells the launcher there is
  // nothing of that kind to play.
  if (!gift.cardPicture.empty()) f.cardPicturePath = programFolder + "Picture/Gift/" + gift.cardPicture;
  if (!gift.flashFile.empty()) f.flashPath = programFolder + "Picture/Flash/" + gift.flashFile;
  f.cardText1 = notice.cardText1;
  f.cardText2 = notice.cardText2;
  return f;
}

std::string luxuryTimeText(double localDateTime) {
  const std::optional<base::CivilTime> t = base::civilFromOle(localDateTime);
  // A zero date counts as no date even when conversion succeeds. Fields are not zero-padded, so
  // 9:05 on 7 March gives "(3.7 9:5)".
  if (!t || localDateTime == 0) return {};
  return "(" + std::to_string(t->month) + "." + std::to_string(t->day) + " " + std::to_string(t->hour) +
         ":" + std::to_string(t->minute) + ")";
}

std::optional<LuxuryStrip> luxuryStrip(const std::vector<proto::GiftShow>& shows,
                                       const gifts::GiftCatalogue& catalogue,
                                       const std::string& programFolder) {
  LuxuryStrip strip;
  for (const proto::GiftShow& show : shows) {
    const gifts::GiftItem* gift = catalogue.findGift(static_cast<std::int32_t>(show.giftId));
    // Shows whose gift the catalogue lacks are dropped rather than shown with blanks.
    if (!gift) continue;
    LuxuryEntry e;
    e.show = show;
    e.giverText = show.anonymous ? gift_text::kMysteryGiver : personText(show.giverNick, show.giverId);
    e.receiverText = personText(show.receiverNick, show.receiverId);
    e.unitName = gift->unitName;
    e.giftName = gift->giftName;
    e.words = std::string(base::trimBlanks(show.words));
    e.timeText = luxuryTimeText(show.givenAt);
    if (show.roomNumber != 0) {
      e.roomText = "[" + std::to_string(show.roomNumber) + "房间]";
      e.linkValue = "RoomID:" + std::to_string(show.roomNumber);
    }
    e.picturePath = programFolder + "Picture/Gift/" + gift->pictureFile;
    e.html = entryHtml(e);
    strip.entries.push_back(std::move(e));
  }
  // Returning nothing lets the caller keep its old strip.
  if (strip.entries.empty()) return std::nullopt;
  std::string cells;
  for (std::size_t i = 0; i < strip.entries.size(); ++i) {
    // Between entries, the previous text cell is closed, an empty 300px spacer cell follows, and a
    // new cell opens for the next picture. With two entries the row reads picture, text, spacer,
    // picture, text.
    if (i > 0) cells += "</td><td width=\"300px\" nowrap></td><td>";
    cells += strip.entries[i].html;
  }
  strip.html =
      "<table class=\"Luxury\" width=\"100%\" height=\"100%\" border=\"0\" cellpadding=\"0\" "
      "cellspacing=\"0\"><tr><td>" +
      cells + "</td></tr></table>";
  return strip;
}

std::string luckyCoinDigits(std::int64_t coins) {
  std::string out;
  // Each character of the decimal form gets its own span, so 1205 yields four spans, and a
  // negative value puts its minus sign in a span too.
  for (char digit : std::to_string(coins)) out += "<SPAN class = \"num\">" + std::string(1, digit) + "</SPAN>";
  return out;
}

std::optional<LuckyBarLine> luckyBarLine(const proto::RoomGiftValue& m, const std::string& nick,
                                         const gifts::GiftCatalogue& catalogue,
                                         const std::string& programFolder) {
  const gifts::GiftItem* gift = catalogue.findGift(static_cast<std::int32_t>(m.giftId));
  if (!gift) return std::nullopt;
  LuckyBarLine l;
  l.userId = m.user;
  l.nick = nick;
  l.giftId = m.giftId;
  l.giftName = gift->giftName;
  l.picturePath = programFolder + "Picture/Gift/" + gift->cardPicture;
  l.wins500 = m.value20;
  l.wins50 = m.value24;
  l.wins10 = m.value28;
  // The count is widened to 64 bits before the multiply, so 100000 gifts at price 50000 give
  // 5000000000 instead of wrapping.
  l.coins = static_cast<std::int64_t>(m.count) * gift->price;
  l.html = "<div class=\"GiveLuckInfoMsg\"><img src=\"" + escapeHtml(l.picturePath) +
           "\"><span class=\"giver\">" + escapeHtml(nick) + "(" + std::to_string(m.user) +
           ")</span>送出<span class=\"giftname\">" + escapeHtml(l.giftName) + "</span>,获500倍<span class=\"count\">" +
           std::to_string(l.wins500) + "</span>次,获50倍<span class=\"count\">" + std::to_string(l.wins50) +
           "</span>次,获10倍<span class=\"count\">" + std::to_string(l.wins10) + "</span>次,共 " +
           luckyCoinDigits(l.coins) + " 金币！</div>";
  return l;
}

}  // namespace session
