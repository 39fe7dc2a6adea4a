#pragma once
// The small dialogs of room administration, thin over session/admin_forms.h:
// TfrmAddUser (one user id), TfrmAddBlackIP (one address or a range), the welcome style's
// font dialog, and TfrmReqAllclear, the question before a force clear.

#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gui::room {

// TfrmAddUser: top-most, one numeric field; "确定" closes only on an integer.
class AddUserDialog : public QDialog {
  Q_OBJECT
 public:
  AddUserDialog(QWidget* parent, const QString& caption);
  std::int32_t userId() const { return userId_; }
  QLineEdit* field() const { return edit_; }

 private:
  void accept() override;
  QLineEdit* edit_ = nullptr;
  std::int32_t userId_ = 0;
};

// TfrmAddBlackIP (caption "添加黑IP"): "单个IP地址" or "连续IP地址"; "确定" checks the
// addresses and shows what is wrong in the dialog.
class AddBlackIPDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AddBlackIPDialog(QWidget* parent);
  // Host byte order; equal for a single address.
  std::uint32_t ipStart() const { return ipStart_; }
  std::uint32_t ipEnd() const { return ipEnd_; }
  QRadioButton* singleMode() const { return single_; }
  QRadioButton* rangeMode() const { return range_; }
  QLineEdit* singleField() const { return edtIP_; }
  QLineEdit* firstField() const { return edtStart_; }
  QLineEdit* lastField() const { return edtEnd_; }
  QLabel* errorLabel() const { return error_; }

 private:
  void accept() override;
  void modeChanged();
  QRadioButton* single_ = nullptr;
  QRadioButton* range_ = nullptr;
  QLineEdit* edtIP_ = nullptr;
  QLineEdit* edtStart_ = nullptr;
  QLineEdit* edtEnd_ = nullptr;
  QLabel* error_ = nullptr;
  std::uint32_t ipStart_ = 0;
  std::uint32_t ipEnd_ = 0;
};

// The welcome style's dialog ("字体设置", top-most): font, shape, size and colour lists;
// "默认" restores the default style, "预览" shows the welcome text in the chosen style, "确定"
// keeps it. A font that is not listed shows no selection and is kept as it was; a colour
// that is not listed is added to the list.
class WelcomeStyleDialog : public QDialog {
  Q_OBJECT
 public:
  WelcomeStyleDialog(QWidget* parent, const QString& style);
  QString style() const;
  // Sets the lists from a style text.
  void setStyle(const QString& style);

  QComboBox* fontList() const { return font_; }
  QComboBox* shapeList() const { return shape_; }
  QComboBox* sizeList() const { return size_; }
  QComboBox* colourList() const { return colour_; }
  QPushButton* defaultButton() const { return default_; }
  QPushButton* previewButton() const { return preview_; }

 Q_SIGNALS:
  void previewed(const QString& style);

 private:
  void selectColour(std::uint32_t color);
  void colourChosen(int index);

  QComboBox* font_ = nullptr;
  QComboBox* shape_ = nullptr;
  QComboBox* size_ = nullptr;
  QComboBox* colour_ = nullptr;
  QPushButton* default_ = nullptr;
  QPushButton* preview_ = nullptr;
  // The font of the style read in, when the list does not hold it.
  QString unlistedFont_;
  int lastColour_ = 0;
};

// TfrmReqAllclear (caption "提示"): true when "确认" was chosen.
bool confirmForceClear(QWidget* parent, const QString& question);

}  // namespace gui::room
