/*
 * Holds the room's gift frames and dialogs and routes between them and the room. The make methods
 * create each frame and connect its signals either onward as this object's signals or, through
 * lambdas, to the GiftRequests given by setRequests. Every lambda checks requests_ first, so
 * choices made before setRequests are dropped. The show members draw only into frames already made
 * and do nothing otherwise. Dialogs are made on demand over setup_.window. The lucky bar follows
 * its chat screen through an event filter.
 */
#include "gui/room/gifts/gift_windows.h"

#include <QCursor>
#include <QEvent>
#include <QMessageBox>

#include "config/chat_cfg.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_detail.h"
#include "gui/room/chat_frame.h"
#include "gui/room/chat_screen.h"
#include "gui/room/gifts/batch_gift_dialog.h"
#include "gui/room/gifts/content_shake.h"
#include "gui/room/gifts/exchange_dialog.h"
#include "gui/room/gifts/gift_history_window.h"
#include "gui/room/gifts/gift_panel.h"
#include "gui/room/gifts/gift_requests.h"
#include "gui/room/gifts/horn_composer.h"
#include "gui/room/gifts/horn_frame.h"
#include "gui/room/gifts/lucky_bar_frame.h"
#include "gui/room/gifts/luxury_strip_frame.h"
#include "gui/room/gifts/quick_gift_window.h"
#include "gui/room/gifts/seal_dialog.h"
#include "media/audio/effect_sound.h"

namespace gui::room {
namespace {

constexpr int kLuckyBarHeight = 40;

}  // namespace

// Parented to the room window, so Qt deletes this object with it. The shake exists only when a
// content widget was given.
GiftWindows::GiftWindows(Setup setup) : QObject(setup.window), setup_(std::move(setup)) {
  if (setup_.content) shake_ = new ContentShake(setup_.content);
}

// Defined here, where EffectSound is a complete type, as the unique_ptr member's deleter requires.
GiftWindows::~GiftWindows() = default;

HornComposer* GiftWindows::composer() const { return composer_; }
GiftHistoryWindow* GiftWindows::historyWindow() const { return history_; }

media::EffectSound& GiftWindows::sounds() {
  // Made on first use, so a room that never plays a sound never creates the player.
  if (!sounds_) sounds_ = std::make_unique<media::EffectSound>();
  return *sounds_;
}

GiftPanel* GiftWindows::makePanel(QWidget* parent) {
  // setup_.gifts is dereferenced, so the catalogue must be set before a panel is made.
  panel_ = new GiftPanel(parent, *setup_.gifts, setup_.programFolder);
  connect(panel_, &GiftPanel::sendGiftRequested, this,
          [this](std::uint32_t receiver, std::int32_t count, std::int32_t giftId) {
            // Anonymity is read from the panel when the gift is sent, not when it was chosen.
            if (requests_) requests_->sendGift(receiver, count, giftId, panel_->anonymous());
          });
  connect(panel_, &GiftPanel::batchGiftRequested, this, &GiftWindows::batchGiftRequested);
  connect(panel_, &GiftPanel::exchangeRequested, this, &GiftWindows::exchangeRequested);
  connect(panel_, &GiftPanel::historyRequested, this, &GiftWindows::historyRequested);
  return panel_;
}

HornFrame* GiftWindows::makeHornFrame(QWidget* parent) {
  horn_ = new HornFrame(parent, *setup_.lines, setup_.programFolder);
  connect(horn_, &HornFrame::sendHornRequested, this, &GiftWindows::showHornComposer);
  connect(horn_, &HornFrame::enterRoomRequested, this, &GiftWindows::enterRoomRequested);
  return horn_;
}

LuxuryStripFrame* GiftWindows::makeLuxuryStrip(QWidget* parent) {
  // setup_.lines must be set here because its sanitizer is handed to the strip.
  luxury_ = new LuxuryStripFrame(parent, *setup_.gifts, setup_.lines->sanitizer(), setup_.programFolder);
  connect(luxury_, &LuxuryStripFrame::enterRoomRequested, this, &GiftWindows::enterRoomRequested);
  return luxury_;
}

LuckyBarFrame* GiftWindows::makeLuckyBar(ChatFrame* chat) {
  // This also sets chat_, so the sound and flash switches follow this chat frame from now on.
  chat_ = chat;
  lucky_ = new LuckyBarFrame(chat, setup_.programFolder, *setup_.clock);
  luckyScreen_ = chat->privateScreen();
  // Watching the screen lets the bar move with it whenever the chat layout resizes or moves it.
  luckyScreen_->installEventFilter(this);
  placeLuckyBar();
  return lucky_;
}

void GiftWindows::placeLuckyBar() {
  if (!lucky_ || !chat_) return;
  ChatScreen* screen = chat_->privateScreen();
  // The bar's parent is the chat frame, so the screen's origin is mapped into the chat frame's
  // coordinates.
  const QPoint topLeft = screen->mapTo(chat_, QPoint(0, 0));
  // The bar's own width, capped at the screen width minus 2 for the 1-pixel inset on each side. A
  // 300-pixel screen gives at most 298, and a 1-pixel screen gives 0.
  const int width = std::min(LuckyBarFrame::kSize.width(), std::max(0, screen->width() - 2));
  lucky_->setGeometry(topLeft.x() + 1, topLeft.y() + 1, width, kLuckyBarHeight);
}

bool GiftWindows::eventFilter(QObject* watched, QEvent* event) {
  // Only the QPointer's target is compared, without calling into the chat frame. Other objects'
  // events pass untouched.
  if (luckyScreen_ && watched == luckyScreen_.data() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    placeLuckyBar();
  }
  // The event is never consumed, so the screen still handles its own resize and move.
  return QObject::eventFilter(watched, event);
}

// With no chat frame set, sounds and shaking are on.
bool GiftWindows::soundsOn() const { return !chat_ || chat_->giftSoundEnabled(); }
bool GiftWindows::effectsOn() const { return !chat_ || chat_->flashEnabled(); }

void GiftWindows::showBalances(std::int32_t coins, std::int32_t points) {
  if (!panel_) return;
  panel_->setCoins(coins);
  panel_->setPoints(points);
}

void GiftWindows::selectGiftReceiver(std::uint32_t userId, const std::string& nick) {
  if (panel_) panel_->selectGiftTarget(userId, nick);
}

void GiftWindows::playSound(const std::string& path) {
  if (soundsOn()) sounds().play(path);
}

void GiftWindows::shakeWindow() {
  if (shake_ && effectsOn()) shake_->start();
}


void GiftWindows::showHorn(const chat::HornShow& horn, bool clearFirst) {
  if (horn_) horn_->showHorn(horn, clearFirst);
}

void GiftWindows::showHornNews(const chat::Line& line) {
  if (horn_) horn_->showLine(line);
}

void GiftWindows::showLuxuryTable(const std::string& tableHtml) {
  if (luxury_) luxury_->showStripTable(tableHtml);
}

void GiftWindows::showLuckyLine(const std::string& html) {
  if (!lucky_) return;
  // Placed again before each line, so the bar matches the screen's current geometry.
  placeLuckyBar();
  lucky_->showLuckLine(html);
}

void GiftWindows::showHornLine(const chat::Line& line, bool clearFirst) {
  if (horn_) horn_->showLine(line, clearFirst);
}

// Blocks in a nested event loop. Any answer other than Yes, including closing the box, returns
// false.
bool GiftWindows::askFireworks(const std::string& question) {
  return QMessageBox::question(setup_.window, "提示", QString::fromStdString(question),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Cancelling the dialog gives nullopt.
std::optional<GiftWordsDialog::Words> GiftWindows::askDedication(bool askReceiver) {
  return GiftWordsDialog::ask(setup_.window, askReceiver);
}

void GiftWindows::showBatchGift(const std::vector<gifts::BatchUser>& users, std::uint32_t ownId, bool seeHidden) {
  // A new dialog for each call. It is deleted when closed, and open() returns at once without
  // waiting for the choice.
  auto* dialog = new BatchGiftDialog(setup_.window, *setup_.gifts, gifts::BatchGiftList(users, ownId, seeHidden),
                                     setup_.programFolder);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &BatchGiftDialog::sendRequested, this, [this](const BatchGiftDialog::Choice& choice) {
    // panel_ is null when no panel was made, and the batch then goes out as not anonymous.
    if (requests_) requests_->sendBatch(choice.receivers, choice.count, choice.giftId, panel_ && panel_->anonymous());
  });
  dialog->open();
}

void GiftWindows::showExchange(std::int32_t points) {
  auto* dialog = new ExchangeDialog(setup_.window, points);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &ExchangeDialog::exchangeRequested, this,
          [this](std::int64_t amount, const std::string& password) {
            if (requests_) requests_->exchange(amount, password);
          });
  dialog->open();
}

void GiftWindows::showSealDialog(std::uint32_t userId) {
  // Without a seal catalogue no dialog opens.
  if (!setup_.seals) return;
  auto* dialog = new SealDialog(setup_.window, *setup_.seals, setup_.programFolder);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &SealDialog::sealChosen, this, [this, userId](std::int32_t sealId) {
    // userId is captured by value, so the seal goes to the user the dialog was opened for.
    if (requests_) requests_->addSeal(userId, sealId);
  });
  dialog->open();
}

void GiftWindows::showGiftHistory(gifts::GiftDetail& history) {
  // One history window is reused. If it is destroyed, the QPointer turns null and the next call
  // makes a new one. Refreshing before showing makes it show the current records.
  if (!history_) history_ = new GiftHistoryWindow(setup_.window, history);
  history_->refresh();
  history_->show();
  history_->raise();
}

void GiftWindows::giftHistoryChanged() {
  if (history_) history_->refresh();
}

void GiftWindows::showHornComposer() {
  // Only one composer at a time; a second request raises the open one. With WA_DeleteOnClose the
  // closed composer is deleted and composer_ turns null, so the next call builds a fresh one.
  if (composer_) return composer_->raise();
  // Missing callbacks give id 0 and an empty nick.
  HornComposer::Own own{setup_.ownId ? setup_.ownId() : 0, setup_.ownNick ? setup_.ownNick() : std::string(),
                        setup_.roomId};
  composer_ = new HornComposer(setup_.window, *setup_.lines, *setup_.emotions, setup_.programFolder, own,
                               [this](const proto::HornParams& params, const std::string& message) {
                                 if (requests_) requests_->sendHorn(params, message);
                               });
  composer_->setAttribute(Qt::WA_DeleteOnClose);
  composer_->open();
}

void GiftWindows::showQuickGiftChooser(const QPoint& at) {
  // Any earlier chooser is closed before the next opens.
  if (quickGift_) quickGift_->close();
  // Without settings the chooser starts at gift 0 with count 1.
  const std::int32_t id = setup_.settings ? setup_.settings->shortGiftId() : 0;
  const std::int32_t count = setup_.settings ? setup_.settings->shortGiftCount() : 1;
  auto* window = new QuickGiftWindow(setup_.window, *setup_.gifts, setup_.programFolder, id, count);
  connect(window, &QuickGiftWindow::chosen, this, [this](std::int32_t giftId, std::int32_t chosenCount) {
    if (!setup_.settings) return;
    // A gift id of 0 leaves the kept gift unchanged, while the count is stored whatever it is.
    if (giftId != 0) setup_.settings->setShortGiftId(giftId);
    setup_.settings->setShortGiftCount(chosenCount);
  });
  quickGift_ = window;
  window->move(at);
  window->show();
}

void GiftWindows::sendQuickGift(std::uint32_t userId) {
  if (!requests_) return;
  std::int32_t giftId = setup_.settings ? setup_.settings->shortGiftId() : 0;
  std::int32_t count = setup_.settings ? setup_.settings->shortGiftCount() : 1;
  // A kept gift no longer in the catalogue: one of the first short gift.
  if (!setup_.gifts->findGift(giftId)) {
    // If there are no short gifts, nothing is sent. Otherwise the first one goes with count 1,
    // whatever count was kept: a missing kept gift with a kept count of 10 sends the first short
    // gift once.
    const auto shortGifts = setup_.gifts->shortGifts();
    if (shortGifts.empty()) return;
    giftId = shortGifts.front()->giftId;
    count = 1;
  }
  // Anonymity follows the panel's switch; with no panel the gift is not anonymous.
  requests_->sendGift(userId, count, giftId, panel_ && panel_->anonymous());
}

}  // namespace gui::room
