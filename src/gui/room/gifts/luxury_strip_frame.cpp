#include "gui/room/gifts/luxury_strip_frame.h"

#include <QVBoxLayout>

#include "gui/room/chat_screen.h"

namespace gui::room {

LuxuryStripFrame::LuxuryStripFrame(QWidget* parent, const gifts::GiftCatalogue& gifts,
                                   const chat::HtmlSanitizer& sanitizer, const QString& programFolder)
    : QWidget(parent), gifts_(gifts), sanitizer_(sanitizer), programFolder_(programFolder) {
  setObjectName("frmLuxury");
  setFixedHeight(kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  model_.autoScroll = false;
  screen_ = new ChatScreen(this, model_, programFolder, QStringLiteral("CSS/Runway.css"));
  screen_->setObjectName("wbLuxury");
  // No context menu on the strip.
  screen_->setContextMenuPolicy(Qt::NoContextMenu);
  layout->addWidget(screen_);
  connect(screen_, &ChatScreen::roomLinkClicked, this, &LuxuryStripFrame::enterRoomRequested);
  connect(screen_, &ChatScreen::pageReady, this, [this] {
    screen_->runOwnScript("document.body.style.overflow='hidden';", {});
    setScrollSpeed();
  });
}

LuxuryStripFrame::~LuxuryStripFrame() {
  // The screen is the model's sink: it goes first.
  delete screen_;
}

bool LuxuryStripFrame::showStripTable(const std::string& tableHtml) {
  if (tableHtml.empty()) return false;
  model_.clearAll();
  model_.append(chat::Line{chat::LineKind::kRaw, chat::scrollingStrip(tableHtml), {}});
  setScrollSpeed();
  return true;
}

void LuxuryStripFrame::setScrollSpeed() {
  if (!screen_->pageLoaded()) return;
  // The track moves its own width (the strip's width of lead-in plus the entries) once a
  // pass; the pass takes as long as 4 pixels every 50 ms need for it.
  screen_->runOwnScript("(function(){var t=document.querySelector('.LuxuryTrack');return t?t.scrollWidth:0;})()",
                        [this](const QVariant& width) {
                          const double seconds = chat::luxuryScrollSeconds(width.toInt());
                          screen_->runOwnScript(
                              QString("(function(){var t=document.querySelector('.LuxuryTrack');"
                                      "if(t)t.style.animationDuration='%1s';})()")
                                  .arg(seconds, 0, 'f', 2),
                              {});
                        });
}

}  // namespace gui::room
