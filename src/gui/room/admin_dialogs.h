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

// The font dialog for the welcome style: font, shape, size and colour; every change is a
// preview, "确定" keeps the style.
class WelcomeStyleDialog : public QDialog {
  Q_OBJECT
 public:
  WelcomeStyleDialog(QWidget* parent, const QString& style);
  QString style() const;

 Q_SIGNALS:
  void previewed(const QString& style);

 private:
  QComboBox* font_ = nullptr;
  QComboBox* shape_ = nullptr;
  QComboBox* size_ = nullptr;
  std::uint32_t color_ = 0;
};

// TfrmReqAllclear (caption "提示"): true when "确认" was chosen.
bool confirmForceClear(QWidget* parent, const QString& question);

}  // namespace gui::room
