#pragma once
// What the gift desk asks the gift windows to show: the panel's balances and receiver, the
// luxury strip and the runway, the lucky-gift bar, the castle marquee, the horn screen and
// its news, the sounds, the shake, the two effect players and the dialogs with their data.
// The desk decides everything (checks, totals, texts, which effect plays); a view only draws
// and plays. Lines for the two chat screens do not pass here: the desk appends them to the
// room's chat screens (ChatController's router) like every other chat line.
//
// Every member has a do-nothing default, so a tool without windows (roomcli) lends none and
// a window overrides what it has. Texts a peer chose arrive escaped inside the `html`
// members and raw in the plain members; a view that builds its own markup from the plain
// members escapes them itself.

#include <cstdint>
#include <string>
#include <vector>

#include "chat/chat_line.h"
#include "chat/font_desc.h"
#include "gifts/gift_detail.h"
#include "proto/room_types.h"
#include "session/room/room_view.h"

namespace session {

// The chat frame's switches the desk follows; the window owns them ("屏蔽Flash",
// "屏蔽礼品音效", "屏蔽喇叭消息"), a tool without one lets everything through.
struct GiftSwitches {
  bool flash = true;
  bool giftSounds = true;
  bool horns = true;
};

// The sounds of gifts and horns, each a file under the program folder's "Music/".
enum class GiftSound : std::uint8_t {
  kSpecial = 0,  // "Special.wav": a site-wide gift's luxury line
  kLuxury,       // "Luxury.wav": any other luxury line
  kHorn,         // "laba_sound.wav": a big horn
};
inline const char* giftSoundFile(GiftSound sound) {
  switch (sound) {
    case GiftSound::kSpecial: return "Special.wav";
    case GiftSound::kLuxury: return "Luxury.wav";
    case GiftSound::kHorn: return "laba_sound.wav";
  }
  return "";
}

// One gift about to be celebrated, with what the effect launcher needs from the notice and
// the catalogue.
struct GiftShowFacts {
  std::uint32_t senderId = 0;
  std::string senderName;  // angle brackets stripped, at most 30 characters
  std::uint32_t receiverId = 0;
  std::string receiverName;
  std::uint32_t giftId = 0;
  std::int32_t count = 0;
  std::string giftName;
  std::string cardPicturePath;  // program folder + "Picture/Gift/" + card picture
  std::string flashPath;        // program folder + "Picture/Flash/" + flash file; empty: none
  std::string cardText1;        // the notice's two texts for the card animation
  std::string cardText2;
};

// One entry of the luxury strip.
struct LuxuryEntry {
  proto::GiftShow show;       // the record as received
  std::string giverText;      // "神秘人" when anonymous, else nick + "(" + id + ")"
  std::string receiverText;   // nick + "(" + id + ")"
  std::string unitName;
  std::string giftName;
  std::string words;          // the trimmed dedication; empty: none
  std::string timeText;       // "(m.d h:m)"
  std::string roomText;       // "[" + room + "房间]"; empty without a room
  std::string linkValue;      // "RoomID:" + room; empty without a room
  std::string picturePath;    // program folder + "Picture/Gift/" + picture file
  std::string html;           // this entry's cells, texts escaped
};

// The whole strip, made again whenever the room's luxury list is replaced and at least one
// of its gifts is known (otherwise the old strip stays and nothing is asked). `html` is the
// table of entries without any scrolling markup or script: the scrolling and the pause
// under the mouse are the view's own.
struct LuxuryStrip {
  std::vector<LuxuryEntry> entries;
  std::string html;
};

// One line of the lucky-gift bar (a lucky gift's wins).
struct LuckyBarLine {
  std::uint32_t userId = 0;
  std::string nick;
  std::uint32_t giftId = 0;
  std::string giftName;
  std::string picturePath;  // program folder + "Picture/Gift/" + card picture
  std::int32_t wins500 = 0;
  std::int32_t wins50 = 0;
  std::int32_t wins10 = 0;
  std::int64_t coins = 0;   // count × price
  std::string html;         // the bar's line, each digit of the coins in its own span
};

// A horn for the horn screen (a received horn or the composer's preview).
struct HornLine {
  std::uint32_t senderId = 0;  // 0 official notice, 1001 system message
  std::string senderNick;
  std::uint32_t roomNumber = 0;
  std::uint8_t hornType = 0;  // 1: big horn with background
  std::uint8_t background = 0;
  std::string prefix;          // "官方公告：", "系统消息：" or nick + "(" + id + "):"
  std::string message;         // the message HTML as received (sanitized in `line`)
  std::string linkText;
  std::string linkValue;
  std::string backgroundPath;  // empty: none (or its file is missing)
  chat::FontDesc font;
  bool clearFirst = false;
  chat::Line line;             // the finished line, its background the screen's
};

// The fireworks question before a fireworks gift leaves; the view answers through
// GiftDesk::answerFireworks(question, yes).
struct FireworksQuestion {
  std::uint32_t giftId = 0;
  bool anonymous = false;
  std::string text;  // "是否为本房间所有%s绽放一%s%s？" filled
};

// The dedication dialog of a runway gift; the view answers through
// GiftDesk::sendDedicated(request, receiver, words). `askReceiver`: the site-wide runway
// gift asks for the receiver's id too (caption "送礼"), the others use `receiver`
// (caption "赠言").
struct DedicationRequest {
  std::uint32_t giftId = 0;
  std::uint32_t receiver = 0;
  std::int32_t count = 0;
  bool anonymous = false;
  bool askReceiver = false;
  std::string caption;
  std::string receiverPrompt;  // "请输入赠送用户的ID：" when asked
  std::string wordsPrompt;     // "请输入赠言（限制20字）："
  static constexpr std::size_t kMaxWordBytes = 40;
};

// A user the batch dialog offers, with what its group choices look at.
struct BatchGiftUser {
  std::uint32_t userId = 0;
  std::string nick;
  std::uint8_t memberType = 0;  // 2 guest of honour ("嘉宾"), 1 member ("会员")
  std::uint8_t roomRole = 0;    // neither 0 nor 14: a manager ("管理")
  std::uint8_t level = 0;       // 15: a registered user ("注册用户")
};

class GiftView {
 public:
  virtual ~GiftView() = default;

  // The switches at the moment of asking.
  virtual GiftSwitches switches() const { return {}; }

  // --- the gift panel
  // `SetCoins`, `SetPoints`: every change at once, from the entry on.
  virtual void showBalances(std::int32_t coins, std::int32_t points) {
    (void)coins;
    (void)points;
  }
  // `SelectGiftTarget`: the panel's receiver.
  virtual void selectGiftReceiver(std::uint32_t userId, const std::string& nick) {
    (void)userId;
    (void)nick;
  }

  // --- effects of a gift notice
  // `PlayFlashEffect` of the gift's flash file (a new one cuts the playing one off).
  virtual void playFlashEffect(const GiftShowFacts& gift) { (void)gift; }
  // The card animation program for a celebrated count.
  virtual void startGiftPlayer(const GiftShowFacts& gift) { (void)gift; }
  // A sound, played asynchronously; `path` is the program folder's file.
  virtual void playSound(GiftSound sound, const std::string& path) {
    (void)sound;
    (void)path;
  }
  // The site-wide gift's shake of the room's content.
  virtual void shakeWindow() {}

  // --- strips and bars
  virtual void showLuxuryStrip(const LuxuryStrip& strip) { (void)strip; }
  // The runway records of this room (kept, not shown by the strip).
  virtual void runwayChanged(const std::vector<proto::GiftShow>& runway) { (void)runway; }
  virtual void showLuckyBar(const LuckyBarLine& line) { (void)line; }
  // The castle marquee's record and the notice that changed it.
  virtual void castleChanged(const CastleNotice& notice) { (void)notice; }

  // --- the horn screen
  // Only called while the horn switch lets horns show.
  virtual void showHorn(const HornLine& horn) { (void)horn; }
  // Site news on the horn screen (gifts and fireworks elsewhere, lucky wins, game wins),
  // shown whatever the horn switch says.
  virtual void showHornNews(const chat::Line& line) { (void)line; }

  // --- dialogs
  virtual void askFireworks(const FireworksQuestion& question) { (void)question; }
  virtual void askDedication(const DedicationRequest& request) { (void)request; }
  // `ShowBatchGift`: the users the dialog lists, in list order.
  virtual void showBatchGift(const std::vector<BatchGiftUser>& users) { (void)users; }
  // `ShowExchange`, after the exchange right was checked.
  virtual void showExchange(std::int32_t points) { (void)points; }
  // `ShowSealDialog` for the stamped user.
  virtual void showSealDialog(std::uint32_t userId) { (void)userId; }
  // The gifts sent and received (the history window reads and may empty the lists).
  virtual void showGiftHistory(gifts::GiftDetail& history) { (void)history; }
  // A gift arrived for the history: an open history window refreshes.
  virtual void giftHistoryChanged(const gifts::GiftDetail& history) { (void)history; }
};

}  // namespace session
