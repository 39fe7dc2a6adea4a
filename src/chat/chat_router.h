#pragma once
// Which chat screen shows which line, under the user's switches "屏蔽送礼消息" and
// "屏蔽进出消息": the chat frame's routing, without a window. Each operation builds its
// line with ChatLines and appends it to the public or the private screen model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chat/chat_lines.h"
#include "chat/screen_model.h"
#include "proto/room_id.h"

namespace chat {

enum class Screen : std::uint8_t { kPrivate = 0, kPublic = 1 };

class ChatRouter {
 public:
  static constexpr std::uint16_t kPublicMaxRow = 200;
  static constexpr std::uint16_t kPrivateMaxRow = 150;

  explicit ChatRouter(const ChatLines& lines);

  ScreenModel& screen(Screen s) { return s == Screen::kPublic ? public_ : private_; }
  ScreenModel& publicScreen() { return public_; }
  ScreenModel& privateScreen() { return private_; }

  bool hideGiftMessages = false;   // IsMessageGive
  bool hideEnterLeave = false;     // IsMessageInto
  std::string siteName;            // castle lines name the site as the castle

  // Each answers the screen that showed the line, or nullopt when nothing was shown.
  std::optional<Screen> chat(const ChatMessage& m);
  std::optional<Screen> flowerWord(std::int32_t fromId, std::string_view fromNick, std::int32_t toId,
                                   std::string_view toNick, std::int32_t wordNo,
                                   const CustomWord& flowers, TimeOfDay time);
  std::optional<Screen> funWord(std::int32_t fromId, std::string_view fromNick, std::int32_t toId,
                                std::string_view toNick, std::int32_t wordNo, const CustomWord& funWords);
  // ShowSystemLine: kind 0..4 with "【系统提示】：" on the screen the caller names.
  std::optional<Screen> systemLine(int kind, Screen s, std::string_view text);
  std::optional<Screen> roomNotice(Screen s, std::string_view text);
  std::optional<Screen> userLeft(std::int32_t id, std::string_view nick);
  // The entry text of EntryText; nothing when it is empty or enter lines are hidden.
  std::optional<Screen> userEntered(std::int32_t id, std::string_view entryHtml);
  enum class GiftLine { kPlain, kPicture };
  std::optional<Screen> gift(Screen s, GiftLine how, const GiftEvent& e);
  std::optional<Screen> giftElsewhere(Screen s, const GiftEvent& e, proto::RoomId room);
  std::optional<Screen> giftProgress(Screen s, const GiftEvent& e, std::int32_t pictureRepeat,
                                     std::int32_t runningTotal);
  std::optional<Screen> fireworks(Screen s, std::int32_t senderId, std::string_view senderNick,
                                  std::int32_t count, std::int32_t bonus, const gifts::GiftItem& gift,
                                  bool anonymous);
  std::optional<Screen> luckyWin(std::int32_t winnerId, std::string_view winnerNick,
                                 const gifts::GiftItem& gift, std::int32_t multiple,
                                 std::int32_t coins, bool anonymous);
  std::optional<Screen> micChange(std::int32_t id, std::string_view nick, std::uint8_t oldState,
                                  std::uint8_t newState);
  std::optional<Screen> sealAdded(std::int32_t operatorId, std::string_view operatorNick,
                                  std::int32_t targetId, std::string_view targetNick,
                                  std::string_view sealPicture, TimeOfDay time);
  std::optional<Screen> sealRemoved(std::int32_t operatorId, std::string_view operatorNick,
                                    std::int32_t targetId, std::string_view targetNick,
                                    std::string_view sealPicture, TimeOfDay time);
  std::optional<Screen> castleLordEnters(bool queen, std::int32_t id, std::string_view nick,
                                         std::string_view pictureFile);
  std::optional<Screen> castleTaken(std::int32_t id1, std::string_view nick1, std::int32_t id2,
                                    std::string_view nick2, std::int32_t troops, TimeOfDay time);
  std::optional<Screen> castleDefence(std::int32_t id1, std::string_view nick1, std::int32_t id2,
                                      std::string_view nick2, std::int32_t added, std::int32_t total,
                                      TimeOfDay time);
  std::optional<Screen> castleVacant();
  std::optional<Screen> weekStar(const Line& line);
  std::optional<Screen> dice(std::int32_t id, std::string_view nick, int value1, int value2);
  // Welcome texts, room description, owner's welcome, announcements.
  std::optional<Screen> rawPrivate(const Line& line);

  // Both screens ("清屏").
  void clearBoth();

 private:
  std::optional<Screen> show(Screen s, const Line& line);
  bool isOwn(std::int32_t id) const { return id == lines_.ownUserId(); }

  const ChatLines& lines_;
  ScreenModel public_{kPublicMaxRow};
  ScreenModel private_{kPrivateMaxRow};
};

}  // namespace chat
