#pragma once
// SealDialog (form TfrmSeal, object name "frmSeal", caption "盖章"): the seals of the
// catalogue, one tab per category, each a list of 65 x 32 pictures with the seal's hint. A
// click on a seal reports it and closes the dialog.

#include <QDialog>
#include <cstdint>

class QListWidget;
class QTabWidget;

namespace gifts {
class SealCatalogue;
}

namespace gui::room {

class SealDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr QSize kPictureSize{65, 32};
  static constexpr QSize kSpacing{74, 50};

  SealDialog(QWidget* parent, const gifts::SealCatalogue& seals, const QString& programFolder);
  QTabWidget* tabs() const { return tabs_; }
  // The list of a tab.
  QListWidget* list(int tab) const;

 Q_SIGNALS:
  void sealChosen(std::int32_t sealId);

 private:
  QTabWidget* tabs_ = nullptr;
};

}  // namespace gui::room
