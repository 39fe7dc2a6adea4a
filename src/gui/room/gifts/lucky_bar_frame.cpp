/*
 * Shows lucky-gift result lines in a narrow chat screen with up and down arrow buttons, and stays
 * hidden until showLuckLine brings it up. Each use (a button click, a mouse press, or focus or a
 * click on the screen) and each new line report the time to timers_. A 100 ms poll then asks
 * timers_ what is due, either scrolling a line or hiding the frame. A second, fast timer carries
 * out each line scroll as small scrollBy steps run in the page.
 */
#include "gui/room/gifts/lucky_bar_frame.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QToolButton>

#include "gui/room/chat_screen.h"

namespace gui::room {
namespace {

constexpr int kCheckMs = 100;
constexpr QSize kButtonSize(18, 13);

}  // namespace

LuckyBarFrame::LuckyBarFrame(QWidget* parent, const QString& programFolder, const base::Clock& clock)
    : QWidget(parent), clock_(clock) {
  setObjectName("frmLuckGift");
  resize(kSize);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#frmLuckGift{background:#e9f3ff;}");
  model_.autoScroll = true;
  screen_ = new ChatScreen(this, model_, programFolder);
  screen_->setObjectName("wbLuckGift");
  screen_->setContextMenuPolicy(Qt::NoContextMenu);
  screen_->installEventFilter(this);
  const QString background = programFolder + "Picture/Room/GiftLuckBG.png";
  if (QFile::exists(background)) model_.setBackground(background.toStdString());
  connect(screen_, &ChatScreen::pageReady, this, [this] {
    // No scroll bar: the bar scrolls by its buttons and its timer only.
    screen_->runOwnScript("document.body.style.overflow='hidden';document.body.style.backgroundColor='#e9f3ff';", {});
  });
  auto button = [this](const char* name, const QString& arrow) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(arrow);
    b->setFixedSize(kButtonSize);
    b->setAutoRaise(true);
    return b;
  };
  up_ = button("btnup", "▲");
  down_ = button("btndown", "▼");
  connect(up_, &QToolButton::clicked, this, [this] {
    touched();
    scrollLine(-1);
  });
  connect(down_, &QToolButton::clicked, this, [this] {
    touched();
    scrollLine(1);
  });
  // The screen leaves room for the buttons: 547 - 18 - 2 = 527 pixels wide. The buttons sit at x =
  // 528, the up one 4 pixels from the top and the down one at y = 42 - 13 - 4 = 25.
  screen_->setGeometry(0, 0, kSize.width() - kButtonSize.width() - 2, kSize.height());
  up_->move(kSize.width() - kButtonSize.width() - 1, 4);
  down_->move(kSize.width() - kButtonSize.width() - 1, kSize.height() - kButtonSize.height() - 4);

  check_ = new QTimer(this);
  check_->setInterval(kCheckMs);
  connect(check_, &QTimer::timeout, this, &LuckyBarFrame::checkTimers);
  scroll_ = new QTimer(this);
  scroll_->setInterval(kStepMs);
  // Each tick scrolls 4 pixels in the set direction, and after kSteps ticks the timer stops, so
  // one scrollLine moves 40 pixels in about 100 ms.
  connect(scroll_, &QTimer::timeout, this, [this] {
    screen_->runOwnScript(QString("window.scrollBy(0,%1);").arg(kStepPixels * scrollDirection_), {});
    if (--scrollStepsLeft_ <= 0) scroll_->stop();
  });
  hide();
}

// Deleting the screen in the body ends it while model_ still exists; if left to QWidget's
// destructor, the child would go only after model_ was destroyed.
LuckyBarFrame::~LuckyBarFrame() { delete screen_; }


void LuckyBarFrame::showLuckLine(const std::string& html) {
  raise();
  show();
  model_.append(chat::Line{chat::LineKind::kRaw, html, {}});
  timers_.lineShown(clock_.now());
  check_->start();
}

void LuckyBarFrame::checkTimers() {
  // Ticks again until nothing is due, so several actions that fell due between two polls are all
  // handled in one pass.
  for (auto due = timers_.tick(clock_.now()); due != chat::LuckyBarClock::Action::kNone;
       due = timers_.tick(clock_.now())) {
    if (due == chat::LuckyBarClock::Action::kScrollLine) scrollLine(1);
    if (due == chat::LuckyBarClock::Action::kHide) {
      hide();
      check_->stop();
    }
  }
}

void LuckyBarFrame::scrollLine(int direction) {
  // Restarting resets the step count, so a click during a scroll begins a fresh 40-pixel scroll in
  // the new direction.
  scrollDirection_ = direction < 0 ? -1 : 1;
  scrollStepsLeft_ = kSteps;
  scroll_->start();
}

void LuckyBarFrame::touched() { timers_.touched(clock_.now()); }

void LuckyBarFrame::mousePressEvent(QMouseEvent* event) {
  touched();
  QWidget::mousePressEvent(event);
}

bool LuckyBarFrame::eventFilter(QObject* watched, QEvent* event) {
  // A click inside the bar's view counts as use too; the web view takes its mouse events in
  // a child, so its focus is what tells.
  if (watched == screen_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
    touched();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace gui::room
