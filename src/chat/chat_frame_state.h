#pragma once
// The chat frame's state that is not drawing: the recipient list, the auto reply and the
// switches of the settings menu with the per-user keys that keep them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {
class ChatCfg;
}

namespace chat {

class ChatRouter;

class RecipientList {
 public:
  static constexpr std::size_t kMaxNickBytes = 30;
  struct Item {
    std::int32_t userId = 0;
    std::string nick;
  };

  RecipientList() : items_{{0, "大家"}} {}

  // Selects the user, adding him (nick cut to 30 GBK bytes) unless he is listed already.
  void selectRecipient(std::int32_t userId, std::string_view nick);
  void selectIndex(std::size_t index);
  std::int32_t recipientId() const { return items_[selected_].userId; }
  std::size_t selectedIndex() const { return selected_; }
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
  std::size_t selected_ = 0;
};

class AutoReply {
 public:
  bool enabled = false;
  // The answer of "设置回复内容": tags removed, cut at its first line.
  void setText(std::string_view text);
  const std::string& text() const { return text_; }
  // The user to answer when a line addressed to the own user was shown, or nullopt. Auto
  // replies are never answered, so two clients cannot answer each other for ever.
  std::optional<std::int32_t> replyTo(std::int32_t fromId, std::int32_t toId, std::int32_t ownId,
                                      bool incomingIsAutoReply) const;

 private:
  std::string text_;
};

// The settings menu. Captions in menu order; the two scrolling items show the inverse of
// IsRollPub and IsRollPri, the rest their key's value.
enum class ChatSetting {
  kNoScrollPublic,   // "禁止公屏滚动"  IsRollPub (inverted)
  kNoScrollPrivate,  // "禁止私屏滚动"  IsRollPri (inverted)
  kHideGifts,        // "屏蔽送礼消息"  IsMessageGive
  kMuteGiftSounds,   // "屏蔽礼品音效"  IsAudioGive
  kHideHorn,         // "屏蔽喇叭消息"  IsMessageLaba
  kHideEnterLeave,   // "屏蔽进出消息"  IsMessageInto
  kHideFlash,        // "屏蔽Flash"     IsFlash
};
inline constexpr ChatSetting kAllChatSettings[] = {
    ChatSetting::kNoScrollPublic, ChatSetting::kNoScrollPrivate, ChatSetting::kHideGifts,
    ChatSetting::kMuteGiftSounds, ChatSetting::kHideHorn,        ChatSetting::kHideEnterLeave,
    ChatSetting::kHideFlash};
const char* chatSettingCaption(ChatSetting setting);
const char* chatSettingKey(ChatSetting setting);

class ChatSettings {
 public:
  ChatSettings(config::ChatCfg& cfg, ChatRouter& router);

  // At creation: every item and both screens' scrolling from the configuration.
  void applyFromConfig();
  bool isChecked(ChatSetting setting) const;
  // A click on the item: the check state flips, is stored under its key and takes effect.
  void toggle(ChatSetting setting);
  // The item set to a check state (the scrolling items may differ from what is stored
  // while a floating scroll button has changed a screen).
  void setChecked(ChatSetting setting, bool checked);

  bool giftSoundEnabled() const { return !isChecked(ChatSetting::kMuteGiftSounds); }
  bool flashEnabled() const { return !isChecked(ChatSetting::kHideFlash); }
  bool hornEnabled() const { return !isChecked(ChatSetting::kHideHorn); }

 private:
  config::ChatCfg& cfg_;
  ChatRouter& router_;
};

// The toolbar buttons shown only to some: "积分兑换" with the right to exchange gift points
// (rights +362), "充值" and "礼品详情" to every registered user (a guest, level 16, has no
// account to pay into and sends no gifts).
struct RightsButtons {
  bool exchange = false;
  bool recharge = false;
  bool giftList = false;
  bool operator==(const RightsButtons&) const = default;
};
RightsButtons rightsButtons(bool exchangeRight, std::uint8_t ownLevel);

// The public screen's background: the room-picture prefix from the login reply, the room
// number and ".jpg", below the program folder when the prefix is relative. Empty for no
// prefix or an address of another machine.
std::string publicBackgroundFile(std::string_view roomPictureBase, std::int32_t roomNumber,
                                 std::string_view programFolder);

}  // namespace chat
