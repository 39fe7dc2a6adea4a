/*
 * Shows horn lines in a frame: a caption strip with the horn picture, the send link and the scroll
 * switch, above a ChatScreen bordered by up to eight pictures from Picture/Laba/. Lines go into
 * model_, which the screen shows. showHorn turns a HornShow into a line through chat::hornLine and
 * lines_, showLine appends a finished line, and either can clear first. placeScreen fits the
 * screen inside the borders on each resize, and paintEvent draws the pieces around it. Missing
 * pictures are skipped, with one-pixel borders in their place.
 */
#include "gui/room/gifts/horn_frame.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/plain_label.h"
#include "gui/room/chat_screen.h"

namespace gui::room {
namespace {

// Indexed by the Piece enum below, so both lists must keep the same order.
constexpr const char* kFramePictures[] = {"labaTop-L.png", "labaTop-M.png", "labaTop-R.png", "labaM-L.png",
                                          "LabaM-R.png",   "labadown-L.png", "labadown-M.png", "labadown-R.png"};
enum Piece { kTopL, kTopM, kTopR, kMidL, kMidR, kDownL, kDownM, kDownR };

}  // namespace

HornFrame::HornFrame(QWidget* parent, const chat::ChatLines& lines, const QString& programFolder)
    : QWidget(parent), lines_(lines), programFolder_(programFolder) {
  setObjectName("frmLaba");
  resize(kSize);
  setMinimumHeight(kSize.height() / 2);
  const QString folder = programFolder + "Picture/Laba/";
  for (std::size_t i = 0; i < frame_.size(); ++i) {
    // Missing files leave null pixmaps, which placeScreen and paintEvent treat as absent pieces.
    if (QFile::exists(folder + kFramePictures[i])) frame_[i] = QPixmap(folder + kFramePictures[i]);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  caption_ = new QWidget(this);
  caption_->setObjectName("pnlLabaCaption");
  caption_->setFixedHeight(kCaptionHeight);
  auto* row = new QHBoxLayout(caption_);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(4);
  hornPicture_ = plainLabel(QString(), caption_);
  hornPicture_->setObjectName("imgLaba");
  if (QFile::exists(folder + "laba.png")) hornPicture_->setPixmap(QPixmap(folder + "laba.png"));
  row->addWidget(hornPicture_);
  sendHorn_ = new QToolButton(caption_);
  sendHorn_->setObjectName("lblSendLaba");
  sendHorn_->setText("发送喇叭");
  sendHorn_->setAutoRaise(true);
  sendHorn_->setCursor(Qt::PointingHandCursor);
  sendHorn_->setStyleSheet("color:white;text-decoration:underline;");
  row->addWidget(sendHorn_);
  row->addStretch(1);
  scroll_ = new QToolButton(caption_);
  scroll_->setObjectName("btnScroll");
  scroll_->setAutoRaise(true);
  row->addWidget(scroll_);
  column->addWidget(caption_);

  panel_ = new QWidget(this);
  panel_->setObjectName("pnlLaba");
  column->addWidget(panel_, 1);
  // A child of panel_, so the geometry placeScreen gives it is relative to panel_.
  screen_ = new ChatScreen(panel_, model_, programFolder);
  screen_->setObjectName("wbLaba");
  screen_->setContextMenuPolicy(Qt::NoContextMenu);

  connect(sendHorn_, &QToolButton::clicked, this, &HornFrame::sendHornRequested);
  connect(scroll_, &QToolButton::clicked, this, [this] {
    // The button flips the model's autoScroll directly, then its icon and tooltip are updated.
    model_.autoScroll = !model_.autoScroll;
    showScrollState();
  });
  connect(screen_, &ChatScreen::roomLinkClicked, this, &HornFrame::enterRoomRequested);
  // Sets the button's first icon and tooltip for the starting autoScroll value.
  showScrollState();
}

// Deleted here, during HornFrame's own destructor. Otherwise, as panel_'s child, it would go only
// in QWidget's destructor, after model_, which it was built with, is gone.
HornFrame::~HornFrame() { delete screen_; }

void HornFrame::setCaptionShown(bool shown) { caption_->setVisible(shown); }

void HornFrame::showHorn(const chat::HornShow& horn, bool clearFirst) {
  if (clearFirst) model_.clearAll();
  const chat::ChatLines::Horn parts =
      chat::hornLine(horn, programFolder_.toStdString(), [](const std::string& file) { return QFile::exists(QString::fromStdString(file)); });
  model_.append(lines_.showHornLine(parts));
}

void HornFrame::showLine(const chat::Line& line, bool clearFirst) {
  if (clearFirst) model_.clearAll();
  model_.append(line);
}

void HornFrame::showScrollState() {
  const QString folder = programFolder_ + "Picture/Laba/";
  // Scrolling on shows the scroll picture and offers to lock; off, the lock offers to scroll.
  const QString picture = folder + (model_.autoScroll ? "Scroll.png" : "Lock.png");
  scroll_->setIcon(QFile::exists(picture) ? QIcon(picture) : QIcon());
  // Text is shown only when the picture is missing, so the button stays visible and usable.
  if (!QFile::exists(picture)) scroll_->setText(model_.autoScroll ? "锁" : "滚");
  scroll_->setToolTip(model_.autoScroll ? "锁屏" : "滚屏");
}

void HornFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeScreen();
}

void HornFrame::placeScreen() {
  // Inside the frame: the side pictures' widths and the top and bottom pictures' heights
  // are the borders (with none, a border of one pixel).
  const int side = frame_[kMidR].isNull() ? 1 : frame_[kMidR].width() - 1;
  // The top picture also lies under the caption, so only its part below the caption counts: 40
  // high with a 20-pixel caption gives 20, and never less than 1.
  const int top = frame_[kTopL].isNull() ? 1 : std::max(1, frame_[kTopL].height() - kCaptionHeight);
  const int bottom = frame_[kDownL].isNull() ? 1 : frame_[kDownL].height();
  const QRect inside = panel_->geometry();
  // Sizes stop at 0, so a panel smaller than its borders gives an empty screen rather than a
  // negative size.
  screen_->setGeometry(side, top, std::max(0, inside.width() - 2 * side), std::max(0, inside.height() - top - bottom));
}

void HornFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = panel_->geometry();
  const int w = r.width();
  const int h = r.height();
  // The origin moves to panel_, so the pieces line up with the area placeScreen uses.
  p.translate(r.topLeft());
  auto piece = [this](Piece i) -> const QPixmap& { return frame_[i]; };
  // topH is 0 without a top-left picture, and then no top row is drawn.
  const int topH = piece(kTopL).isNull() ? 0 : std::max(0, piece(kTopL).height() - kCaptionHeight);
  // A null pixmap's height is 0, so a missing bottom-left piece gives no bottom row.
  const int downH = piece(kDownL).height();
  // Corners keep their size, the middles stretch between them.
  if (!piece(kTopM).isNull() && topH > 0) {
    // The stretched middle is drawn first, and the corners over its ends.
    p.drawPixmap(QRect(piece(kTopL).width(), 0, w - piece(kTopL).width() - piece(kTopR).width(), topH), piece(kTopM));
    p.drawPixmap(QRect(0, 0, piece(kTopL).width(), topH), piece(kTopL));
    p.drawPixmap(QRect(w - piece(kTopR).width(), 0, piece(kTopR).width(), topH), piece(kTopR));
  }
  // The sides run between the top and bottom rows.
  if (!piece(kMidL).isNull()) p.drawPixmap(QRect(0, topH, piece(kMidL).width(), h - topH - downH), piece(kMidL));
  if (!piece(kMidR).isNull()) {
    p.drawPixmap(QRect(w - piece(kMidR).width(), topH, piece(kMidR).width(), h - topH - downH), piece(kMidR));
  }
  if (!piece(kDownM).isNull()) {
    p.drawPixmap(QRect(piece(kDownL).width(), h - downH, w - piece(kDownL).width() - piece(kDownR).width(), downH),
                 piece(kDownM));
    // The bottom corners are drawn at their natural size.
    p.drawPixmap(QPoint(0, h - downH), piece(kDownL));
    p.drawPixmap(QPoint(w - piece(kDownR).width(), h - downH), piece(kDownR));
  }
  // The caption strip lies on the top pictures.
  if (caption_->isVisible() && !piece(kTopM).isNull()) {
    // The transform is reset so this stripe covers the widget's own top, across its full width,
    // under the caption.
    p.resetTransform();
    p.drawPixmap(QRect(0, 0, width(), kCaptionHeight), piece(kTopM));
  }
}

}  // namespace gui::room
