#pragma once
// GiftWindows: the room window's gift frames and dialogs in one place. It makes the gift
// panel, the horn screen, the luxury strip and the lucky-gift bar (the room window places
// them), opens the dialogs, plays the effect sounds and shakes the room's content. What the
// user chooses goes to GiftRequests; what the room decides arrives through the show and
// ask members below, each drawing or asking only. The chat frame's switches decide whether
// a sound plays ("屏蔽礼品音效") and whether the content shakes ("屏蔽Flash").

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "chat/chat_line.h"
#include "chat/luxury_strip.h"
#include "gifts/batch_gift.h"
#include "gui/room/gifts/gift_words_dialog.h"

class QWidget;

namespace chat {
class ChatLines;
class EmotionTable;
struct HornShow;
}  // namespace chat
namespace config {
class ChatCfg;
}
namespace gifts {
class GiftCatalogue;
class GiftDetail;
class SealCatalogue;
}  // namespace gifts
namespace media {
class EffectSound;
}

namespace gui::room {

class ChatFrame;
class ContentShake;
class GiftHistoryWindow;
class GiftPanel;
class GiftRequests;
class HornComposer;
class HornFrame;
class LuckyBarFrame;
class LuxuryStripFrame;

class GiftWindows : public QObject {
  Q_OBJECT
 public:
  struct Setup {
    QWidget* window = nullptr;   // the room window: dialogs are centred over it
    QWidget* content = nullptr;  // what the shake moves
    QString programFolder;       // ends with '/'
    const gifts::GiftCatalogue* gifts = nullptr;
    const gifts::SealCatalogue* seals = nullptr;
    const chat::ChatLines* lines = nullptr;
    const chat::EmotionTable* emotions = nullptr;
    config::ChatCfg* settings = nullptr;  // the quick gift is kept there; none: not kept
    const base::Clock* clock = nullptr;
    // The own user and room, for the horn composer.
    std::function<std::uint32_t()> ownId;
    std::function<std::string()> ownNick;
    std::uint32_t roomId = 0;
  };

  explicit GiftWindows(Setup setup);
  ~GiftWindows() override;

  // The frames, made here and placed by the room window.
  GiftPanel* makePanel(QWidget* parent);
  HornFrame* makeHornFrame(QWidget* parent);
  LuxuryStripFrame* makeLuxuryStrip(QWidget* parent);
  // The bar lies over the top of the chat frame's private screen.
  LuckyBarFrame* makeLuckyBar(ChatFrame* chat);
  void setRequests(GiftRequests* requests) { requests_ = requests; }

  GiftPanel* panel() const { return panel_; }
  HornFrame* hornFrame() const { return horn_; }
  LuxuryStripFrame* luxuryStrip() const { return luxury_; }
  LuckyBarFrame* luckyBar() const { return lucky_; }
  ContentShake* shake() const { return shake_; }
  media::EffectSound& sounds();
  // The open dialogs, or null.
  HornComposer* composer() const;
  GiftHistoryWindow* historyWindow() const;

  // --- what the room shows
  void showBalances(std::int32_t coins, std::int32_t points);
  void selectGiftReceiver(std::uint32_t userId, const std::string& nick);
  // A sound of the program folder, unless the chat frame mutes gift sounds.
  void playSound(const std::string& path);
  // Unless the chat frame blocks effects.
  void shakeWindow();
  void showHorn(const chat::HornShow& horn, bool clearFirst);
  void showHornNews(const chat::Line& line);
  // The same three for lines the room's gift desk has made already (safe HTML).
  void showLuxuryTable(const std::string& tableHtml);
  void showLuckyLine(const std::string& html);
  void showHornLine(const chat::Line& line, bool clearFirst);

  // --- dialogs
  bool askFireworks(const std::string& question);
  std::optional<GiftWordsDialog::Words> askDedication(bool askReceiver);
  void showBatchGift(const std::vector<gifts::BatchUser>& users, std::uint32_t ownId, bool seeHidden);
  void showExchange(std::int32_t points);
  void showSealDialog(std::uint32_t userId);
  void showGiftHistory(gifts::GiftDetail& history);
  void giftHistoryChanged();
  void showHornComposer();
  // The quick-gift window at `at` (global); its choice is kept in the settings.
  void showQuickGiftChooser(const QPoint& at);
  // A video panel's quick-gift button: the kept quick gift to that user.
  void sendQuickGift(std::uint32_t userId);

  void setChatFrame(ChatFrame* chat) { chat_ = chat; }

 Q_SIGNALS:
  // Links of the strip and the horn screen naming a room.
  void enterRoomRequested(int roomId);
  // The panel's buttons that the room answers with its own checks.
  void batchGiftRequested();
  void exchangeRequested();
  void historyRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool soundsOn() const;
  // Over the top of the private screen, 1 pixel inside, 40 pixels high.
  void placeLuckyBar();
  bool effectsOn() const;

  Setup setup_;
  GiftRequests* requests_ = nullptr;
  ChatFrame* chat_ = nullptr;
  // The screen the lucky bar lies over. Its events are told apart without asking the chat
  // frame, which may be half destroyed while its children go.
  QPointer<QWidget> luckyScreen_;
  GiftPanel* panel_ = nullptr;
  HornFrame* horn_ = nullptr;
  LuxuryStripFrame* luxury_ = nullptr;
  LuckyBarFrame* lucky_ = nullptr;
  ContentShake* shake_ = nullptr;
  QPointer<HornComposer> composer_;
  QPointer<GiftHistoryWindow> history_;
  QPointer<QWidget> quickGift_;
  std::unique_ptr<media::EffectSound> sounds_;
};

}  // namespace gui::room
