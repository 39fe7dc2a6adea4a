/*
 * Shows one user's stream in a panel that can be moved and resized, with a tool strip on hover, a
 * caption and a context menu. assign() claims the panel for a user, openStream() plays a remote
 * stream through stream_ into the AvPicture, and clear() frees the panel again. The own panel is
 * instead fed by setOwnStream() and setOwnSpectrum(). A 100 ms timer shows the tool strip under
 * the mouse and warns when a playing stream stops painting. Snapshots and recordings go to the
 * album folder under names taken from the time, and problems are kept in problem_ and shown
 * through updateNotice().
 */
#include "gui/room/av_panel.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "gui/room/av_album_dialog.h"
#include "gui/room/av_layout.h"
#include "gui/room/av_picture.h"
#include "media/audio/audio_config.h"
#include "media/audio/audio_play.h"

namespace gui::room {

namespace {
constexpr int kTickMs = 100;
// A stream that has shown nothing for this long is not coming: the panel says so.
constexpr qint64 kNoPictureWarnMs = 10000;
}  // namespace

AvPanel::AvPanel(QWidget* parent, std::filesystem::path programFolder)
    : QWidget(parent), programFolder_(std::move(programFolder)) {
  setMinimumSize(120, 100);
  setAutoFillBackground(true);
  setPalette(QPalette(QColor(60, 60, 70)));
  picture_ = new AvPicture(this, picturePath("VideoBack.bmp"));
  // Remote pictures go straight from stream_ into the picture widget.
  stream_.setPictureSink(picture_->frameCallback());
  picture_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(picture_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // An empty panel shows no menu.
    if (occupied_) menu_->popup(picture_->mapToGlobal(at));
  });

  toolStrip_ = new QWidget(this);
  toolStrip_->setAutoFillBackground(true);
  toolStrip_->setPalette(QPalette(QColor(40, 40, 48)));
  snapshotButton_ = toolButton();
  recordButton_ = toolButton();
  videoButton_ = toolButton();
  audioButton_ = toolButton();
  zoomInButton_ = toolButton();
  zoomOutButton_ = toolButton();
  closeButton_ = toolButton();
  setIcon(snapshotButton_, "Capture.png", tr("拍照"), tr("拍"));
  setIcon(recordButton_, "Record_1.png", tr("视频录像"), tr("录"));
  setIcon(videoButton_, "Video_1.png", tr("关闭视频"), tr("视"));
  setIcon(audioButton_, "Audio_1.png", tr("关闭声音"), tr("声"));
  setIcon(zoomInButton_, "ZoomIn.png", tr("放大"), tr("+"));
  setIcon(zoomOutButton_, "ZoomOut.png", tr("缩小"), tr("-"));
  setIcon(closeButton_, "Return.png", tr("返回"), tr("↩"));
  connect(snapshotButton_, &QToolButton::clicked, this, [this] {
    // An empty result covers a missing image, an album folder that cannot be made and a failed
    // save alike.
    if (takeSnapshot().isEmpty()) showProblem(tr("现在没有画面可拍。等画面出来后再拍照。"));
  });
  connect(recordButton_, &QToolButton::clicked, this, [this] {
    // A running recording always stops first. Another user's video needs consent, so the click
    // asks for it instead of recording; the own video needs none.
    if (recording()) {
      stopRecording();
    } else if (!isSelf_ && !recordingAllowed_) {
      Q_EMIT recordingConsentWanted(userId_);
    } else if (!startRecording()) {
      showProblem(tr("现在没有可录的视频。等画面出来后再录像。"));
    }
  });
  connect(videoButton_, &QToolButton::clicked, this, [this] { setVideo(!videoOn_); });
  connect(audioButton_, &QToolButton::clicked, this, [this] { setAudio(!audioOn_); });
  connect(zoomInButton_, &QToolButton::clicked, this, [this] { zoom(true); });
  connect(zoomOutButton_, &QToolButton::clicked, this, [this] { zoom(false); });
  connect(closeButton_, &QToolButton::clicked, this, [this] {
    // In private mode the owner is asked to close the panel; otherwise it only goes back to its
    // home bounds.
    if (mode_ == kPrivateMode) {
      Q_EMIT closeRequested(userId_);
    } else {
      returnHome();
    }
  });
  // everyTick shows the strip while the mouse is over the panel.
  toolStrip_->hide();

  caption_ = new QWidget(this);
  roleLabel_ = new QLabel(caption_);
  nickLabel_ = new QLabel(caption_);
  nickLabel_->setTextFormat(Qt::PlainText);
  timeLabel_ = new QLabel(caption_);
  timeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  timeLabel_->setTextFormat(Qt::PlainText);
  roleLabel_->setTextFormat(Qt::PlainText);
  for (QLabel* l : {nickLabel_, timeLabel_}) l->setStyleSheet("color: white;");
  giftButton_ = new QToolButton(caption_);
  giftButton_->setText(tr("礼"));
  giftButton_->setToolTip(tr("赠送礼物"));
  quickGiftButton_ = new QToolButton(caption_);
  quickGiftButton_->setText(tr("快"));
  quickGiftButton_->setToolTip(tr("快捷礼物"));
  menuButton_ = new QToolButton(caption_);
  menuButton_->setText(tr("≡"));
  menuButton_->setToolTip(tr("菜单"));
  connect(giftButton_, &QToolButton::clicked, this, [this] {
    if (occupied_) Q_EMIT giveGiftClicked(userId_);
  });
  connect(quickGiftButton_, &QToolButton::clicked, this, [this] {
    if (occupied_) Q_EMIT quickGiftClicked(userId_, QCursor::pos());
  });
  connect(menuButton_, &QToolButton::clicked, this, [this] {
    if (occupied_) menu_->popup(QCursor::pos());
  });
  buildMenu();

  // The filter sits on the children too, so a press on the picture or the labels can start a move
  // or a resize.
  for (QWidget* w : {static_cast<QWidget*>(picture_), static_cast<QWidget*>(nickLabel_),
                     static_cast<QWidget*>(timeLabel_), static_cast<QWidget*>(this)}) {
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }
  connect(&timer_, &QTimer::timeout, this, [this] { everyTick(); });
  timer_.start(kTickMs);
  resize(222, 201);
}

AvPanel::~AvPanel() {
  // The publisher stops handing its stream to this panel's recorder before it goes.
  stream_.recordFrom(nullptr);
  // A recording cut short by the panel going away is still kept, without a note on screen.
  if (recording()) finishRecording(false);
  // This runs after the recording is finished, so stopStream finds none left to stop and announce.
  stopStream();
}

void AvPanel::setRtmpServersSource(std::function<std::vector<std::string>()> source) {
  rtmpServers_ = std::move(source);
}

void AvPanel::setRolePictureSource(std::function<QString(std::uint32_t)> source) {
  rolePicture_ = std::move(source);
}

QString AvPanel::picturePath(const QString& name) const {
  return QString::fromStdString((programFolder_ / "Picture" / "AV").string()) + "/" + name;
}

QToolButton* AvPanel::toolButton() {
  auto* b = new QToolButton(toolStrip_);
  b->setAutoRaise(true);
  b->setFixedSize(20, 18);
  return b;
}

void AvPanel::setIcon(QToolButton* button, const QString& icon, const QString& hint, const QString& fallback) {
  const QString file = picturePath(icon);
  if (QFileInfo::exists(file)) {
    button->setIcon(QIcon(file));
    button->setText({});
  } else {
    button->setIcon({});
    button->setText(fallback);
  }
  button->setToolTip(hint);
}

void AvPanel::buildMenu() {
  menu_ = new QMenu(this);
  const auto item = [this](const QString& text, void (AvPanel::*signal)(std::uint32_t)) {
    connect(menu_->addAction(text), &QAction::triggered, this, [this, signal] { Q_EMIT(this->*signal)(userId_); });
  };
  item(tr("与她(他)聊天"), &AvPanel::chatWith);
  item(tr("赠送礼物"), &AvPanel::giftMenu);
  item(tr("查看资料"), &AvPanel::showInfo);
  item(tr("抱她(他)下麦"), &AvPanel::holdOff);
  item(tr("增加麦时"), &AvPanel::addMicTime);
}

void AvPanel::assign(std::uint32_t userId, const QString& nick, bool isSelf) {
  userId_ = userId;
  nick_ = nick.trimmed();
  isSelf_ = isSelf;
  nickLabel_->setText(shownNick(nick));
  roleLabel_->clear();
  if (rolePicture_) {
    const QString file = rolePicture_(userId);
    // The picture is forced to 16 × 16 whatever its proportions; a missing file leaves the label
    // empty.
    if (!file.isEmpty() && QFileInfo::exists(file)) roleLabel_->setPixmap(QPixmap(file).scaled(16, 16));
  }
  // Claiming the panel starts no stream: openStream() does that.
  picture_->view().setActive(true);
  occupied_ = true;
  problem_.clear();
  updateNotice();
}

void AvPanel::openStream(const std::string& streamName) {
  streamName_ = streamName;
  // The name is kept even while video is off, so setVideo(true) can open it later; an empty name
  // opens nothing.
  if (!videoOn_ || streamName_.empty()) return;
  stopStream();
  problem_.clear();
  // Without a source callback the server list is empty, and play() is expected to refuse it.
  const std::vector<std::string> servers = rtmpServers_ ? rtmpServers_() : std::vector<std::string>{};
  if (!stream_.play(servers, streamName_)) {
    showProblem(tr(kNoServersNotice));
    return;
  }
  // Sound starts only when the audio switch is on.
  if (audioOn_) startPlayer();
  picture_->view().setActive(true);
  sinceFrame_.start();
  // This sets the baseline for the no-picture check in everyTick.
  framesAtCheck_ = picture_->framesPainted();
  updateNotice();
}

void AvPanel::startPlayer() {
  // Does nothing when sound already plays or no stream is playing.
  if (stream_.soundPlaying() || !stream_.playing()) return;
  media::AudioConfig config(programFolder_ / "Config.ini");
  try {
    stream_.startSound(config.audioOutputDevice());
  } catch (const media::AudioOutputError& e) {
    showProblem(tr("听不到声音（%1）。请确认声音服务在运行，或在“音视频配置”里换一个播放设备。").arg(QString::fromUtf8(e.what())));
    return;
  }
  picture_->view().setFft(stream_.spectrum());
}

void AvPanel::freePlayer() {
  if (!stream_.soundPlaying()) return;
  // The view lets go of the spectrum before the sound it belongs to goes.
  picture_->view().setFft(nullptr);
  stream_.stopSound();
}

void AvPanel::stopStream() {
  // The view drops the spectrum before the stream it points into stops. A running recording is
  // finished with its note.
  picture_->view().setFft(nullptr);
  if (recording()) stopRecording();
  stream_.stop();
}

void AvPanel::clear() {
  stopStream();
  // Forgets the own spectrum, so a later setAudio(true) shows none until a new one is given.
  ownSpectrum_ = nullptr;
  nick_.clear();
  nickLabel_->clear();
  roleLabel_->clear();
  timeLabel_->clear();
  picture_->view().setActive(false);
  occupied_ = false;
  userId_ = 0;
  streamName_.clear();
  problem_.clear();
  updateNotice();
}

void AvPanel::setAudio(bool on) {
  // There is no early return: setVideo's call re-applies the icon and the player every time.
  audioOn_ = on;
  setIcon(audioButton_, on ? "Audio_1.png" : "Audio_0.png", on ? tr("关闭声音") : tr("开启声音"),
          on ? tr("声") : tr("静"));
  if (on) {
    // The own panel has no player: it shows the own spectrum and lets the room switch the
    // microphone sound.
    if (isSelf_) {
      picture_->view().setFft(ownSpectrum_);
      Q_EMIT audioEnabled(true);
    } else if (occupied_ && videoOn_) {
      startPlayer();
    }
    return;
  }
  picture_->view().setFft(nullptr);
  freePlayer();
  if (isSelf_) Q_EMIT audioEnabled(false);
}

void AvPanel::setVideo(bool on) {
  // Turning the picture on also turns the sound switch on, because setAudio below gets the same
  // value.
  if (on == videoOn_) return;
  videoOn_ = on;
  setIcon(videoButton_, on ? "Video_1.png" : "Video_0.png", on ? tr("关闭视频") : tr("开启视频"),
          on ? tr("视") : tr("无"));
  if (on) {
    // Reopens the stored stream name of a remote user.
    if (!isSelf_ && occupied_) openStream(streamName_);
    if (occupied_) picture_->view().setActive(true);
    if (isSelf_ && occupied_) Q_EMIT videoEnabled(true);
  } else {
    stopStream();
    picture_->view().setActive(false);
    if (isSelf_) Q_EMIT videoEnabled(false);
  }
  // Without the picture the sound goes too; with it, it comes back as its switch allows.
  setAudio(on);
  updateNotice();
}

void AvPanel::setOwnSpectrum(const media::AudioFftData* source) {
  ownSpectrum_ = source;
  picture_->view().setFft(source);
}

void AvPanel::setOwnStream(media::RtmpPublish* publisher) {
  // Setting the same publisher again changes nothing.
  if (publisher == ownStream_) return;
  // The old publisher stops feeding the recording before it is saved.
  stream_.recordFrom(nullptr);
  // A recording of the old publisher is saved and announced before the switch.
  if (ownStream_ && recording()) stopRecording();
  ownStream_ = publisher;
  // A nullptr publisher leaves the recorder with no source.
  stream_.recordFrom(publisher);
}

void AvPanel::setOwnCameraAvailable(bool available) {
  ownCameraAvailable_ = available;
  updateNotice();
}

// This is the callback the room hands to the publisher's setOnVideoData for the own picture.
media::DataCallback AvPanel::frameCallback() const { return picture_->frameCallback(); }

void AvPanel::setMicTime(std::uint32_t ms) {
  timeLabel_->setText(micTimeText(ms));
  layoutCaption();
}

void AvPanel::setMode(int mode) {
  mode_ = mode;
  // Changing the mode empties the time label; the caption is laid out again at the next setMicTime
  // or resize.
  timeLabel_->clear();
  if (mode == kPrivateMode) {
    setIcon(closeButton_, "Close.png", tr("关闭"), tr("×"));
  } else {
    setIcon(closeButton_, "Return.png", tr("返回"), tr("↩"));
  }
}

void AvPanel::setHomeBounds(const QRect& bounds) {
  home_ = bounds;
  // Remembered for returnHome().
  setGeometry(bounds);
}

void AvPanel::zoom(bool zoomIn) {
  // The top-left corner stays put; for example 222 wide zooms in to 288 × 237. The panel is raised
  // so that it covers its neighbours.
  const AvZoomResult z = zoomPanel(width(), zoomIn);
  resize(z.panelWidth, z.panelHeight);
  raise();
}

void AvPanel::returnHome() {
  // Bounds that were never set are invalid, so the panel stays where it is.
  if (home_.isValid()) setGeometry(home_);
}

QString AvPanel::albumFolder() const {
  return QString::fromStdString((programFolder_ / kAlbumFolder).string());
}

QString AvPanel::takeSnapshot() {
  const QImage image = picture_->currentImage();
  if (image.isNull()) return {};
  if (!QDir().mkpath(albumFolder())) return {};
  const QString file = freeAlbumPath(".png");
  // Returns an empty path on failure; the caller then shows the no-picture message.
  if (!image.save(file, "PNG")) return {};
  AvAlbumDialog::showSnapshot(window(), file);
  Q_EMIT snapshotSaved(file);
  return file;
}

QString AvPanel::freeAlbumPath(const QString& extension) const {
  // The time is read once, so every candidate name shares the same second: "name", then "name_2",
  // and so on up to the first free one.
  const QDateTime now = QDateTime::currentDateTime();
  for (int copy = 1;; ++copy) {
    const QString path = albumFolder() + "/" + albumFileName(now, extension, copy);
    if (!QFileInfo::exists(path)) return path;
  }
}

bool AvPanel::recording() const { return stream_.recording(); }
std::size_t AvPanel::recordedPictures() const { return stream_.recordedPictures(); }

bool AvPanel::startRecording() {
  // The own stream has pictures only while a camera publishes them.
  const bool source = isSelf_ ? ownStream_ != nullptr && ownCameraAvailable_ && videoOn_ : stream_.playing();
  if (!source || recording() || !QDir().mkpath(albumFolder())) return false;
  // The file name is chosen when recording starts, not when it ends.
  if (!stream_.startRecording(freeAlbumPath(".avi").toStdString())) return false;
  setIcon(recordButton_, "Record_0.png", tr("停止录像"), tr("停"));
  return true;
}

QString AvPanel::stopRecording() { return finishRecording(true); }

QString AvPanel::finishRecording(bool announce) {
  const media::StreamPlayer::Recording done = stream_.finishRecording();
  // The button goes back to "record" whatever the outcome.
  setIcon(recordButton_, "Record_1.png", tr("视频录像"), tr("录"));
  const QString saved = QString::fromStdString(done.file.string());
  // With no pictures, or with an empty file name, a problem is shown; the error text comes from
  // the player.
  if (done.pictures == 0) {
    showProblem(tr("录像里还没有画面，没有保存。等画面出来后再录像。"));
  } else if (saved.isEmpty()) {
    showProblem(tr("录像没能保存（%1）。请确认“%2”文件夹可以写入。").arg(QString::fromStdString(done.error), albumFolder()));
  }
  // The dialog and recordingSaved follow only when a file name came back; the destructor passes
  // announce false to skip the dialog.
  if (!saved.isEmpty()) {
    if (announce) AvAlbumDialog::showRecording(window(), saved, nick_, userId_);
    Q_EMIT recordingSaved(saved);
  }
  return saved;
}

QString AvPanel::nickText() const { return nickLabel_->text(); }
QPixmap AvPanel::rolePicture() const { return roleLabel_->pixmap(); }
QString AvPanel::micTimeShown() const { return timeLabel_->text(); }

void AvPanel::showProblem(const QString& text) {
  problem_ = text;
  // The text also becomes the panel's tooltip, so it stays readable after the notice changes.
  setToolTip(text);
  updateNotice();
  Q_EMIT problem(text);
}

void AvPanel::updateNotice() {
  QString text;
  // Priority order: an empty panel shows nothing, then a missing own camera, then the picture
  // being off, and only then problem_.
  if (!occupied_) {
    text.clear();
  } else if (isSelf_ && !ownCameraAvailable_) {
    text = tr(kNoCameraNotice);
  } else if (!videoOn_) {
    text = tr(kPictureOffNotice);
  } else {
    text = problem_;
  }
  picture_->setNotice(text);
}

void AvPanel::everyTick() {
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  // Compares the cursor with the panel's rect, so hovering over a child also keeps the strip
  // shown.
  toolStrip_->setVisible(underMouse() || rect().contains(cursor));
  if (toolStrip_->isVisible()) toolStrip_->raise();
  picture_->refresh();
  // The stall check runs only while a remote stream plays.
  if (!stream_.playing()) return;
  if (picture_->framesPainted() != framesAtCheck_) {
    framesAtCheck_ = picture_->framesPainted();
    sinceFrame_.start();
    // A new frame clears only the "收不到" warning that the check below sets; other problems stay.
    if (!problem_.isEmpty() && problem_.startsWith(tr("收不到"))) {
      problem_.clear();
      updateNotice();
    }
  } else if (sinceFrame_.elapsed() > kNoPictureWarnMs && problem_.isEmpty()) {
    showProblem(tr("收不到%1的视频：对方可能网络不好或已下麦。可以先关闭视频再打开重试。").arg(nick_));
  }
}

void AvPanel::layoutCaption() {
  const int w = caption_->width();
  const int h = caption_->height();
  roleLabel_->setGeometry(2, (h - 16) / 2, 16, 16);
  menuButton_->setGeometry(w - 18, 1, 17, h - 2);
  quickGiftButton_->setGeometry(w - 36, 1, 17, h - 2);
  giftButton_->setGeometry(w - 54, 1, 17, h - 2);
  // The time label takes the text's width plus 4, or 0 when empty. The nick fills the gap between
  // the 20-pixel role picture and the three 17-pixel buttons.
  const int timeWidth = timeLabel_->text().isEmpty() ? 0 : timeLabel_->fontMetrics().horizontalAdvance(timeLabel_->text()) + 4;
  timeLabel_->setGeometry(w - 56 - timeWidth, 0, timeWidth, h);
  // For a caption 220 wide with no time shown, the nick gets 220 − 56 − 0 − 22 = 142 pixels from x
  // = 20.
  nickLabel_->setGeometry(20, 0, std::max(0, w - 56 - timeWidth - 22), h);
}

void AvPanel::resizeEvent(QResizeEvent*) {
  const int w = width();
  const int h = height();
  // The picture leaves 21 pixels for the caption and borders: a panel 201 high gives a picture 180
  // high.
  picture_->setGeometry(1, 1, w - 2, h - kAvPanelExtraHeight);
  caption_->setGeometry(1, h - kAvCaptionHeight - 1, w - 2, kAvCaptionHeight);
  toolStrip_->setGeometry(1, 1, w - 2, kAvToolStripHeight);
  int x = 2;
  for (QToolButton* b : {snapshotButton_, recordButton_, videoButton_, audioButton_, zoomInButton_, zoomOutButton_}) {
    b->move(x, 1);
    x += b->width() + 2;
  }
  closeButton_->move(w - 2 - closeButton_->width() - 2, 1);
  layoutCaption();
}

bool AvPanel::eventFilter(QObject* watched, QEvent* event) {
  // Events that are not mouse events pass through untouched.
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (mouse == nullptr) return QWidget::eventFilter(watched, event);
  // Mapped to panel coordinates, so a press on any watched child measures its distance from the
  // panel's own edges.
  const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
  if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    Qt::Edges edges;
    // The edges combine: on a 222 × 201 panel, a press at 2,3 sizes from the left and top edges,
    // while one at 100,100 moves the panel.
    if (at.x() < kAvSizeBorder) edges |= Qt::LeftEdge;
    if (at.x() >= width() - kAvSizeBorder) edges |= Qt::RightEdge;
    if (at.y() < kAvSizeBorder) edges |= Qt::TopEdge;
    if (at.y() >= height() - kAvSizeBorder) edges |= Qt::BottomEdge;
    drag_ = edges ? Drag::Size : Drag::Move;
    dragEdges_ = edges;
    dragStart_ = mouse->globalPosition().toPoint();
    dragGeometry_ = geometry();
    raise();
    // The press is not consumed, so buttons and the context menu still get it.
    return false;
  }
  // A drag continues only while the left button stays down.
  if (event->type() == QEvent::MouseMove && drag_ != Drag::None && (mouse->buttons() & Qt::LeftButton)) {
    const QPoint delta = mouse->globalPosition().toPoint() - dragStart_;
    QRect g = dragGeometry_;
    if (drag_ == Drag::Move) {
      g.translate(delta);
    } else {
      // Each edge stops where the panel would become smaller than its minimum size of 120 × 100.
      if (dragEdges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + delta.x(), g.right() - minimumWidth()));
      if (dragEdges_ & Qt::RightEdge) g.setRight(std::max(g.right() + delta.x(), g.left() + minimumWidth()));
      if (dragEdges_ & Qt::TopEdge) g.setTop(std::min(g.top() + delta.y(), g.bottom() - minimumHeight()));
      if (dragEdges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minimumHeight()));
    }
    setGeometry(g);
    // Drag moves are consumed, so the child under the cursor does not also react.
    return true;
  }
  // Any release ends the drag.
  if (event->type() == QEvent::MouseButtonRelease) drag_ = Drag::None;
  return QWidget::eventFilter(watched, event);
}

}  // namespace gui::room
