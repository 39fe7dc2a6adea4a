/*
 * Builds the room management dialog and moves settings between its widgets and a
 * session::RoomSettingsModel. load() fills every widget and keeps the model in loaded_; model()
 * starts from that copy and overwrites only what the widgets edit, so fields with no editable
 * widget (room id, owner, maximum users, vice owners, welcome style) pass through unchanged.
 * save() hands the rebuilt model to the AdminDesk, while vice owners, managers and black lists are
 * changed by direct desk calls whose results return through showViceOwners and showLists.
 * refreshEnabled asks a freshly built model which controls may be edited, so load must run before
 * the dialog is used.
 */
#include "gui/room/room_settings_dialog.h"

#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chat/welcome_style.h"
#include "gui/plain_label.h"
#include "gui/room/admin_dialogs.h"

namespace gui::room {

namespace {

// Upper bound of the minimum-coins spin box.
constexpr int kMaxCoins = 100000000;

// Qt's std::string conversions use UTF-8 in both directions.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

// A memo that keeps at most `maxChars` characters, as the form's memos do.
QPlainTextEdit* memo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setFixedHeight(54);
  // Truncating with setPlainText fires textChanged again, but the text then fits and the lambda
  // returns, so it does not loop; e.g. pasting past the limit keeps only the first kMemoMaxChars
  // characters.
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] {
    const QString text = m->toPlainText();
    const auto maxChars = static_cast<qsizetype>(session::kMemoMaxChars);
    if (text.size() <= maxChars) return;
    m->setPlainText(text.left(maxChars));
    // setPlainText leaves the cursor at the start; moving it to the end lets typing continue after
    // the kept text.
    m->moveCursor(QTextCursor::End);
  });
  return m;
}

QSpinBox* spin(QWidget* parent, const char* name, int low, int high) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // QSpinBox clamps its current value and any later setValue into this range, so a loaded value
  // outside it shows as the nearest bound and is saved as such.
  box->setRange(low, high);
  return box;
}

QTreeWidget* userList(QWidget* parent, const char* name, bool addresses) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  // Rows are flat, so the tree draws no expand decoration.
  list->setRootIsDecorated(false);
  if (addresses) {
    list->setHeaderLabels({"IP地址"});
    list->setColumnWidth(0, 178);
  } else {
    list->setHeaderLabels({"用户号码", "用户昵称"});
    list->setColumnWidth(0, 71);
    list->setColumnWidth(1, 108);
  }
  return list;
}

void fillUsers(QTreeWidget* list, const std::vector<proto::NamedUser>& rows) {
  list->clear();
  for (const proto::NamedUser& u : rows) {
    auto* item = new QTreeWidgetItem(list, {QString::number(u.userId), q(u.nick)});
    // The id is kept in the first column's UserRole so selectedId reads it back instead of parsing
    // the shown text.
    item->setData(0, Qt::UserRole, u.userId);
  }
}

}  // namespace

RoomSettingsDialog::RoomSettingsDialog(QWidget* parent, session::AdminDesk& desk)
    : QDialog(parent), desk_(desk) {
  setObjectName("frmRoomMng");
  setWindowTitle("房间管理");
  auto* column = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("pcRoomMng");
  pages_->addTab(buildBasicPage(), "基本资料");
  pages_->addTab(buildParametersPage(), "参数设置");
  pages_->addTab(buildMicPage(), "上麦设置");
  const int links = pages_->addTab(buildLinksPage(), "广告链接设置");
  // The links tab stays hidden, yet load and model still fill and read its fields, so link names
  // and addresses pass through each save.
  pages_->setTabVisible(links, false);
  usersPage_ = buildUsersPage();
  pages_->addTab(usersPage_, "用户管理");
  column->addWidget(pages_);
  // Opening the user management page asks for its lists afresh.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    // Each switch to the user page asks the desk for the lists again; showLists fills them when
    // the answer comes.
    if (pages_->widget(index) == usersPage_) desk_.loadLists();
  });

  auto* buttons = new QHBoxLayout;
  auto* font = new QPushButton("字体", this);
  font->setObjectName("btnFont");
  connect(font, &QPushButton::clicked, this, &RoomSettingsDialog::openWelcomeStyle);
  buttons->addWidget(font);
  buttons->addStretch(1);
  btnOk_ = new QPushButton("确定", this);
  btnOk_->setObjectName("btnOK");
  btnApply_ = new QPushButton("应用", this);
  btnApply_->setObjectName("btnApply");
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("btnCancel");
  connect(btnOk_, &QPushButton::clicked, this, [this] {
    save();
    // OK saves and hides rather than closing; Cancel hides without saving, and edited widgets keep
    // their values until the next load.
    hide();
  });
  connect(btnApply_, &QPushButton::clicked, this, &RoomSettingsDialog::save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
  for (QPushButton* b : {btnOk_, btnApply_, cancel}) {
    // With no button auto-default, Enter in a field presses neither OK nor Apply.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
}

QWidget* RoomSettingsDialog::buildBasicPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  edtRoomId_ = new QLineEdit(page);
  edtRoomId_->setObjectName("edtRoomID");
  // Room id, owner and maximum users are display only; model() never reads them back.
  edtRoomId_->setReadOnly(true);
  edtName_ = new QLineEdit(page);
  edtName_->setObjectName("edtRoomName");
  edtName_->setMaxLength(50);
  edtOwner_ = new QLineEdit(page);
  edtOwner_->setObjectName("edtRoomOwner");
  edtOwner_->setReadOnly(true);
  lsbSubRoom_ = new QListWidget(page);
  lsbSubRoom_->setObjectName("lsbSubRoom");
  lsbSubRoom_->setFixedHeight(60);
  btnAddVice_ = new QPushButton("添加", page);
  btnAddVice_->setObjectName("btnAddSubRoom");
  btnDelVice_ = new QPushButton("删除", page);
  btnDelVice_->setObjectName("btnDelSubRoom");
  connect(btnAddVice_, &QPushButton::clicked, this, [this] {
    // Adding stops once the list already shows kMaxViceOwners entries; the add itself goes to the
    // desk, not through save.
    if (lsbSubRoom_->count() >= static_cast<int>(session::kMaxViceOwners)) return;
    if (auto id = askUserId("添加副房主")) desk_.addViceOwner(*id);
  });
  connect(btnDelVice_, &QPushButton::clicked, this, [this] {
    // The list shows plain numbers, so the selected row's text is the vice owner's id.
    if (QListWidgetItem* item = lsbSubRoom_->currentItem()) desk_.removeViceOwner(item->text().toLongLong());
  });
  auto* vices = new QHBoxLayout;
  vices->addWidget(lsbSubRoom_, 1);
  auto* viceButtons = new QVBoxLayout;
  viceButtons->addWidget(btnAddVice_);
  viceButtons->addWidget(btnDelVice_);
  vices->addLayout(viceButtons);
  edtPassword_ = new QLineEdit(page);
  edtPassword_->setObjectName("edtPassword");
  edtPassword_->setMaxLength(20);
  edtMaxUsers_ = new QLineEdit(page);
  edtMaxUsers_->setObjectName("edtMaxUser");
  edtMaxUsers_->setReadOnly(true);
  memoNote_ = memo(page, "MemoRoomNote");
  memoWelcome_ = memo(page, "MemoRoomWelcome");
  memoWelcome1_ = memo(page, "MemoRoomWelcome1");
  form->addRow("房间号码:", edtRoomId_);
  form->addRow("房间名称:", edtName_);
  form->addRow("房主号码:", edtOwner_);
  form->addRow("副房主:", vices);
  form->addRow("房间密码:", edtPassword_);
  form->addRow("最大人数:", edtMaxUsers_);
  form->addRow("房间说明:", memoNote_);
  form->addRow("欢迎词:", memoWelcome_);
  form->addRow("欢迎词2:", memoWelcome1_);
  return page;
}

QWidget* RoomSettingsDialog::buildParametersPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  auto* typeBox = new QGroupBox("房间类型", page);
  typeBox->setObjectName("RadioRoomType");
  auto* types = new QHBoxLayout(typeBox);
  const char* typeNames[] = {"普通房间", "会员房间", "管理员房间", "消费房间"};
  auto* typeGroup = new QButtonGroup(page);
  // Each radio's group id is its index, which is the value stored as roomType.
  for (std::size_t i = 0; i < roomTypes_.size(); ++i) {
    roomTypes_[i] = new QRadioButton(typeNames[i], typeBox);
    typeGroup->addButton(roomTypes_[i], static_cast<int>(i));
    types->addWidget(roomTypes_[i]);
  }
  // Whether the minimum coins can be edited depends on the room type, so every toggle re-asks the
  // model.
  connect(typeGroup, &QButtonGroup::idToggled, this, [this](int, bool) { refreshEnabled(); });
  column->addWidget(typeBox);
  auto* form = new QFormLayout;
  spnMinCoins_ = spin(page, "edtMinCoin", 0, kMaxCoins);
  form->addRow("至少拥有的金币数:", spnMinCoins_);
  const char* switchNames[] = {"允许注册用户公聊", "允许注册用户私聊", "允许游客公聊", "允许游客私聊"};
  auto* switches = new QGridLayout;
  for (std::size_t k = 0; k < chatSwitches_.size(); ++k) {
    chatSwitches_[k] = new QCheckBox(switchNames[k], page);
    // Two switches per row: index k sits at row k/2, column k%2, e.g. k = 3 goes to row 1, column
    // 1.
    switches->addWidget(chatSwitches_[k], static_cast<int>(k / 2), static_cast<int>(k % 2));
  }
  form->addRow(switches);
  spnBanMinutes_ = spin(page, "spnBanTime", 1, 60);
  form->addRow("自动解除禁言时间(分钟)", spnBanMinutes_);
  spnChatInterval_ = spin(page, "spnChatInterval", 0, 60);
  // Five seconds is the starting interval until load sets the stored one.
  spnChatInterval_->setValue(5);
  form->addRow("注册用户公聊时间间隔(秒)", spnChatInterval_);
  spnGiftsPerShow_ = spin(page, "spnGiftCount", 1, 50);
  form->addRow("显示礼品数量(个/次)", spnGiftsPerShow_);
  cmbShowSpeed_ = new QComboBox(page);
  cmbShowSpeed_->setObjectName("cmbGiftSpeed");
  for (const char* item : {"5朵/秒(200)", "8朵/秒(125)", "10朵/秒(100)", "14朵/秒(70)", "20朵/秒(50)",
                           "33朵/秒(30)"}) {
    cmbShowSpeed_->addItem(item);
  }
  form->addRow("显示礼品速度(次/秒)", cmbShowSpeed_);
  column->addLayout(form);
  column->addStretch(1);
  return page;
}

QWidget* RoomSettingsDialog::buildMicPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  // One exclusive group for all the free-mic radios, each with its row number as id, so at most
  // one mic is free.
  auto* freeGroup = new QButtonGroup(page);
  for (std::size_t i = 0; i < session::kDialogMics; ++i) {
    const int row = static_cast<int>(i);
    grid->addWidget(plainLabel(QString::number(i + 1) + "麦", page), row, 0);
    micOpen_[i] = new QCheckBox("开启状态：", page);
    micOpen_[i]->setObjectName(QString("chkMicOpen%1").arg(i + 1));
    micFree_[i] = new QRadioButton("自由麦状态：", page);
    micFree_[i]->setObjectName(QString("rbMicFree%1").arg(i + 1));
    freeGroup->addButton(micFree_[i], row);
    grid->addWidget(micOpen_[i], row, 1);
    grid->addWidget(micFree_[i], row, 2);
    // Unchecking a mic clears its free radio: the model says so, the widgets follow.
    connect(micOpen_[i], &QCheckBox::toggled, this, [this] { refreshEnabled(); });
  }
  // Range 0 to 1440 minutes, i.e. up to a full day.
  spnFreeMicMinutes_ = spin(page, "spnFreeMicTime", 0, 24 * 60);
  grid->addWidget(plainLabel("自由麦上麦时间(分钟)：", page), 3, 0, 1, 2);
  grid->addWidget(spnFreeMicMinutes_, 3, 2);
  chkHonouredGuest_ = new QCheckBox("宝贝进房间上私麦", page);
  grid->addWidget(chkHonouredGuest_, 4, 0, 1, 3);
  grid->setRowStretch(5, 1);
  return page;
}

QWidget* RoomSettingsDialog::buildLinksPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  for (std::size_t i = 0; i < session::kShownLinks; ++i) {
    linkNames_[i] = new QLineEdit(page);
    linkNames_[i]->setMaxLength(static_cast<int>(session::kLinkNameMaxChars));
    linkAddresses_[i] = new QLineEdit(page);
    linkAddresses_[i]->setMaxLength(100);
    form->addRow(QString("链接%1名称:").arg(i + 1), linkNames_[i]);
    form->addRow(QString("链接%1地址:").arg(i + 1), linkAddresses_[i]);
  }
  return page;
}

QWidget* RoomSettingsDialog::buildUsersPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  lvManager_ = userList(page, "lvManager", false);
  lvTmpManager_ = userList(page, "lvTmpManager", false);
  lvBlackUser_ = userList(page, "lvBlackUser", false);
  lvBlackIP_ = userList(page, "lvBlackIP", true);
  // Builds one titled box holding a list and its buttons; a null add gives no add button, which
  // the temporary manager list uses.
  auto section = [&](int row, int col, const char* title, QTreeWidget* list,
                     std::function<void()> add, std::function<void()> remove) {
    auto* box = new QGroupBox(title, page);
    auto* column = new QVBoxLayout(box);
    column->addWidget(list);
    auto* buttons = new QHBoxLayout;
    if (add) {
      auto* b = new QPushButton("添加", box);
      // Button object names are the list's name plus Add or Del, e.g. lvManagerAdd.
      b->setObjectName(list->objectName() + "Add");
      connect(b, &QPushButton::clicked, this, add);
      buttons->addWidget(b);
    }
    auto* b = new QPushButton("删除", box);
    b->setObjectName(list->objectName() + "Del");
    connect(b, &QPushButton::clicked, this, remove);
    buttons->addWidget(b);
    column->addLayout(buttons);
    grid->addWidget(box, row, col);
  };
  section(0, 0, "管理员", lvManager_,
          [this] { if (auto id = askUserId("添加管理员")) desk_.addManager(*id); },
          [this] { if (auto id = selectedId(lvManager_)) desk_.removeManager(id); });
  section(0, 1, "临时管理员", lvTmpManager_, nullptr,
          [this] { if (auto id = selectedId(lvTmpManager_)) desk_.removeTempManager(id); });
  section(1, 0, "黑名单", lvBlackUser_,
          [this] { if (auto id = askUserId("添加黑名单")) desk_.addBlackUser(*id); },
          [this] { if (auto id = selectedId(lvBlackUser_)) desk_.removeBlackUser(id); });
  section(1, 1, "黑IP", lvBlackIP_,
          [this] {
            AddBlackIPDialog dialog(this);
            // The range comes straight from the dialog; only an accepted dialog sends it.
            if (dialog.exec() == QDialog::Accepted) desk_.addBlackIP(dialog.ipStart(), dialog.ipEnd());
          },
          [this] { if (auto id = selectedId(lvBlackIP_)) desk_.removeBlackIP(id); });
  return page;
}

std::optional<std::int32_t> RoomSettingsDialog::askUserId(const QString& caption) {
  AddUserDialog dialog(this, caption);
  // A cancelled dialog or an id of zero or below gives nothing, so callers make no desk call.
  if (dialog.exec() != QDialog::Accepted || dialog.userId() <= 0) return std::nullopt;
  return dialog.userId();
}

std::uint32_t RoomSettingsDialog::selectedId(QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  // Reads the id stored by fillUsers or showLists; 0 means no row is current.
  return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

void RoomSettingsDialog::load(const session::RoomSettingsModel& m) {
  // Kept so model() can carry the fields that have no editable widget.
  loaded_ = m;
  edtRoomId_->setText(QString::number(m.roomId));
  edtName_->setText(q(m.name));
  edtOwner_->setText(QString::number(m.ownerId));
  showViceOwners(m.viceOwners);
  btnAddVice_->setEnabled(m.viceOwnerButtonsEnabled);
  btnDelVice_->setEnabled(m.viceOwnerButtonsEnabled);
  edtPassword_->setText(q(m.password));
  edtMaxUsers_->setText(QString::number(m.maxUsers));
  memoNote_->setPlainText(q(m.description));
  memoWelcome_->setPlainText(q(m.welcome));
  memoWelcome1_->setPlainText(q(m.welcome2));
  // A type outside the radios' range leaves the radios as they were.
  if (m.roomType >= 0 && m.roomType < static_cast<int>(roomTypes_.size())) {
    roomTypes_[static_cast<std::size_t>(m.roomType)]->setChecked(true);
  }
  spnMinCoins_->setValue(m.minCoins);
  for (std::size_t k = 0; k < chatSwitches_.size(); ++k) chatSwitches_[k]->setChecked(m.chatSwitches[k]);
  spnBanMinutes_->setValue(m.banMinutes);
  spnChatInterval_->setValue(m.chatIntervalSeconds);
  spnGiftsPerShow_->setValue(m.giftsPerShow);
  cmbShowSpeed_->setCurrentIndex(m.giftShowSpeed);
  for (std::size_t i = 0; i < session::kDialogMics; ++i) {
    micOpen_[i]->setChecked(m.micOpen[i]);
    // Each mic's free radio is checked when its index equals freeMic.
    micFree_[i]->setChecked(m.freeMic == static_cast<int>(i));
  }
  spnFreeMicMinutes_->setValue(m.freeMicMinutes);
  chkHonouredGuest_->setChecked(m.honouredGuestPrivateMic);
  for (std::size_t i = 0; i < session::kShownLinks; ++i) {
    linkNames_[i]->setText(q(m.linkNames[i]));
    linkAddresses_[i]->setText(q(m.linkAddresses[i]));
  }
  // Checking radios and boxes above already triggers refreshEnabled on partly filled widgets; this
  // last call settles enablement on the complete model.
  refreshEnabled();
  // Each load reopens on the basic page.
  pages_->setCurrentIndex(0);
}

session::RoomSettingsModel RoomSettingsDialog::model() const {
  // Starts from loaded_, so a room type with no radio checked keeps its loaded value.
  session::RoomSettingsModel m = loaded_;
  m.name = s(edtName_->text());
  m.password = s(edtPassword_->text());
  m.description = s(memoNote_->toPlainText());
  m.welcome = s(memoWelcome_->toPlainText());
  m.welcome2 = s(memoWelcome1_->toPlainText());
  for (std::size_t i = 0; i < roomTypes_.size(); ++i) {
    if (roomTypes_[i]->isChecked()) m.roomType = static_cast<int>(i);
  }
  m.minCoins = spnMinCoins_->value();
  for (std::size_t k = 0; k < chatSwitches_.size(); ++k) m.chatSwitches[k] = chatSwitches_[k]->isChecked();
  m.banMinutes = spnBanMinutes_->value();
  m.chatIntervalSeconds = spnChatInterval_->value();
  m.giftsPerShow = spnGiftsPerShow_->value();
  m.giftShowSpeed = cmbShowSpeed_->currentIndex();
  // freeMic is reset before the loop so it ends as the checked radio's mic, or -1 when none is
  // checked.
  m.freeMic = -1;
  for (std::size_t i = 0; i < session::kDialogMics; ++i) {
    m.setMicOpen(i, micOpen_[i]->isChecked());
    // Per mic, the open state is set before the free choice, so the model decides the free mic
    // with that mic's open state already in place.
    if (micFree_[i]->isChecked()) m.chooseFreeMic(i);
  }
  m.freeMicMinutes = spnFreeMicMinutes_->value();
  m.honouredGuestPrivateMic = chkHonouredGuest_->isChecked();
  for (std::size_t i = 0; i < session::kShownLinks; ++i) {
    m.linkNames[i] = s(linkNames_[i]->text());
    m.linkAddresses[i] = s(linkAddresses_[i]->text());
  }
  return m;
}

void RoomSettingsDialog::refreshEnabled() {
  // Builds a full model from the widgets only to ask the rules; nothing is sent.
  const session::RoomSettingsModel m = model();
  spnMinCoins_->setEnabled(m.minCoinsEditable());
  for (std::size_t i = 0; i < session::kDialogMics; ++i) {
    micFree_[i]->setEnabled(m.freeMicChoosable(i));
    // Example: if the model no longer lets mic i be free while its radio is checked, the radio is
    // both disabled and cleared.
    if (!m.freeMicChoosable(i) && micFree_[i]->isChecked()) {
      // An exclusive group keeps one radio checked: lift the exclusivity to clear it.
      micFree_[i]->group()->setExclusive(false);
      micFree_[i]->setChecked(false);
      // Exclusivity comes back right away, so the group again holds at most one checked radio.
      micFree_[i]->group()->setExclusive(true);
    }
  }
}

void RoomSettingsDialog::showLists(const session::AdminLists& lists) {
  fillUsers(lvManager_, lists.managers);
  fillUsers(lvTmpManager_, lists.tempManagers);
  fillUsers(lvBlackUser_, lists.blackUsers);
  lvBlackIP_->clear();
  for (const proto::BlackIPEntry& e : lists.blackIPs) {
    auto* item = new QTreeWidgetItem(lvBlackIP_, {q(session::blackIPText(e))});
    // Black IP rows carry the entry id, not an address, which removeBlackIP receives.
    item->setData(0, Qt::UserRole, e.entryId);
  }
}

void RoomSettingsDialog::showViceOwners(const std::vector<std::uint32_t>& viceOwners) {
  lsbSubRoom_->clear();
  for (std::uint32_t id : viceOwners) lsbSubRoom_->addItem(QString::number(id));
  // Also updates loaded_, so a later save sends the current vice owners rather than those from the
  // last load.
  loaded_.viceOwners = viceOwners;
}

// Sends the whole model, including everything loaded_ passed through.
void RoomSettingsDialog::save() { desk_.saveSettings(model()); }

void RoomSettingsDialog::openWelcomeStyle() {
  // Opens on the stored style, or on the default when none is stored.
  WelcomeStyleDialog dialog(this, q(loaded_.welcomeStyle.empty() ? chat::kDefaultWelcomeStyle
                                                                  : loaded_.welcomeStyle));
  connect(&dialog, &WelcomeStyleDialog::previewed, this, [this](const QString& style) {
    // Each preview sends the style with the welcome text as it now stands in the memo; nothing is
    // stored.
    desk_.previewWelcomeStyle(s(style), s(memoWelcome_->toPlainText()));
  });
  if (dialog.exec() != QDialog::Accepted) return;
  loaded_.welcomeStyle = s(dialog.style());
  // An accepted style is stored and sent to the desk at once, without waiting for OK or Apply; a
  // cancelled dialog keeps the old style.
  desk_.setWelcomeStyle(loaded_.welcomeStyle);
}

}  // namespace gui::room
