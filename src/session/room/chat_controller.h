#pragma once
// The room's chat without a window: received chat, whispers, fun words and dice become lines
// on the two screen models (through ChatRouter and ChatLines), the room's own lines arrive
// through the plain methods the window's RoomView forwards, and the send path runs the
// editor's HTML through cleaning, the chat rules and the 1,000-byte cut before the room
// session sends it. The window builds one per room, hands it to the session as its chat hook
// and calls attach() once the session exists. The forbidden words, the entry templates and
// the hall's star lists come with the room (what the hall handed it on entering).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "chat/chat_frame_state.h"
#include "chat/chat_input.h"
#include "chat/chat_lines.h"
#include "chat/chat_router.h"
#include "chat/send_rules.h"
#include "session/room/room_hooks.h"
#include "session/room/room_view.h"
#include "session/room/system_line.h"

namespace gifts {
class GiftCatalogue;
}
namespace chat {
class CustomWord;
class EmotionTable;
}  // namespace chat

namespace session {

class RoomSession;

struct ChatControllerSetup {
  std::string programFolder;  // ends with '/'
  const chat::EmotionTable* emotions = nullptr;     // required; shared, outlives the controller
  const chat::CustomWord* flowerWords = nullptr;    // required
  const chat::CustomWord* funWords = nullptr;       // required
  // The stars' gifts (picture and name of a star's entry line); none: no star lines.
  const gifts::GiftCatalogue* gifts = nullptr;
  std::string siteName;                       // the castle's name in castle lines
  // The local time of day for the own lines' time text.
  std::function<chat::TimeOfDay()> timeOfDay;
  chat::FileCheck exists = chat::cachingFileCheck(chat::diskFileCheck());
};

class ChatController : public RoomChatHooks {
 public:
  ChatController(const base::Clock& clock, ChatControllerSetup setup);

  // The room session this controller sends through and reads its users from.
  void attach(RoomSession& room);

  chat::ChatRouter& router() { return router_; }
  const chat::ChatLines& lines() const { return lines_; }
  chat::RecipientList& recipients() { return recipients_; }
  chat::AutoReply& autoReply() { return autoReply_; }
  const chat::EmotionTable& emotions() const { return *setup_.emotions; }
  const chat::CustomWord& flowerWords() const { return *setup_.flowerWords; }
  const chat::CustomWord& funWords() const { return *setup_.funWords; }
  std::int32_t ownUserId() const;
  // "大家" for 0, else the listed (or own) user's nick; empty for anybody else.
  std::string nickOf(std::int32_t id) const;

  // What the window's RoomView forwards.
  void showSystemLine(const SystemLine& line);
  void showHtmlLine(const std::string& html);
  // A visible user arrived: his entry line (from the room's entry templates), a line for
  // each week and month star he holds, and the castle lord's or lady's line.
  void userEntered(const proto::RoomUser& user);
  void userLeft(const proto::RoomUser& user, bool announce);
  void clearChatScreens() { router_.clearBoth(); }
  // The hall's castle news as a private-screen line: 1 the castle fell vacant, 2 it was
  // taken (troops from the block), 3 reinforced by the notice's value. Kind 0 has no line.
  void castleNotice(const CastleNotice& notice);
  // What a click on an entry line's "欢迎" sends as the room notice: the listed user's entry
  // text without the role picture, its tags removed, its first line. Nothing for a user no
  // longer listed or one whose title has no entry template.
  std::optional<std::string> welcomeNotice(std::int32_t userId) const;

  // Received records.
  void onRoomChat(const proto::RoomChat& m) override;
  void onRoomWhisper(const proto::RoomWhisper& m) override;
  void onRoomFunWord(const proto::RoomFunWord& m) override;
  void onRoomSendFunWordAck(const proto::RoomSendFunWordAck& m) override;
  void onRoomDice(const proto::RoomDice& m) override;

  // The editor's send: its body HTML, the font, the recipient list's choice and "悄悄".
  enum class SendResult : std::uint8_t { kInvalid = 0, kSent, kEmpty, kRefused, kNoRoom };
  SendResult sendEditorHtml(std::string_view bodyHtml, const chat::FontDesc& font, bool whisperChecked);
  // A ready message (quick phrase, auto reply) to a recipient.
  SendResult sendChatText(std::string_view html, std::int32_t recipientId, bool whisperChecked,
                          const chat::FontDesc& font, bool autoReply);
  // Flowers (100 + index) and fun words (200 + index) for the current recipient.
  SendResult sendFunWord(std::int32_t wordNumber);
  SendResult throwDice();

  // A message box the user must see ("提示", the cut notice); the frame shows it.
  std::function<void(const std::string& caption, const std::string& text)> onNotice;
  // The font auto replies go out in: the editor's.
  chat::FontDesc replyFont;

 private:
  bool listed(std::uint32_t id) const;
  chat::SenderFacts senderFacts() const;
  void refuse(const chat::Refusal& r);
  void maybeAutoReply(std::int32_t fromId, std::int32_t toId, bool incomingIsAutoReply);
  // The mask of the room's forbidden words, made again when the room's list changes.
  const chat::WordMask& wordMask();
  void starLines(const proto::RoomUser& user);

  const base::Clock& clock_;
  ChatControllerSetup setup_;
  chat::ChatLines lines_;
  chat::ChatRouter router_;
  chat::ChatSendRules sendRules_;
  chat::FunWordPacer funWordPacer_;
  chat::DicePacer dicePacer_;
  chat::WordMask wordMask_;
  std::string maskedWords_;
  chat::RecipientList recipients_;
  chat::AutoReply autoReply_;
  RoomSession* room_ = nullptr;
};

}  // namespace session
