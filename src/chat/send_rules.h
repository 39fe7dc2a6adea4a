#pragma once
// The checks a room makes before a chat message, a fun word or a dice throw leaves, with
// their refusal texts and intervals. Time comes from the injected clock; nothing sleeps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "chat/chat_router.h"
#include "chat/font_desc.h"

namespace chat {

// A refusal is shown as a system line of `kind` on `screen` and nothing is sent.
struct Refusal {
  std::string text;
  int kind = 3;
  Screen screen = Screen::kPrivate;
  bool operator==(const Refusal&) const = default;
};

inline constexpr std::uint8_t kLevelRegistered = 15;
inline constexpr std::uint8_t kLevelGuest = 16;

struct SenderFacts {
  std::uint8_t level = 0;
  std::uint8_t roomRole = 0;  // 0: no role in this room
  bool chatBanned = false;
};

struct RoomChatRules {
  std::uint32_t permissionBits = 0;  // 0 registered public, 1 registered private, 2 guest public, 3 guest private
  std::int32_t intervalSeconds = 0;
};

class ChatSendRules {
 public:
  explicit ChatSendRules(const base::Clock& clock) : clock_(clock), last_(clock.now()) {}

  // Entering the room starts the interval of registered users and guests.
  void enteredRoom() { last_ = clock_.now(); }

  // nullopt when the message may go; a message that passes restarts the interval.
  std::optional<Refusal> check(bool addresseePresent, bool whisper, const SenderFacts& sender,
                               const RoomChatRules& room);

 private:
  const base::Clock& clock_;
  base::TickMs last_;
};

// "发送系统语言时间间隔为2秒..." between fun words and flowers.
class FunWordPacer {
 public:
  static constexpr base::TickMs kIntervalMs = 2000;
  explicit FunWordPacer(const base::Clock& clock) : clock_(clock) {}
  std::optional<Refusal> check();

 private:
  const base::Clock& clock_;
  std::optional<base::TickMs> last_;
};

// Dice: not for registered users and guests without a room role; five seconds apart.
class DicePacer {
 public:
  static constexpr base::TickMs kIntervalMs = 5000;
  explicit DicePacer(const base::Clock& clock) : clock_(clock) {}
  std::optional<Refusal> check(const SenderFacts& sender);

 private:
  const base::Clock& clock_;
  std::optional<base::TickMs> last_;
};

// The numbers of flower words (100 + index) and fun words (200 + index) on the wire.
inline constexpr std::int32_t kFlowerWordBase = 100;
inline constexpr std::int32_t kFunWordBase = 200;
inline std::int32_t flowerWordNumber(std::size_t index) { return kFlowerWordBase + static_cast<std::int32_t>(index); }
inline std::int32_t funWordNumber(std::size_t index) { return kFunWordBase + static_cast<std::int32_t>(index); }

// Chat text travels in at most 1,000 GBK bytes.
inline constexpr std::size_t kMaxChatBytes = 1000;
inline constexpr const char* kTooLongText = "你发送的文本内容过大,将自动截断";
inline constexpr const char* kTooLongCaption = "提示";
struct CutText {
  std::string text;  // UTF-8, at most 1,000 bytes once in GBK
  bool wasCut = false;
};
CutText cutChatText(std::string_view utf8);

// What SendChatText hands to the room: nothing for an empty message; a whisper only when
// "悄悄" is checked and a user (not "大家") is the recipient.
struct OutgoingChat {
  std::int32_t recipientId = 0;
  bool whisper = false;
  std::string html;
  FontDesc font;
  bool autoReply = false;
};
std::optional<OutgoingChat> makeOutgoingChat(std::string_view html, std::int32_t recipientId,
                                             bool whisperChecked, const FontDesc& font, bool autoReply);

}  // namespace chat
