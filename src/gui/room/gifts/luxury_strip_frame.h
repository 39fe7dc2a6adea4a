#pragma once
// LuxuryStripFrame (frame TFrameLuxury, object name "frmLuxury"): the room's luxury strip,
// one line of the luxury list's gifts scrolling right to left on a chat screen with the
// style sheet "CSS/Runway.css". The strip is rebuilt only when the list changes; a list
// whose gifts are all unknown leaves the old strip. The scrolling is the style sheet's
// animation, its speed set from the strip's width (4 pixels every 50 ms), and it stops
// under the mouse: nothing a peer sends runs here.

#include <QWidget>
#include <memory>
#include <vector>

#include "chat/luxury_strip.h"
#include "chat/screen_model.h"

namespace chat {
class HtmlSanitizer;
}
namespace gifts {
class GiftCatalogue;
}

namespace gui::room {

class ChatScreen;

class LuxuryStripFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;

  LuxuryStripFrame(QWidget* parent, const gifts::GiftCatalogue& gifts, const chat::HtmlSanitizer& sanitizer,
                   const QString& programFolder);
  ~LuxuryStripFrame() override;

  // The room's strip: the table of entries the gift desk made (safe HTML); an empty table is
  // ignored.
  bool showStripTable(const std::string& tableHtml);
  ChatScreen* screen() const { return screen_; }
  const chat::ScreenModel& model() const { return model_; }

 Q_SIGNALS:
  // `OnClickInRoom`: a room link of the strip.
  void enterRoomRequested(int roomId);

 private:
  void setScrollSpeed();

  const gifts::GiftCatalogue& gifts_;
  const chat::HtmlSanitizer& sanitizer_;
  QString programFolder_;
  chat::ScreenModel model_{0};
  ChatScreen* screen_ = nullptr;
};

}  // namespace gui::room
