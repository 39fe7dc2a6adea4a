#pragma once
// TfrmRoomMng (caption "房间管理"): the room settings dialog, thin over the headless model
// (session/admin_settings.h) and the administration desk. Its pages: "基本资料",
// "参数设置", "上麦设置", "广告链接设置" (hidden) and "用户管理" with the lists of
// managers, temporary managers, black users and black IPs. One per room window, created on
// the first settings record and kept until the room closes; every later record refills it.
// "确定" saves and closes, "应用" saves, "取消" closes.

#include <QDialog>
#include <array>

#include "session/admin/admin_desk.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace gui::room {

class RoomSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  RoomSettingsDialog(QWidget* parent, session::AdminDesk& desk);

  // Fills every page from the model and shows the first page.
  void load(const session::RoomSettingsModel& model);
  // The model as the user has edited it.
  session::RoomSettingsModel model() const;
  void showLists(const session::AdminLists& lists);
  void showViceOwners(const std::vector<std::uint32_t>& viceOwners);

  QTabWidget* pages() const { return pages_; }
  // The widgets tests type into, by their form names.
  QLineEdit* edtRoomName() const { return edtName_; }
  QPlainTextEdit* memoRoomWelcome() const { return memoWelcome_; }
  QPushButton* btnApply() const { return btnApply_; }
  QPushButton* btnOk() const { return btnOk_; }

 private:
  QWidget* buildBasicPage();
  QWidget* buildParametersPage();
  QWidget* buildMicPage();
  QWidget* buildLinksPage();
  QWidget* buildUsersPage();
  void save();
  void refreshEnabled();
  void openWelcomeStyle();
  // The id typed into TfrmAddUser under `caption`, when it is above 0.
  std::optional<std::int32_t> askUserId(const QString& caption);
  static std::uint32_t selectedId(QTreeWidget* list);

  session::AdminDesk& desk_;
  session::RoomSettingsModel loaded_;
  QTabWidget* pages_ = nullptr;
  // 基本资料
  QLineEdit* edtRoomId_ = nullptr;
  QLineEdit* edtName_ = nullptr;
  QLineEdit* edtOwner_ = nullptr;
  QListWidget* lsbSubRoom_ = nullptr;
  QPushButton* btnAddVice_ = nullptr;
  QPushButton* btnDelVice_ = nullptr;
  QLineEdit* edtPassword_ = nullptr;
  QLineEdit* edtMaxUsers_ = nullptr;
  QPlainTextEdit* memoNote_ = nullptr;
  QPlainTextEdit* memoWelcome_ = nullptr;
  QPlainTextEdit* memoWelcome1_ = nullptr;
  // 参数设置
  std::array<QRadioButton*, 4> roomTypes_{};
  QSpinBox* spnMinCoins_ = nullptr;
  std::array<QCheckBox*, 4> chatSwitches_{};
  QSpinBox* spnBanMinutes_ = nullptr;
  QSpinBox* spnChatInterval_ = nullptr;
  QSpinBox* spnGiftsPerShow_ = nullptr;
  QComboBox* cmbShowSpeed_ = nullptr;
  // 上麦设置
  std::array<QCheckBox*, session::kDialogMics> micOpen_{};
  std::array<QRadioButton*, session::kDialogMics> micFree_{};
  QSpinBox* spnFreeMicMinutes_ = nullptr;
  QCheckBox* chkHonouredGuest_ = nullptr;
  // 广告链接设置
  std::array<QLineEdit*, session::kShownLinks> linkNames_{};
  std::array<QLineEdit*, session::kShownLinks> linkAddresses_{};
  // 用户管理
  QTreeWidget* lvManager_ = nullptr;
  QTreeWidget* lvTmpManager_ = nullptr;
  QTreeWidget* lvBlackUser_ = nullptr;
  QTreeWidget* lvBlackIP_ = nullptr;
  QWidget* usersPage_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnApply_ = nullptr;
};

}  // namespace gui::room
