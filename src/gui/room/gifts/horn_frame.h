#pragma once
// HornFrame (frame TFrameLaba, object name "frmLaba"; inside the composer "LabaPriview"):
// the horn screen, 248 x 178. A nine-part picture frame round a chat screen, and a caption
// strip with the horn picture, the link "发送喇叭" and the scrolling switch (hint "锁屏").
// Horns and the site's news arrive as finished lines (chat::ChatLines through
// chat::hornLine); a horn's background becomes the whole screen's background.

#include <QWidget>
#include <array>

#include "chat/chat_lines.h"
#include "chat/horn_show.h"
#include "chat/screen_model.h"

class QLabel;
class QToolButton;

namespace gui::room {

class ChatScreen;

class HornFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kSize{248, 178};
  static constexpr int kCaptionHeight = 20;

  HornFrame(QWidget* parent, const chat::ChatLines& lines, const QString& programFolder);
  ~HornFrame() override;

  // `ShowHorn`.
  void showHorn(const chat::HornShow& horn, bool clearFirst);
  // A horn or a news line of the site (gifts, lucky wins, game wins elsewhere), ready made;
  // a horn's background becomes the screen's.
  void showLine(const chat::Line& line, bool clearFirst = false);
  ChatScreen* screen() const { return screen_; }
  chat::ScreenModel& model() { return model_; }
  QToolButton* sendHornButton() const { return sendHorn_; }
  QToolButton* scrollButton() const { return scroll_; }
  // The caption strip is left out of the composer's preview.
  void setCaptionShown(bool shown);

 Q_SIGNALS:
  // "发送喇叭".
  void sendHornRequested();
  // `OnClickInRoom`: a room link on the screen.
  void enterRoomRequested(int roomId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeScreen();
  void showScrollState();

  const chat::ChatLines& lines_;
  QString programFolder_;
  chat::ScreenModel model_;
  // The frame pictures: top left, middle, right; middle left, right; bottom left, middle,
  // right.
  std::array<QPixmap, 8> frame_;
  QWidget* caption_ = nullptr;
  QLabel* hornPicture_ = nullptr;
  QToolButton* sendHorn_ = nullptr;
  QToolButton* scroll_ = nullptr;
  QWidget* panel_ = nullptr;
  ChatScreen* screen_ = nullptr;
};

}  // namespace gui::room
