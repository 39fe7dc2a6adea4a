#pragma once
// AboutDialog (object name "frmAbout"): the program's name and version and the licences of
// the data it ships, as session::aboutText says them.

#include <QDialog>

namespace gui {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kObjectName = "frmAbout";
  AboutDialog(const QString& text, QWidget* parent);
  QString text() const { return text_; }

 private:
  QString text_;
};

}  // namespace gui
