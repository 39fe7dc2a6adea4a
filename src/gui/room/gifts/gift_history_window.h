#pragma once
// GiftHistoryWindow (form TfrmGiftInfo, object name "frmGiftInfo"): the gifts of this stay
// in the room, received ("收礼详情": gift, giver, count) and sent ("送礼详情": gift,
// receiver, count), one page each; the caption follows the page. "清空记录" empties the
// list of the page shown.

#include <QWidget>

class QTabWidget;
class QTreeWidget;

namespace gifts {
class GiftDetail;
}

namespace gui::room {

class GiftHistoryWindow : public QWidget {
  Q_OBJECT
 public:
  GiftHistoryWindow(QWidget* parent, gifts::GiftDetail& history);
  // Reads the lists again.
  void refresh();
  QTabWidget* pages() const { return pages_; }
  QTreeWidget* receivedList() const { return received_; }
  QTreeWidget* sentList() const { return sent_; }

 private:
  void clearPage();

  gifts::GiftDetail& history_;
  QTabWidget* pages_ = nullptr;
  QTreeWidget* received_ = nullptr;
  QTreeWidget* sent_ = nullptr;
};

}  // namespace gui::room
