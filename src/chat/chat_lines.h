#pragma once
// The HTML of every kind of room line. Texts that people or servers chose go in as escaped
// text (names, numbers, gift words) or through the sanitizer (message HTML); only the
// program's own words and markup are written as HTML. Each show operation returns the line;
// which screen shows it is ChatRouter's business.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "chat/chat_line.h"
#include "chat/file_check.h"
#include "chat/font_desc.h"
#include "chat/html_sanitizer.h"
#include "gifts/gift_item.h"
#include "proto/room_id.h"

namespace chat {

class CustomWord;
class EmotionTable;

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// "(H:mm:ss)", or "(hh:mm:ss)" with `padHour`.
std::string formatTime(TimeOfDay t, bool padHour = false);

struct ChatMessage {
  std::int32_t fromId = 0;
  std::string fromNick;
  std::int32_t toId = 0;  // 0: everybody
  std::string toNick;
  bool whisper = false;
  FontDesc font;
  std::string html;       // the message as sent
  std::string timeText;   // as carried, "H:mm:ss"
  std::string senderIcon;    // full paths; left out when missing
  std::string receiverIcon;
};

struct GiftEvent {
  std::int32_t fromId = 0;
  std::string fromNick;
  std::int32_t toId = 0;
  std::string toNick;
  std::int32_t count = 0;
  const gifts::GiftItem* gift = nullptr;  // required
  bool anonymous = false;
  TimeOfDay time;
};

class ChatLines {
 public:
  // Gift pictures may be repeated in a progress line; more than this is one message asking
  // the browser for a lot of work.
  static constexpr std::int32_t kMaxPictureRepeat = 50;

  // `programFolder` ends with '/'. The emotion table may be empty but must outlive this.
  ChatLines(std::string programFolder, const EmotionTable& emotions,
            FileCheck exists = cachingFileCheck(diskFileCheck()));

  // The own user id is the room's to hold: the lines read it from there when they need it.
  void readOwnUserIdFrom(std::function<std::int32_t()> source) { ownUserId_ = std::move(source); }
  // A fixed id, for tables and tools that have no room.
  void setOwnUserId(std::int32_t id) {
    readOwnUserIdFrom([id] { return id; });
  }
  std::int32_t ownUserId() const { return ownUserId_ ? ownUserId_() : 0; }
  const HtmlSanitizer& sanitizer() const { return sanitizer_; }
  std::string giftPicturePath() const { return programFolder_ + "Picture/Gift/"; }

  // Outside HTML made safe, then its emotion codes turned into pictures.
  std::string safeMessage(std::string_view html) const;

  // The message's font size is drawn within the sizes the font dialog offers.
  Line showChat(const ChatMessage& m) const;
  // Fun word number (200 and up) from the fun-word list; nullopt when its text is empty.
  std::optional<Line> showFunWord(std::int32_t fromId, std::string_view fromNick, std::int32_t toId,
                                  std::string_view toNick, std::int32_t wordNo,
                                  const CustomWord& funWords) const;
  // A flower word (100 and up) as a chat line: the flower text as the message, font size -1,
  // colour 0, no font name.
  std::optional<Line> showFlowerWord(std::int32_t fromId, std::string_view fromNick, std::int32_t toId,
                                     std::string_view toNick, std::int32_t wordNo,
                                     const CustomWord& flowerWords, TimeOfDay time) const;
  Line showLeave(std::int32_t id, std::string_view nick) const;
  // kind 0..4; the title is the program's own ("【系统提示】：", "☆房间公告☆：").
  Line showSystem(int kind, std::string_view title, std::string_view text) const;
  // The week-star or month-star entrance: `format` from UserLevel.ini, the star's gift,
  // "周星" or "月星".
  Line showWeekStar(std::string_view format, const gifts::GiftItem& gift, std::string_view starWord,
                    std::string_view nick, std::int32_t userId) const;
  struct Horn {
    std::string iconFile;
    std::string backgroundFile;
    std::string linkValue;
    std::string linkText;
    std::string html;
    std::string prefix;
    FontDesc font;
  };
  Line showHornLine(const Horn& horn) const;
  Line showGiftProgress(const GiftEvent& e, std::int32_t pictureRepeat, std::int32_t runningTotal) const;
  Line showGift(const GiftEvent& e) const;
  Line showGiftPicture(const GiftEvent& e) const;
  Line showGiftElsewhere(const GiftEvent& e, proto::RoomId room) const;
  Line showGiftBroadcast(std::string_view pictureFile, const GiftEvent& e, proto::RoomId room) const;
  Line showGiftNotice(std::string_view pictureFile, std::string_view text) const;
  Line showLuckyGift(std::int32_t winnerId, std::string_view winnerNick, const gifts::GiftItem& gift,
                     std::int32_t multiple, std::int32_t coins, bool anonymous) const;
  Line showLuckyGiftBroadcast(std::string_view pictureFile, std::int32_t winnerId,
                              std::string_view winnerNick, std::string_view giftName,
                              std::int32_t multiple, std::int32_t coins, bool anonymous,
                              proto::RoomId room, TimeOfDay time) const;
  Line showFireworks(std::int32_t senderId, std::string_view senderNick, std::int32_t count,
                     std::int32_t bonus, const gifts::GiftItem& gift, bool anonymous) const;
  Line showFireworksBroadcast(std::string_view pictureFile, std::int32_t senderId,
                              std::string_view senderNick, proto::RoomId room,
                              std::string_view roomName, std::int32_t count,
                              const gifts::GiftItem& gift, bool anonymous, TimeOfDay time) const;
  Line showKingEnter(std::int32_t id, std::string_view nick, std::string_view pictureFile) const;
  Line showQueenEnter(std::int32_t id, std::string_view nick, std::string_view pictureFile) const;
  Line showCastleTaken(std::int32_t id1, std::string_view nick1, std::int32_t id2, std::string_view nick2,
                       std::int32_t troops, TimeOfDay time, std::string_view castle) const;
  Line showCastleDefence(std::int32_t id1, std::string_view nick1, std::int32_t id2,
                         std::string_view nick2, std::int32_t added, std::int32_t total,
                         TimeOfDay time, std::string_view castle) const;
  Line showCastleVacant(std::string_view castle) const;
  Line showSealAdded(std::string_view operatorNick, std::string_view targetNick,
                     std::string_view sealPicture, TimeOfDay time) const;
  Line showSealRemoved(std::int32_t operatorId, std::string_view operatorNick,
                       std::string_view targetNick, std::string_view sealPicture, TimeOfDay time) const;
  Line showMicChange(std::int32_t id, std::string_view nick, std::uint8_t oldState,
                     std::uint8_t newState) const;

  // Ready HTML for the private screen at room entry and on announcements.
  Line welcomeLine(std::string_view welcomeStyle, std::string_view text) const;
  Line roomDescriptionLine(std::string_view welcomeStyle, std::string_view text) const;
  Line ownerWelcomeLine(std::string_view style, std::string_view text) const;
  Line systemAnnouncementLine(std::string_view text) const;
  // "★系统提示★：" nick "(" id ") 掷出骰子" and the two dice as animated pictures.
  Line diceLine(std::int32_t id, std::string_view nick, int value1, int value2) const;

  // <a href="link[RoomID:n]">【n房间】</a>
  static std::string formatRoomLink(proto::RoomId room);
  // escaped nick + "(" + id + ")"
  static std::string personText(std::string_view nick, std::int32_t id);

 private:
  std::string picture(std::string_view file) const;            // <img src="..."> or empty
  std::string pictureIfExists(std::string_view file) const;
  std::string giftPicture(const gifts::GiftItem& gift) const;  // checked
  Line line(LineKind kind, LineParts parts) const;
  Line chatLine(const ChatMessage& m, const FontDesc& font) const;
  Line giftLine(const GiftEvent& e, std::string part5, std::string part7) const;
  Line raw(std::string html) const { return Line{LineKind::kRaw, std::move(html), {}}; }
  Line castleEnter(LineKind kind, const char* title, std::int32_t id, std::string_view nick,
                   std::string_view pictureFile) const;

  std::string programFolder_;
  const EmotionTable& emotions_;
  FileCheck exists_;
  HtmlSanitizer sanitizer_;
  std::function<std::int32_t()> ownUserId_;
};

}  // namespace chat
