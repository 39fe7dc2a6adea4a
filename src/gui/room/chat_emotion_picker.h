#pragma once
// The emotion picker ("选择表情"): a borderless pop-up of 456 x 240 with a tab per offered
// group, a grid of 15 x 6 faces a page, the page label "%d/%d" with "上页", "下页" and
// "关闭", and a preview of the hovered face's full picture and tip. A click on the hovered
// face reports it and closes the picker; so does losing the focus (a click elsewhere).

#include <QWidget>
#include <vector>

#include "chat/emotion_table.h"

class QLabel;
class QMovie;
class QPushButton;
class QTabBar;

namespace gui::room {

class EmotionGrid;

class ChatEmotionPicker : public QWidget {
  Q_OBJECT
 public:
  ChatEmotionPicker(QWidget* parent, const chat::EmotionTable& emotions);
  ~ChatEmotionPicker() override;

  // Shows the picker with its top-left corner at `globalPos`, moved left or up by its own
  // size where it would cross the screen's right or bottom edge.
  void popup(const QPoint& globalPos);
  static QPoint popupPosition(const QPoint& at, const QSize& size, const QRect& screen);

  // The offered groups (tabs), the shown group's faces and pages.
  QTabBar* tabs() const { return tabs_; }
  const chat::EmotionGroup* currentGroup() const;
  int page() const { return page_; }
  int pageCount() const;
  void showPage(int page);
  QLabel* pageLabel() const { return pageLabel_; }
  QPushButton* previousButton() const { return previous_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* closeButton() const { return close_; }
  QWidget* grid() const;
  // The hovered face (index in the group), or -1; the preview panel and its tip.
  int hovered() const { return hovered_; }
  QWidget* preview() const { return preview_; }
  QLabel* previewTip() const { return previewTip_; }

 Q_SIGNALS:
  void emotionChosen(const QString& fileOrg);

 private:
  friend class EmotionGrid;
  void showGroup(int tab);
  void hover(int face);
  void choose(int face);

  std::vector<const chat::EmotionGroup*> groups_;
  QTabBar* tabs_ = nullptr;
  EmotionGrid* grid_ = nullptr;
  QWidget* preview_ = nullptr;
  QLabel* previewPicture_ = nullptr;
  QLabel* previewTip_ = nullptr;
  QMovie* previewMovie_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* close_ = nullptr;
  int page_ = 0;
  int hovered_ = -1;
};

}  // namespace gui::room
