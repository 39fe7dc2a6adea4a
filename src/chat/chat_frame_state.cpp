/*
 * Keeps the chat frame's state that is not drawing: whom a line goes to, when an auto reply is
 * due, and the settings menu's switches. ChatSettings holds references to the per-user
 * configuration and to the chat router. Each switch is written to the configuration and, for
 * scrolling, gift and enter/leave messages, also to the router, which keeps the two in step. The
 * two scrolling items are stored inverted: a checked "no scroll" item is a false IsRollPub or
 * IsRollPri. The remaining functions turn login data into toolbar visibility and a background
 * picture path.
 */
#include "chat/chat_frame_state.h"

#include "base/gbk.h"
#include "base/text.h"
#include "chat/chat_router.h"
#include "config/chat_cfg.h"

namespace chat {

void RecipientList::selectRecipient(std::int32_t userId, std::string_view nick) {
  // Index 0, the everyone entry, is not searched. A repeated id selects its existing entry and
  // keeps the nick stored first.
  for (std::size_t i = 1; i < items_.size(); ++i) {
    if (items_[i].userId == userId) {
      selected_ = i;
      return;
    }
  }
  // The nick is cut as a GBK field of at most kMaxNickBytes bytes and then converted back, so the
  // limit counts GBK bytes, not UTF-8 ones.
  items_.push_back({userId, base::gbkToUtf8(base::utf8ToGbkField(nick, kMaxNickBytes))});
  selected_ = items_.size() - 1;
}

void RecipientList::selectIndex(std::size_t index) {
  // An index past the end leaves the selection as it was.
  if (index < items_.size()) selected_ = index;
}

// Tags are dropped and only the text before the first CR LF is kept; a text that becomes empty
// stops all replies, because replyTo needs text.
void AutoReply::setText(std::string_view text) { text_ = base::stripTags(text); }

std::optional<std::int32_t> AutoReply::replyTo(std::int32_t fromId, std::int32_t toId, std::int32_t ownId,
                                               bool incomingIsAutoReply) const {
  // No reply when switched off, when there is no text, to an auto reply, to a line for someone
  // else, or to a line from the own user.
  if (!enabled || text_.empty() || incomingIsAutoReply || toId != ownId || fromId == ownId) {
    return std::nullopt;
  }
  return fromId;
}

// Captions and keys cover every enum value; the empty string comes back only for a value outside
// the enum.
const char* chatSettingCaption(ChatSetting s) {
  switch (s) {
    case ChatSetting::kNoScrollPublic: return "禁止公屏滚动";
    case ChatSetting::kNoScrollPrivate: return "禁止私屏滚动";
    case ChatSetting::kHideGifts: return "屏蔽送礼消息";
    case ChatSetting::kMuteGiftSounds: return "屏蔽礼品音效";
    case ChatSetting::kHideHorn: return "屏蔽喇叭消息";
    case ChatSetting::kHideEnterLeave: return "屏蔽进出消息";
    case ChatSetting::kHideFlash: return "屏蔽Flash";
  }
  return "";
}

const char* chatSettingKey(ChatSetting s) {
  switch (s) {
    case ChatSetting::kNoScrollPublic: return "IsRollPub";
    case ChatSetting::kNoScrollPrivate: return "IsRollPri";
    case ChatSetting::kHideGifts: return "IsMessageGive";
    case ChatSetting::kMuteGiftSounds: return "IsAudioGive";
    case ChatSetting::kHideHorn: return "IsMessageLaba";
    case ChatSetting::kHideEnterLeave: return "IsMessageInto";
    case ChatSetting::kHideFlash: return "IsFlash";
  }
  return "";
}

ChatSettings::ChatSettings(config::ChatCfg& cfg, ChatRouter& router) : cfg_(cfg), router_(router) {}

void ChatSettings::applyFromConfig() {
  // The router's screens take the stored scrolling flags directly; the menu shows them inverted.
  // Gift sounds, horn and Flash have no router state and are read through isChecked.
  router_.publicScreen().autoScroll = cfg_.isRollPub();
  router_.privateScreen().autoScroll = cfg_.isRollPri();
  router_.hideGiftMessages = cfg_.isMessageGive();
  router_.hideEnterLeave = cfg_.isMessageInto();
}

bool ChatSettings::isChecked(ChatSetting s) const {
  switch (s) {
    // IsRollPub true means the public screen scrolls, so the "no scroll" item is unchecked.
    case ChatSetting::kNoScrollPublic: return !cfg_.isRollPub();
    case ChatSetting::kNoScrollPrivate: return !cfg_.isRollPri();
    case ChatSetting::kHideGifts: return cfg_.isMessageGive();
    case ChatSetting::kMuteGiftSounds: return cfg_.isAudioGive();
    case ChatSetting::kHideHorn: return cfg_.isMessageLaba();
    case ChatSetting::kHideEnterLeave: return cfg_.isMessageInto();
    case ChatSetting::kHideFlash: return cfg_.isFlash();
  }
  return false;
}

// Flips the stored value, not the screen's current scrolling: after a floating button stopped a
// screen, the item still flips from what is stored.
void ChatSettings::toggle(ChatSetting s) { setChecked(s, !isChecked(s)); }

void ChatSettings::setChecked(ChatSetting s, bool checked) {
  // Only the item's own effect: a screen stopped or started by its floating "滚屏" button
  // keeps that state while another item changes.
  switch (s) {
    case ChatSetting::kNoScrollPublic:
      // Checked means no scrolling, so both the key and the screen get the negation.
      cfg_.setIsRollPub(!checked);
      router_.publicScreen().autoScroll = !checked;
      break;
    case ChatSetting::kNoScrollPrivate:
      cfg_.setIsRollPri(!checked);
      router_.privateScreen().autoScroll = !checked;
      break;
    case ChatSetting::kHideGifts:
      cfg_.setIsMessageGive(checked);
      router_.hideGiftMessages = checked;
      break;
    // These three change only the configuration; their effect is read through the *Enabled
    // accessors.
    case ChatSetting::kMuteGiftSounds: cfg_.setIsAudioGive(checked); break;
    case ChatSetting::kHideHorn: cfg_.setIsMessageLaba(checked); break;
    case ChatSetting::kHideEnterLeave:
      cfg_.setIsMessageInto(checked);
      router_.hideEnterLeave = checked;
      break;
    case ChatSetting::kHideFlash: cfg_.setIsFlash(checked); break;
  }
}

RightsButtons rightsButtons(bool exchangeRight, std::uint8_t ownLevel) {
  constexpr std::uint8_t kGuestLevel = 16;
  // Only level 16 counts as a guest. Example: level 16 with the exchange right gives {true, false,
  // false}, and any other level gives {true, true, true}.
  const bool registered = ownLevel != kGuestLevel;
  return {exchangeRight, registered, registered};
}

std::string publicBackgroundFile(std::string_view roomPictureBase, std::int32_t roomNumber,
                                 std::string_view programFolder) {
  // The screens load nothing from outside the machine, so an address is not followed.
  if (roomPictureBase.empty() || roomPictureBase.find("://") != std::string_view::npos) return {};
  std::string file(roomPictureBase);
  // front() is safe because the prefix is not empty here. Example: prefix "rooms/", folder
  // "/opt/x/" and room 12 give "/opt/x/rooms/12.jpg".
  if (file.front() != '/') file = std::string(programFolder) + file;
  return file + std::to_string(roomNumber) + ".jpg";
}

}  // namespace chat
