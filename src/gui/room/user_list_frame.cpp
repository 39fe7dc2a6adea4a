/*
 * Shows the room's users in three tabbed list views (Friends, Managers, MicOrder) over the
 * headless session::RoomUsers, with a locate button, a toggled search bar, a hover tip and a
 * right-click user menu. Models are attached by attach(), which does nothing until the room has a
 * user list and then only once; usersChanged() retries it before repainting. Clicks, right clicks
 * and menu choices go through the RoomSession (selectListedUser, chooseUserMenuItem,
 * sendUserCommand), and the frame turns their outcome into signals such as chatUserChosen and
 * giftUserChosen. selected_ keeps each tab's chosen user id so the selection can be put back after
 * a model rebuilds its rows.
 */
#include "gui/room/user_list_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/room/user_list_model.h"
#include "gui/room/user_menu_popup.h"
#include "gui/room/user_pictures.h"
#include "gui/room/user_row_painter.h"
#include "gui/room/user_tip.h"
#include "session/room/room_session.h"
#include "session/users/user_texts.h"

namespace gui::room {

namespace {

// This order is also the tab order: views are added in it and slot() casts the enum straight to an
// index, so tab index and enum value must match, which locate() relies on when it casts
// currentIndex() back.
constexpr std::array<session::UserTab, 3> kTabs{
    session::UserTab::Friends, session::UserTab::Managers, session::UserTab::MicOrder};

std::size_t slot(session::UserTab tab) {
  return static_cast<std::size_t>(tab);
}

}  // namespace

UserListFrame::UserListFrame(QWidget* parent, session::RoomSession& room,
                             const std::string& appPath, const base::Clock& clock)
    : QWidget(parent),
      room_(room),
      clock_(clock),
      pictures_(std::make_unique<UserPictures>(appPath)),
      tabs_(new QTabWidget(this)),
      search_(new QLineEdit(this)),
      locateButton_(new QToolButton(this)),
      searchButton_(new QToolButton(this)),
      menu_(new UserMenuPopup(this)),
      tip_(new UserTipWindow(*pictures_, this)) {
  setObjectName(QStringLiteral("userListFrame"));
  // One painter serves all three views; its callbacks give the king and queen ids (0, 0 while the
  // room has no user list), a seal picture path (empty until setSealPictures() sets a source), and
  // the room's local time.
  painter_ = new UserRowPainter(
      *pictures_,
      {[this] {
         const session::RoomUsers* users = room_.users();
         return users ? std::pair{users->store().kingId(), users->store().queenId()}
                      : std::pair{0u, 0u};
       },
       [this](std::int32_t sealId) { return sealPicture_ ? sealPicture_(sealId) : std::string(); },
       // The room's own local clock, the one its seal times were moved to.
       [this] { return room_.userMenuContext(0).nowLocal; }},
      this);

  QFont listFont(QStringLiteral("新宋体"));
  listFont.setPointSize(10);
  // Each view captures its own tab in its click and context-menu handlers, so one handler pair
  // serves all three lists.
  for (session::UserTab tab : kTabs) {
    auto* view = new QListView(tabs_);
    view->setFont(listFont);
    view->setItemDelegate(painter_);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tracking on both the view and its viewport, plus hover on the viewport, lets
    // QListView::entered fire without a button held, which drives the hover tip.
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    connect(view, &QListView::clicked, this,
            [this, tab](const QModelIndex& index) { rowClicked(tab, index); });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, tab](const QPoint& pos) { rowMenuRequested(tab, pos); });
    views_[slot(tab)] = view;
    tabs_->addTab(view, QString());
  }
  // Only everybody's list shows the tip; leaving it hides the tip.
  QListView* everybody = views_[slot(session::UserTab::Friends)];
  connect(everybody, &QListView::entered, this, &UserListFrame::rowHovered);
  // The filter catches the Leave event on this viewport; see eventFilter().
  everybody->viewport()->installEventFilter(this);
  connect(tabs_, &QTabWidget::currentChanged, tip_, &QWidget::hide);

  locateButton_->setText(QStringLiteral("定位"));
  searchButton_->setText(QStringLiteral("搜索"));
  // Checkable so toggled carries the new state straight into setSearchBarVisible().
  searchButton_->setCheckable(true);
  connect(locateButton_, &QToolButton::clicked, this, &UserListFrame::locate);
  connect(searchButton_, &QToolButton::toggled, this, &UserListFrame::setSearchBarVisible);
  search_->setPlaceholderText(QStringLiteral("输入昵称或号码"));
  search_->setClearButtonEnabled(true);
  search_->hide();
  // Filtering is done by the headless list; while the room has no user list the text is dropped.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (session::RoomUsers* users = room_.users()) users->setSearchText(text.toStdString());
  });

  connect(menu_, &UserMenuPopup::itemChosen, this, &UserListFrame::menuItemChosen);
  connect(menu_, &UserMenuPopup::micOrderChosen, this,
          [this](std::uint32_t userId, session::MoveDirection direction) {
            Q_EMIT queueMoveRequested(userId, direction);
          });

  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(0, 0, 0, 0);
  strip->addWidget(search_, 1);
  // Takes the room only while the search bar is hidden.
  strip->addStretch(0);
  strip->addWidget(locateButton_);
  strip->addWidget(searchButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(tabs_, 1);
  layout->addLayout(strip);
  // The room may not have a user list yet; usersChanged() calls attach() again later.
  attach();
}

UserListFrame::~UserListFrame() = default;

void UserListFrame::attach() {
  session::RoomUsers* users = room_.users();
  // A set models_[0] marks the models as already attached, so repeated calls from usersChanged()
  // change nothing.
  if (users == nullptr || models_[0] != nullptr) return;
  for (session::UserTab tab : kTabs) {
    // Each model draws users->view(tab) and calls updateCaptions() through its callback, so tab
    // texts follow the lists' contents.
    auto* model = new UserListModel(users->view(tab), [this] { updateCaptions(); }, this);
    models_[slot(tab)] = model;
    QListView* view = views_[slot(tab)];
    view->setModel(model);
    // The headless list rebuilds its rows; the selection follows the user, not the row.
    connect(model, &UserListModel::rowsRebuilt, this, [this, tab] {
      if (selected_[slot(tab)] != 0) selectUser(tab, selected_[slot(tab)]);
    });
  }
  updateCaptions();
}

QListView* UserListFrame::view(session::UserTab tab) const {
  return views_[slot(tab)];
}

QMenu& UserListFrame::userMenu() {
  return menu_->menu();
}

void UserListFrame::setSealPictures(std::function<std::string(std::int32_t)> sealPicture) {
  sealPicture_ = std::move(sealPicture);
}

void UserListFrame::usersChanged() {
  attach();
  for (UserListModel* model : models_) {
    if (model) model->repaintAll();
  }
  updateCaptions();
}

void UserListFrame::updateCaptions() {
  session::RoomUsers* users = room_.users();
  if (users == nullptr) return;
  for (session::UserTab tab : kTabs) {
    // The tab index equals slot(tab) because tabs were added in kTabs order.
    tabs_->setTabText(static_cast<int>(slot(tab)), QString::fromStdString(users->tabCaption(tab)));
  }
}

void UserListFrame::selectUser(session::UserTab tab, std::uint32_t userId) {
  UserListModel* model = models_[slot(tab)];
  QListView* view = views_[slot(tab)];
  if (model == nullptr) return;
  // A user no longer in the list clears the view's selection instead of leaving a stale row
  // marked.
  const auto row = model->rowOf(userId);
  if (!row) {
    view->clearSelection();
    return;
  }
  const QModelIndex index = model->index(*row);
  // ClearAndSelect keeps the single selection, and the row is scrolled to the middle of the view.
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void UserListFrame::locate() {
  session::RoomUsers* users = room_.users();
  if (users == nullptr) return;
  // Relies on tab index and enum value matching, as kTabs guarantees.
  const auto tab = static_cast<session::UserTab>(tabs_->currentIndex());
  const auto target = users->locateTarget(tab);
  if (!target) return;
  // Stored first, so a later row rebuild selects the same user again.
  selected_[slot(tab)] = *target;
  selectUser(tab, *target);
  views_[slot(tab)]->setFocus();
}

void UserListFrame::setSearchBarVisible(bool visible) {
  // Keeps the button in step when called directly; when reached from toggled the state is
  // unchanged, so no second toggled follows.
  searchButton_->setChecked(visible);
  search_->setVisible(visible);
  if (visible) {
    search_->setFocus();
  } else {
    // Clearing emits textChanged with an empty text, which resets the room's search text as well.
    search_->clear();
  }
}

bool UserListFrame::searchBarVisible() const {
  return search_->isVisible();
}

void UserListFrame::rowClicked(session::UserTab tab, const QModelIndex& index) {
  const UserListModel* model = models_[slot(tab)];
  const proto::RoomUser* user = model ? model->userAt(index.row()) : nullptr;
  // The room may refuse the selection; then nothing is remembered and no signal goes out.
  if (user == nullptr || !room_.selectListedUser(user->userId)) return;
  selected_[slot(tab)] = user->userId;
  Q_EMIT chatUserChosen(user->userId);
  Q_EMIT giftUserChosen(user->userId);
}

void UserListFrame::rowMenuRequested(session::UserTab tab, const QPoint& pos) {
  QListView* view = views_[slot(tab)];
  const UserListModel* model = models_[slot(tab)];
  const QModelIndex index = view->indexAt(pos);
  const proto::RoomUser* user = model ? model->userAt(index.row()) : nullptr;
  if (user == nullptr) return;
  const std::uint32_t userId = user->userId;
  selected_[slot(tab)] = userId;
  // The row is selected and remembered even when it is the own user.
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  // Over oneself a right click only selects: there is nothing to do to oneself.
  if (room_.users() == nullptr || userId == room_.users()->ownId()) return;
  // The tip is hidden so it does not sit over the menu.
  tip_->hide();
  Q_EMIT chatUserChosen(userId);
  Q_EMIT giftUserChosen(userId);
  menu_->popup(userId, room_.userMenuContext(userId), view->viewport()->mapToGlobal(pos));
}

// Unlike a list right click, this path asks selectListedUser() first and sends no chat or gift
// signal.
void UserListFrame::openUserMenu(std::uint32_t userId, const QPoint& globalPos) {
  if (room_.users() == nullptr || userId == room_.users()->ownId()) return;
  if (!room_.selectListedUser(userId)) return;
  tip_->hide();
  menu_->popup(userId, room_.userMenuContext(userId), globalPos);
}

void UserListFrame::rowHovered(const QModelIndex& index) {
  const UserListModel* model = models_[slot(session::UserTab::Friends)];
  const proto::RoomUser* user = model ? model->userAt(index.row()) : nullptr;
  session::RoomUsers* users = room_.users();
  if (user == nullptr || users == nullptr) {
    tip_->hide();
    return;
  }
  QListView* view = views_[slot(session::UserTab::Friends)];
  QWidget* room = window();
  // The row's top edge in window coordinates; userTipPosition() places the tip from the window
  // width and that y, and the result is mapped to screen coordinates.
  const int rowY = view->viewport()->mapTo(room, view->visualRect(index).topLeft()).y();
  const session::TipPosition at = session::userTipPosition(room->width(), rowY);
  tip_->showTip(session::userTip(*user, users->store().kingId(), users->store().queenId()),
                room->mapToGlobal(QPoint(at.x, at.y)));
}

bool UserListFrame::eventFilter(QObject* watched, QEvent* event) {
  // Only the Friends viewport is watched, matching the tip being shown only for that list.
  if (event->type() == QEvent::Leave &&
      watched == views_[slot(session::UserTab::Friends)]->viewport()) {
    tip_->hide();
  }
  return QWidget::eventFilter(watched, event);
}

void UserListFrame::menuItemChosen(std::uint32_t userId, session::SubMenuEnum item) {
  // The session decides what the chosen item means; the frame only carries out the parts that need
  // the GUI.
  const session::MenuAction action = room_.chooseUserMenuItem(item, userId, clock_.now());
  switch (action.kind) {
    case session::MenuActionKind::SelectChatUser:
      Q_EMIT chatUserChosen(action.userId);
      break;
    case session::MenuActionKind::SelectGiftUser:
      Q_EMIT giftUserChosen(action.userId);
      break;
    case session::MenuActionKind::OpenSealDialog:
      Q_EMIT sealDialogRequested(action.userId);
      break;
    case session::MenuActionKind::ConnectPrivateMic:
      Q_EMIT privateMicRequested(action.userId);
      break;
    case session::MenuActionKind::ConfirmThenSend:
      // A modal question; only a Yes answer sends action.command, stamped with the current time.
      if (QMessageBox::question(this, QString::fromStdString(action.questionCaption),
                                QString::fromStdString(action.question)) == QMessageBox::Yes) {
        room_.sendUserCommand(action.command, clock_.now());
      }
      break;
    // These kinds leave the frame with nothing to do.
    case session::MenuActionKind::None:
    case session::MenuActionKind::Send:
    case session::MenuActionKind::CheckThenSend:
      break;
  }
}

}  // namespace gui::room
