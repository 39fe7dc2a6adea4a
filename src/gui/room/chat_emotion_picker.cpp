/*
 * Builds the emotion picker pop-up: a tab bar of the groups that chat::offeredInPicker accepts, an
 * EmotionGrid that draws the shown group's still pictures, a preview panel for the hovered face,
 * and page buttons. Choosing a tab re-renders the grid's strip of pages and goes back to page
 * zero, while the page buttons only change which slice of that strip is painted. The grid reads
 * page_ and hovered_ from the picker and reports pointer moves and clicks back through hover and
 * choose, which it may call as a friend. choose closes the picker before it emits emotionChosen
 * with the face's fileOrg path.
 */
#include "gui/room/chat_emotion_picker.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace gui::room {

namespace {

constexpr QSize kPickerSize(456, 240);
constexpr QSize kGridSize(451, 182);
constexpr int kPreviewSide = 91;
constexpr int kPictureSide = 20;  // the still pictures, centred in their 30-pixel cells
constexpr int kPreviewPictureSide = 60;
// The pixel size of one page of cells. With the 30-pixel cells and the 15 x 6 faces the comments
// describe, a page is 450 x 180, which leaves the 451 x 182 grid room for its closing right and
// bottom lines.
constexpr int kPageWidth = chat::kEmotionColumns * chat::kEmotionCellSize;
constexpr int kPageHeight = chat::kEmotionRows * chat::kEmotionCellSize;
// The grid's lines and the hovered cell's outline (colour values 13816530 and 16744448).
const QColor kGridColour(210, 210, 210);
const QColor kHoverColour(0, 128, 255);

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The cells of the shown page: every page of the group is drawn once into one strip of
// pages side by side, and the grid shows the current page's slice of it.
class EmotionGrid : public QWidget {
 public:
  // Mouse tracking makes mouseMoveEvent arrive without a button held, and that drives the hover
  // preview.
  explicit EmotionGrid(ChatEmotionPicker& picker) : QWidget(&picker), picker_(picker) {
    setObjectName("emotionGrid");
    setFixedSize(kGridSize);
    setMouseTracking(true);
  }

  // The strip is always at least one page wide, so a null or empty group still gives a white
  // pixmap that paintEvent can slice. Face k goes to page p, column c and row r from
  // chat::emotionCell and is drawn at x = p * kPageWidth + c * cell size + inset. With 30-pixel
  // cells the inset is (30 - 20) / 2 = 5. A still picture that fails to load leaves its cell
  // blank.
  void render(const chat::EmotionGroup* group) {
    const int pages = group ? chat::emotionPageCount(group->faces.size()) : 0;
    pages_ = QPixmap(std::max(1, pages) * kPageWidth, kPageHeight);
    pages_.fill(Qt::white);
    if (!group) return update();
    QPainter p(&pages_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int inset = (chat::kEmotionCellSize - kPictureSide) / 2;
    for (std::size_t k = 0; k < group->faces.size(); ++k) {
      const chat::EmotionCell cell = chat::emotionCell(static_cast<int>(k));
      const QPixmap still(q(group->faces[k].fileFixed));
      if (still.isNull()) continue;
      p.drawPixmap(QRect(cell.page * kPageWidth + cell.column * chat::kEmotionCellSize + inset,
                         cell.row * chat::kEmotionCellSize + inset, kPictureSide, kPictureSide),
                   still);
    }
    update();
  }

 protected:
  // Copies the current page's slice of the strip, then draws columns + 1 vertical lines and rows +
  // 1 horizontal lines so the grid is closed on every side. The hover outline uses only the row
  // and column of the hovered index, because the slice already is the current page.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(0, 0, pages_, picker_.page() * kPageWidth, 0, kPageWidth, kPageHeight);
    p.setPen(kGridColour);
    for (int c = 0; c <= chat::kEmotionColumns; ++c) {
      p.drawLine(c * chat::kEmotionCellSize, 0, c * chat::kEmotionCellSize, kPageHeight);
    }
    for (int r = 0; r <= chat::kEmotionRows; ++r) {
      p.drawLine(0, r * chat::kEmotionCellSize, kPageWidth, r * chat::kEmotionCellSize);
    }
    if (picker_.hovered() >= 0) {
      const chat::EmotionCell cell = chat::emotionCell(picker_.hovered());
      p.setPen(kHoverColour);
      p.drawRect(cell.column * chat::kEmotionCellSize, cell.row * chat::kEmotionCellSize,
                 chat::kEmotionCellSize, chat::kEmotionCellSize);
    }
  }
  void mouseMoveEvent(QMouseEvent* event) override { picker_.hover(faceAt(event->position().toPoint())); }
  // Only the left button acts. hover runs first, so the preview matches the face under the
  // pointer, and choose runs only when the point is over a face.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const int face = faceAt(event->position().toPoint());
    picker_.hover(face);
    if (face >= 0) picker_.choose(face);
  }
  void leaveEvent(QEvent*) override { picker_.hover(-1); }

 private:
  // Returns -1 when there is no group. Otherwise chat::emotionAt maps the grid point, the current
  // page and the group's face count to a face index.
  int faceAt(const QPoint& at) const {
    const chat::EmotionGroup* group = picker_.currentGroup();
    return group ? chat::emotionAt(picker_.page(), at.x(), at.y(), group->faces.size()) : -1;
  }

  ChatEmotionPicker& picker_;
  QPixmap pages_;
};

// Qt::Popup is what closes the picker on a click elsewhere. The white palette together with
// autofill gives the window its white background.
ChatEmotionPicker::ChatEmotionPicker(QWidget* parent, const chat::EmotionTable& emotions)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("emotionPicker");
  setWindowTitle("选择表情");
  setFixedSize(kPickerSize);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  // groups_ holds pointers into the table, so the EmotionTable must outlive the picker. Tab i
  // always shows groups_[i], because the tabs are added in the same order.
  for (const chat::EmotionGroup& group : emotions.groups()) {
    if (chat::offeredInPicker(group)) groups_.push_back(&group);
  }
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("emotionGroups");
  tabs_->setGeometry(1, 1, 454, 21);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  for (const chat::EmotionGroup* group : groups_) tabs_->addTab(q(group->name));

  grid_ = new EmotionGrid(*this);
  grid_->move(2, 24);

  // As a child of the grid, the preview is placed in grid coordinates. It starts hidden at the
  // grid's top-right corner.
  preview_ = new QWidget(grid_);
  preview_->setObjectName("emotionPreview");
  preview_->setFixedSize(kPreviewSide, kPreviewSide);
  preview_->setStyleSheet("#emotionPreview{background:white;border:1px solid #0080ff;}");
  preview_->setAttribute(Qt::WA_StyledBackground);
  // The grid keeps following the pointer over the panel.
  preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
  previewPicture_ = new QLabel(preview_);
  previewPicture_->setGeometry((kPreviewSide - kPreviewPictureSide) / 2, 4, kPreviewPictureSide,
                               kPreviewPictureSide);
  previewPicture_->setAlignment(Qt::AlignCenter);
  previewTip_ = new QLabel(preview_);
  previewTip_->setObjectName("emotionTip");
  previewTip_->setTextFormat(Qt::PlainText);
  previewTip_->setGeometry(1, 4 + kPreviewPictureSide + 2, kPreviewSide - 2, 20);
  previewTip_->setAlignment(Qt::AlignCenter);
  preview_->move(kGridSize.width() - kPreviewSide, 0);
  preview_->hide();

  // The button strip starts below the grid: 24 + 182 + 6 = 212.
  const int stripTop = 24 + kGridSize.height() + 6;
  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName("lblPage");
  pageLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pageLabel_->setGeometry(230, stripTop, 70, 24);
  auto button = [this, stripTop](const char* name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(left, stripTop, 46, 24);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  previous_ = button("btnPrevPage", "上页", 308);
  next_ = button("btnNextPage", "下页", 356);
  close_ = button("btnClose", "关闭", 404);
  connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  // This connects after the tabs exist, so the first tab's currentChanged is not received, and the
  // explicit showGroup call renders the starting group. With no offered groups the index is -1,
  // the grid stays blank and the label reads "0/0".
  connect(tabs_, &QTabBar::currentChanged, this, &ChatEmotionPicker::showGroup);
  showGroup(tabs_->currentIndex());
}

ChatEmotionPicker::~ChatEmotionPicker() = default;

QWidget* ChatEmotionPicker::grid() const { return grid_; }

const chat::EmotionGroup* ChatEmotionPicker::currentGroup() const {
  const int tab = tabs_->currentIndex();
  return tab >= 0 && tab < static_cast<int>(groups_.size()) ? groups_[static_cast<std::size_t>(tab)] : nullptr;
}

int ChatEmotionPicker::pageCount() const {
  const chat::EmotionGroup* group = currentGroup();
  return group ? chat::emotionPageCount(group->faces.size()) : 0;
}

// The tab index argument is ignored and currentGroup reads it again. render must come before
// showPage, because showPage repaints from the new strip.
void ChatEmotionPicker::showGroup(int) {
  grid_->render(currentGroup());
  page_ = 0;
  showPage(0);
}

// Clamps into the valid range. For example, with 3 pages a request for page 5 shows page 2 as
// "3/3", and with 0 pages it shows page 0 as "0/0" with both buttons disabled. The hover is
// dropped because a hovered index belongs to the page that was just left.
void ChatEmotionPicker::showPage(int page) {
  const int pages = pageCount();
  page_ = std::clamp(page, 0, std::max(0, pages - 1));
  pageLabel_->setText(QString::asprintf("%d/%d", pages == 0 ? 0 : page_ + 1, pages));
  previous_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < pages);
  hover(-1);
  grid_->update();
}

// Returns early for the same face, so moving within one cell does not restart the preview movie.
// Indices outside the group are turned into -1, which hides the panel and stops the movie.
void ChatEmotionPicker::hover(int face) {
  if (face == hovered_) return;
  hovered_ = face;
  grid_->update();
  const chat::EmotionGroup* group = currentGroup();
  if (face < 0 || !group || face >= static_cast<int>(group->faces.size())) {
    hovered_ = -1;
    preview_->hide();
    if (previewMovie_) previewMovie_->stop();
    return;
  }
  const chat::EmotionInfo& info = group->faces[static_cast<std::size_t>(face)];
  // chat::previewPlaceFor picks the corner from the face's column. kStay leaves the panel where it
  // was last moved.
  switch (chat::previewPlaceFor(chat::emotionCell(face).column)) {
    case chat::PreviewPlace::kTopRight: preview_->move(kGridSize.width() - kPreviewSide, 0); break;
    case chat::PreviewPlace::kTopLeft: preview_->move(0, 0); break;
    case chat::PreviewPlace::kStay: break;
  }
  // The full picture moves; one larger than the place is shown smaller, never cut.
  delete previewMovie_;
  previewMovie_ = nullptr;
  previewPicture_->clear();
  // Falls back to the still picture when the full one is missing on disk.
  const QString full = q(QFileInfo::exists(q(info.fileOrg)) ? info.fileOrg : info.fileFixed);
  auto* movie = new QMovie(full, QByteArray(), this);
  if (movie->isValid()) {
    movie->jumpToFrame(0);
    const QSize natural = movie->currentImage().size();
    // Only pictures larger than 60 pixels are shrunk, keeping their aspect ratio. For example, 120
    // x 80 becomes 60 x 40, while 40 x 30 stays unchanged.
    if (natural.width() > kPreviewPictureSide || natural.height() > kPreviewPictureSide) {
      movie->setScaledSize(natural.scaled(kPreviewPictureSide, kPreviewPictureSide, Qt::KeepAspectRatio));
    }
    previewMovie_ = movie;
    previewPicture_->setMovie(movie);
    movie->start();
  } else {
    // An unreadable picture leaves the label empty, but the tip and the panel are still shown.
    delete movie;
  }
  previewTip_->setText(q(info.tip));
  preview_->show();
  preview_->raise();
}

// Ignores indices outside the current group. When the owner has set Qt::WA_DeleteOnClose, close()
// only schedules deletion, so the emit below still runs on a live object.
void ChatEmotionPicker::choose(int face) {
  const chat::EmotionGroup* group = currentGroup();
  if (!group || face < 0 || face >= static_cast<int>(group->faces.size())) return;
  const QString file = q(group->faces[static_cast<std::size_t>(face)].fileOrg);
  close();
  Q_EMIT emotionChosen(file);
}

// Moves by the whole size rather than clamping to the edge. For example, on a 1920 x 1080 screen
// at the origin, at (1700, 900) with size 456 x 240 gives 1700 + 456 > 1920, so x becomes 1244,
// and 900 + 240 > 1080, so y becomes 660.
QPoint ChatEmotionPicker::popupPosition(const QPoint& at, const QSize& size, const QRect& screen) {
  QPoint place = at;
  if (place.x() + size.width() > screen.x() + screen.width()) place.rx() -= size.width();
  if (place.y() + size.height() > screen.y() + screen.height()) place.ry() -= size.height();
  return place;
}

void ChatEmotionPicker::popup(const QPoint& globalPos) {
  QScreen* screen = QGuiApplication::screenAt(globalPos);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, the rectangle is the picker's own area at the point, so neither edge
  // test can move it.
  move(popupPosition(globalPos, size(), screen ? screen->geometry() : QRect(globalPos, size())));
  show();
  activateWindow();
}

}  // namespace gui::room
