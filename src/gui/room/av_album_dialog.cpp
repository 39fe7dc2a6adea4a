/*
 * Builds the small note shown after a snapshot or a recording is saved. Each static show function
 * creates a dialog over the given widget and fills in the message and folder link that the private
 * constructor made. It then adds its own picture or hint, its buttons and its layout, and calls
 * finish() to size, centre and show it. The dialog deletes itself when closed, so a returned
 * pointer stays valid only until the user closes it.
 */
#include "gui/room/av_album_dialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace gui::room {

AvAlbumDialog::AvAlbumDialog(QWidget* over, const QString& file)
    : QDialog(over, Qt::Dialog | Qt::WindowStaysOnTopHint), file_(file) {
  // No caller owns the dialog: closing it frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  message_ = new QLabel(this);
  // Plain text, so a nick in the recording message is shown as typed rather than read as markup.
  message_->setTextFormat(Qt::PlainText);
  folderLink_ = new QLabel(this);
  folderLink_->setTextFormat(Qt::RichText);
  // The desktop's file manager shows the album; which file is new is plain from its name.
  connect(folderLink_, &QLabel::linkActivated, this, [this] {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file_).absolutePath()));
  });
}

void AvAlbumDialog::finish(QWidget* over) {
  // Sizing comes first so that rect() has the final size when the dialog is centred.
  adjustSize();
  if (over != nullptr) {
    // Centres on the top-level window's frame, not on `over` itself. For example, a frame at 0,0
    // of 800 × 600 and a dialog of 200 × 100 give 399,299 − 99,49 = 300,250. With no widget, the
    // window system places the dialog.
    const QRect area = over->window()->frameGeometry();
    move(area.center() - rect().center());
  }
  show();
  raise();
}

AvAlbumDialog* AvAlbumDialog::showSnapshot(QWidget* over, const QString& file) {
  auto* d = new AvAlbumDialog(over, file);
  d->setWindowTitle(tr("拍照"));
  auto* picture = new QLabel(d);
  // Fits the picture into 160 × 120 and keeps its proportions.
  picture->setPixmap(QPixmap(file).scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  d->message_->setText(tr("拍照成功！"));
  d->folderLink_->setText(QStringLiteral("<a href=\"album\">%1</a>").arg(tr("浏览照片目录")));
  d->close_ = new QPushButton(tr("确定"), d);
  connect(d->close_, &QPushButton::clicked, d, &QDialog::close);
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(d->message_, 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  row->addWidget(d->folderLink_);
  row->addStretch();
  row->addWidget(d->close_);
  layout->addLayout(row);
  d->finish(over);
  return d;
}

AvAlbumDialog* AvAlbumDialog::showRecording(QWidget* over, const QString& file, const QString& nick,
                                            std::uint32_t userId) {
  auto* d = new AvAlbumDialog(over, file);
  d->setWindowTitle(tr("录像"));
  d->message_->setText(tr("%1(%2) 视频录制完成！").arg(nick).arg(userId));
  auto* hint = new QLabel(tr("点击【播放】使用系统默认播放器播放"), d);
  d->folderLink_->setText(QStringLiteral("<a href=\"album\">%1</a>").arg(tr("浏览录像目录")));
  d->play_ = new QPushButton(tr("播放"), d);
  d->close_ = new QPushButton(tr("关闭"), d);
  // Opens the recording itself with the desktop's default player; file_ is the full path the panel
  // saved.
  connect(d->play_, &QPushButton::clicked, d, [d] { QDesktopServices::openUrl(QUrl::fromLocalFile(d->file_)); });
  connect(d->close_, &QPushButton::clicked, d, &QDialog::close);
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(d->message_);
  layout->addWidget(hint);
  auto* row = new QHBoxLayout;
  row->addWidget(d->folderLink_);
  row->addStretch();
  row->addWidget(d->play_);
  row->addWidget(d->close_);
  layout->addLayout(row);
  d->finish(over);
  return d;
}

}  // namespace gui::room
