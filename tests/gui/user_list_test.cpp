// The room's user lists on a real display (Xvfb from the CTest fixture): a room session fed
// the decoded user list shows its users in order with their pictures, the search bar
// narrows the lists, the user menu shows the items the own rights allow and sends what is
// chosen, the hover tip shows the hovered user, and "定位" finds the own row.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/room/user_list_frame.h"
#include "gui/room/user_list_model.h"
#include "gui/room/user_tip.h"
#include "proto/records.h"
#include "room_fixture.h"
#include "user_fixtures.h"
#include "gui_test_support.h"

namespace {

using session::UserTab;
using session_test::U;

constexpr double kLocalNow = 46000.0;  // the room's local date-time, fixed

using gui_test::application;
using gui_test::waitFor;

// Wait for the state, then check it (the check reports what was seen on a time-out).
#define WAIT_EQ(a, b)                         \
  do {                                        \
    waitFor([&] { return (a) == (b); });      \
    EXPECT_EQ(a, b);                          \
  } while (0)
#define WAIT_TRUE(x) ASSERT_TRUE(waitFor([&] { return static_cast<bool>(x); })) << #x

std::string dataFolder() {
  return std::string(RC_SOURCE_DIR) + "/data/";
}

// A dozen users of mixed roles as the server lists them: pictures and colours as the
// reference server's templates name them.
std::vector<proto::RoomUser> mixedUsers() {
  auto person = [](U u, std::uint8_t lv, std::int16_t key, const char* levelName) {
    proto::RoomUser r = u.level(lv).key(key);
    r.levelPicture = "level" + std::to_string(lv);
    r.levelName = levelName;
    r.headPicture = static_cast<std::int32_t>(r.userId % 10);
    return r;
  };
  auto withRole = [](proto::RoomUser r, std::uint8_t roomRole, std::int16_t key,
                     const char* picture, const char* name, std::uint32_t color) {
    r.roomRole = roomRole;
    r.role.roleType = roomRole;
    r.role.sortKey = key;
    r.role.picture = picture;
    r.role.name = name;
    r.role.color = color;
    return r;
  };
  return {
      person(U(session_test::kOwnId).nick("我自己"), 15, 15, "注册用户"),
      withRole(person(U(3001).nick("房主大人"), 15, 15, "注册用户"), 5, 5, "owner", "房主",
               0x0000ff),
      withRole(person(U(3002).nick("副房主"), 15, 15, "注册用户"), 6, 6, "viceowner", "副房主",
               0x0000cc),
      withRole(person(U(3003).nick("管理员小王"), 15, 15, "注册用户"), 13, 13, "manager",
               "管理员", 0x008000),
      withRole(person(U(3004).nick("临时管理"), 15, 15, "注册用户"), 14, 14, "tempmgr",
               "临时管理", 0x00a000),
      person(U(7).nick("阿七"), 15, 15, "注册用户"),
      person(U(4123).nick("小红"), 15, 15, "注册用户"),
      person(U(77).nick("x12y"), 15, 15, "注册用户"),
      person(U(88).nick("站长"), 1, 1, "站长"),
      person(U(90).nick("游客甲"), 16, 16, "游客"),
      person(U(91).nick("排麦的人").mic(6), 15, 15, "注册用户"),
      person(U(92).nick("麦上歌手").mic(1).banned().seal(3, kLocalNow + 1), 15, 15, "注册用户"),
      person(U(93).nick("隐身的人").stealth(), 15, 15, "注册用户"),
  };
}

proto::Rights managerRights() {
  proto::Rights r;
  const proto::RightSet over = proto::makeRightSet({0, 15, 16});
  r.managers = r.tempManagers = r.blackUsers = r.blackIPs = r.kick = r.holdMic = r.banChat =
      r.seeIP = r.seeStealth = over;
  r.addMicTime = r.moveQueue = true;
  return r;
}

// One entered room fed its user list, with the frame in a window the size of the room's
// right column.
struct Room {
  explicit Room(bool manager) : h(clock, {}, options()) {
    proto::SelfInfo self = session_test::demoSelf();
    if (manager) self.roleRights = managerRights();
    h.enter(self);
    window.resize(300, 560);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    frame = new gui::room::UserListFrame(&window, h.room(), dataFolder(), clock);
    frame->setSealPictures([](std::int32_t id) {
      return id == 3 ? std::string("Picture/Seal/pig.png") : std::string();
    });
    layout->addWidget(frame);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  static session::RoomSessionOptions options() {
    session::RoomSessionOptions o;
    o.localNow = [] { return kLocalNow; };
    return o;
  }
  // The server's list arrives and the 30 ms tick dispatches it; the window is told.
  void receiveUsers(const std::vector<proto::RoomUser>& users) {
    proto::RoomUserList list;
    list.roomId = session_test::kRoomId;
    list.serverClock = kLocalNow;
    list.users = users;
    h.queue(proto::build(list));
    clock.advance(30);
    h.tick();
    frame->usersChanged();
    h.sent.clear();
  }
  QListView* view(UserTab tab) const { return frame->view(tab); }
  // The ids a tab shows, top to bottom, read from the Qt model.
  std::vector<std::uint32_t> shown(UserTab tab) const {
    const QAbstractItemModel* model = view(tab)->model();
    std::vector<std::uint32_t> ids;
    for (int row = 0; row < model->rowCount(); ++row) {
      ids.push_back(model->index(row, 0).data(gui::room::UserListModel::kUserIdRole).toUInt());
    }
    return ids;
  }
  QPoint rowCentre(UserTab tab, std::uint32_t userId) const {
    const QAbstractItemModel* model = view(tab)->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, 0);
      if (index.data(gui::room::UserListModel::kUserIdRole).toUInt() == userId) {
        return view(tab)->visualRect(index).center();
      }
    }
    ADD_FAILURE() << "no row for " << userId;
    return {};
  }
  // Real input through the window system's entry: a right press also asks for the context
  // menu, as a user's does.
  void rightClick(UserTab tab, std::uint32_t userId) {
    QWidget* viewport = view(tab)->viewport();
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
                      viewport->mapTo(&window, rowCentre(tab, userId)));
  }
  std::vector<std::string> visibleMenuItems() {
    std::vector<std::string> items;
    for (QAction* a : frame->userMenu().actions()) {
      if (a->isVisible() && !a->isSeparator()) items.push_back(a->text().toStdString());
    }
    return items;
  }
  void choose(const char* caption) {
    QMenu& menu = frame->userMenu();
    for (QAction* a : menu.actions()) {
      if (a->text() == QString::fromUtf8(caption)) {
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
        return;
      }
    }
    ADD_FAILURE() << "no item " << caption;
  }

  // The application exists before the first widget.
  QApplication& app = application();
  base::FakeClock clock{1000};
  session_test::RoomHarness h;
  QWidget window;
  gui::room::UserListFrame* frame = nullptr;
};

// Chinese text arrives from the input method as a committed string, as it does for a user.
void commitText(QWidget* widget, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

QColor pixelAt(QWidget* widget, QPoint at) {
  return widget->grab().toImage().pixelColor(at);
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

TEST(UserListFrame, ShowsTheRoomsUsersInOrderWithRolesPicturesAndCounts) {
  Room room(false);
  room.receiveUsers(mixedUsers());
  // The lord and lady come from the hall; the views move them to the top.
  session::CastleNotice castle;
  castle.kind = 2;
  castle.castle.kingId = 4123;
  castle.castle.queenId = 7;
  room.h.room().castleNotice(castle);
  room.frame->usersChanged();

  // Lord, lady, then by sort key and id; the stealth user is not shown to a plain viewer.
  const std::vector<std::uint32_t> everybody = {4123, 7,  88, 3001, 3002, 77,
                                                91,   92, 500, 3003, 3004, 90};
  WAIT_EQ(room.shown(UserTab::Friends), everybody);
  EXPECT_EQ(room.shown(UserTab::Managers), (std::vector<std::uint32_t>{3001, 3002, 3003}));
  EXPECT_EQ(room.shown(UserTab::MicOrder), (std::vector<std::uint32_t>{91}));
  QTabWidget* tabs = room.frame->tabs();
  EXPECT_EQ(tabs->tabText(0), "朋友(12)");
  EXPECT_EQ(tabs->tabText(1), "管理(3)");
  EXPECT_EQ(tabs->tabText(2), "麦序(1)");

  // Each row's user picture: the role's badge, the castle's, or the head from the strip.
  struct Picture {
    std::uint32_t id;
    QColor colour;
  };
  const Picture pictures[] = {
      {3003, QColor("#2e7d32")},  // manager.bmp
      {3001, QColor("#d32f2f")},  // owner.bmp
      {4123, QColor("#f9a825")},  // H_King.bmp
      {7, QColor("#ec407a")},     // H_Queen.bmp
      {88, QColor("#ffb74d")},    // head 8 of UserHead_16.bmp
  };
  QWidget* viewport = room.view(UserTab::Friends)->viewport();
  for (const Picture& p : pictures) {
    // The list lays its rows out after the model changed: wait for the row to be drawn.
    const auto seen = [&] {
      const QPoint centre = room.rowCentre(UserTab::Friends, p.id);
      return pixelAt(viewport, QPoint(3, centre.y() - 7));
    };
    waitFor([&] { return near(seen(), p.colour); });
    EXPECT_TRUE(near(seen(), p.colour)) << p.id << " shows " << seen().name().toStdString();
  }
  // Tab captions follow arrivals and departures.
  proto::RoomUserLeft left;
  left.userId = 3003;
  room.h.queue(proto::build(left));
  room.clock.advance(30);
  room.h.tick();
  room.frame->usersChanged();
  WAIT_EQ(tabs->tabText(1), QString("管理(2)"));
  EXPECT_EQ(tabs->tabText(0), "朋友(11)");
}

TEST(UserListFrame, TypingInTheSearchBarNarrowsTheLists) {
  Room room(false);
  room.receiveUsers(mixedUsers());
  EXPECT_FALSE(room.frame->searchBarVisible());
  QTest::mouseClick(room.frame->searchButton(), Qt::LeftButton);
  WAIT_TRUE(room.frame->searchBarVisible());
  QTest::keyClicks(room.frame->searchEdit(), "12");
  // Nickname "x12y" and id 4123, in row order.
  WAIT_EQ(room.shown(UserTab::Friends), (std::vector<std::uint32_t>{77, 4123}));
  EXPECT_EQ(room.frame->tabs()->tabText(0), "朋友(2)");
  QTest::keyClick(room.frame->searchEdit(), Qt::Key_Backspace);
  QTest::keyClick(room.frame->searchEdit(), Qt::Key_Backspace);
  commitText(room.frame->searchEdit(), "管理");
  WAIT_EQ(room.shown(UserTab::Friends), (std::vector<std::uint32_t>{3003, 3004}));
  EXPECT_EQ(room.shown(UserTab::Managers), (std::vector<std::uint32_t>{3003}));
  // Hiding the bar clears the filter.
  QTest::mouseClick(room.frame->searchButton(), Qt::LeftButton);
  WAIT_EQ(room.shown(UserTab::Friends).size(), std::size_t{12});
  EXPECT_TRUE(room.frame->searchEdit()->text().isEmpty());
}

TEST(UserListFrame, PlainUsersMenuShowsFewItemsAndAsksForTheProfile) {
  Room room(false);
  room.receiveUsers(mixedUsers());
  std::vector<std::uint32_t> chatUsers;
  QObject::connect(room.frame, &gui::room::UserListFrame::chatUserChosen,
                   [&](std::uint32_t id) { chatUsers.push_back(id); });
  room.rightClick(UserTab::Friends, 7);
  WAIT_TRUE(room.frame->userMenu().isVisible());
  EXPECT_EQ(room.visibleMenuItems(),
            (std::vector<std::string>{"选中聊天用户", "选中赠送用户", "查看用户资料", "盖章",
                                      "强制用户下麦"}));
  EXPECT_EQ(chatUsers, (std::vector<std::uint32_t>{7})) << "a right click picks the addressee";

  room.choose("查看用户资料");
  WAIT_EQ(room.h.sentCommands(), (std::vector<std::uint32_t>{proto::cmdRoomGetUserInfo}));
  const auto asked = proto::read<proto::RoomGetUserInfo>(room.h.sent[0].data);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->user, 7u);
  EXPECT_EQ(asked->prefix.userId, session_test::kOwnId);

  // Over the own row a right click selects and opens nothing.
  WAIT_TRUE(!room.frame->userMenu().isVisible());
  room.rightClick(UserTab::Friends, session_test::kOwnId);
  WAIT_TRUE(room.view(UserTab::Friends)->currentIndex().isValid());
  EXPECT_EQ(room.view(UserTab::Friends)
                ->currentIndex()
                .data(gui::room::UserListModel::kUserIdRole)
                .toUInt(),
            session_test::kOwnId);
  // The selection shows the click was handled, and a menu opens within that handling.
  EXPECT_FALSE(room.frame->userMenu().isVisible());
}

TEST(UserListFrame, ManagersMenuFollowsTheRightsAndPutsTheUserOut) {
  Room room(true);
  room.receiveUsers(mixedUsers());
  room.rightClick(UserTab::Friends, 7);
  WAIT_TRUE(room.frame->userMenu().isVisible());
  EXPECT_EQ(room.visibleMenuItems(),
            (std::vector<std::string>{"选中聊天用户", "选中赠送用户", "查看用户资料", "查看用户IP",
                                      "盖章", "邀请用户上麦", "强制用户下麦", "设为管理员",
                                      "设为临时管理", "禁言", "踢出房间", "踢出房间且黑用户",
                                      "踢出房间且黑IP"}));
  room.choose("踢出房间");
  WAIT_EQ(room.h.sentCommands(), (std::vector<std::uint32_t>{proto::cmdRoomKick}));
  const auto kick = proto::read<proto::RoomKick>(room.h.sent[0].data);
  ASSERT_TRUE(kick);
  EXPECT_EQ(kick->kind, 1);
  EXPECT_EQ(kick->user, 7u);

  // The banned singer on mic 1: lift the ban, add mic time, no ban.
  WAIT_TRUE(!room.frame->userMenu().isVisible());
  room.h.sent.clear();
  room.rightClick(UserTab::Friends, 92);
  WAIT_TRUE(room.frame->userMenu().isVisible());
  const auto items = room.visibleMenuItems();
  EXPECT_NE(std::find(items.begin(), items.end(), "解除禁言"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "添加麦时"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "清除印章"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "禁言"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "盖章"), items.end());
  room.choose("解除禁言");
  WAIT_EQ(room.h.sentCommands(), (std::vector<std::uint32_t>{proto::cmdRoomBanChat}));
  const auto ban = proto::read<proto::RoomBanChat>(room.h.sent[0].data);
  ASSERT_TRUE(ban);
  EXPECT_TRUE(ban->bannedNow);
  EXPECT_EQ(ban->user, 92u);

  // The queue's user gets the moves, which go to the microphone side.
  WAIT_TRUE(!room.frame->userMenu().isVisible());
  room.frame->tabs()->setCurrentIndex(2);
  std::vector<std::pair<std::uint32_t, session::MoveDirection>> moves;
  QObject::connect(room.frame, &gui::room::UserListFrame::queueMoveRequested,
                   [&](std::uint32_t id, session::MoveDirection d) { moves.emplace_back(id, d); });
  WAIT_TRUE(room.view(UserTab::MicOrder)->isVisible());
  room.rightClick(UserTab::MicOrder, 91);
  WAIT_TRUE(room.frame->userMenu().isVisible());
  QMenu* sub = nullptr;
  for (QAction* a : room.frame->userMenu().actions()) {
    if (a->text() == "调整麦序") {
      EXPECT_TRUE(a->isVisible());
      sub = a->menu();
    }
  }
  ASSERT_NE(sub, nullptr);
  sub->actions().at(1)->trigger();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].first, 91u);
  EXPECT_EQ(moves[0].second, session::MoveDirection::MoveUP);
  room.frame->userMenu().close();
}

TEST(UserListFrame, HoveringARowShowsItsTipAndLeavingHidesIt) {
  Room room(false);
  room.receiveUsers(mixedUsers());
  QWidget* viewport = room.view(UserTab::Friends)->viewport();
  QTest::mouseMove(room.window.windowHandle(),
                   viewport->mapTo(&room.window, room.rowCentre(UserTab::Friends, 3003)));
  gui::room::UserTipWindow& tip = room.frame->tip();
  WAIT_TRUE(tip.isVisible());
  WAIT_EQ(tip.titleText(), QString("管理员小王(3003)"));
  EXPECT_EQ(tip.levelText(), "用户等级：注册用户");
  EXPECT_EQ(tip.roleText(), "房间等级：管理员");
  EXPECT_TRUE(tip.hasPicture()) << "level15.gif";

  QTest::mouseMove(room.window.windowHandle(),
                   viewport->mapTo(&room.window, room.rowCentre(UserTab::Friends, 90)));
  WAIT_EQ(tip.titleText(), QString("游客甲(90)"));
  EXPECT_EQ(tip.roleText(), "房间等级：注册用户") << "no role name";

  // Out of the list, onto the tab bar.
  QTabBar* bar = room.frame->tabs()->tabBar();
  QTest::mouseMove(room.window.windowHandle(),
                   bar->mapTo(&room.window, bar->rect().center()));
  WAIT_TRUE(!tip.isVisible());
}

TEST(UserListFrame, LocateSelectsAndShowsTheOwnRowOrTheSearchedUser) {
  Room room(false);
  std::vector<proto::RoomUser> many = mixedUsers();
  for (std::uint32_t id = 1000; id < 1080; ++id) many.push_back(U(id).key(10));
  room.receiveUsers(many);
  QListView* list = room.view(UserTab::Friends);
  // The own row (sort key 15) sits below the eighty users of key 10, out of sight.
  const QPoint own = room.rowCentre(UserTab::Friends, session_test::kOwnId);
  EXPECT_FALSE(list->viewport()->rect().contains(own));
  QTest::mouseClick(room.frame->locateButton(), Qt::LeftButton);
  WAIT_TRUE(list->viewport()->rect().contains(room.rowCentre(UserTab::Friends,
                                                               session_test::kOwnId)));
  EXPECT_EQ(list->currentIndex().data(gui::room::UserListModel::kUserIdRole).toUInt(),
            session_test::kOwnId);

  QTest::mouseClick(room.frame->searchButton(), Qt::LeftButton);
  commitText(room.frame->searchEdit(), "小红");
  WAIT_EQ(room.shown(UserTab::Friends), (std::vector<std::uint32_t>{4123}));
  QTest::mouseClick(room.frame->locateButton(), Qt::LeftButton);
  WAIT_EQ(list->currentIndex().data(gui::room::UserListModel::kUserIdRole).toUInt(), 4123u);
}

TEST(UserListFrame, ScreenshotOfADozenUsers) {
  Room room(true);
  std::vector<proto::RoomUser> users = mixedUsers();
  room.receiveUsers(users);
  session::CastleNotice castle;
  castle.kind = 2;
  castle.castle.kingId = 4123;
  castle.castle.queenId = 7;
  room.h.room().castleNotice(castle);
  room.frame->usersChanged();
  WAIT_EQ(room.shown(UserTab::Friends).size(), std::size_t{13});
  // The lord's picture tops the list.
  QWidget* viewport = room.view(UserTab::Friends)->viewport();
  waitFor([&] { return near(pixelAt(viewport, QPoint(3, 5)), QColor("#f9a825")); });
  EXPECT_TRUE(near(pixelAt(viewport, QPoint(3, 5)), QColor("#f9a825")));
  QDir().mkpath(RC_GUI_ARTIFACTS);
  const QString path = QString(RC_GUI_ARTIFACTS) + "/user_list.png";
  ASSERT_TRUE(room.window.grab().save(path)) << path.toStdString();
}

}  // namespace
