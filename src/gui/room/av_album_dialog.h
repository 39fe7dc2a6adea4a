#pragma once
// The small top-most notes after a snapshot ("拍照") or a recording ("录像"): what was
// saved, a link to the album folder and, for a recording, a button that plays it with the
// desktop's default player. Centred on the window they belong to; freed when closed.

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

namespace gui::room {

class AvAlbumDialog : public QDialog {
  Q_OBJECT
 public:
  static AvAlbumDialog* showSnapshot(QWidget* over, const QString& file);
  static AvAlbumDialog* showRecording(QWidget* over, const QString& file, const QString& nick, std::uint32_t userId);

  const QString& file() const { return file_; }
  QLabel* message() const { return message_; }
  QLabel* folderLink() const { return folderLink_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* playButton() const { return play_; }

 private:
  AvAlbumDialog(QWidget* over, const QString& file);
  void finish(QWidget* over);

  QString file_;
  QLabel* message_ = nullptr;
  QLabel* folderLink_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* play_ = nullptr;
};

}  // namespace gui::room
