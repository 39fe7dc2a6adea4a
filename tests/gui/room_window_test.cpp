// The room window on a real display (Xvfb from the CTest fixture), against RoomServer: it
// opens from the hall with its title strip and labels, its buttons do their jobs, closing
// it releases the own mic before leaving, and a room that puts the user out closes it
// without a word to the server. The picture button on its own: where it draws, what it
// shows while pressed, dragged off and disabled. Screenshots go to the build tree.

#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <memory>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <thread>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "base/digest.h"
#include "base/hex_cipher.h"
#include "config/keys.h"
#include "gui/games/game_centre_window.h"
#include "gui/games/game_page.h"
#include "gui/hall_window.h"
#include "gui/room/admin_dialogs.h"
#include "gui/room/av_control_strip.h"
#include "gui/room/av_panel.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_frame.h"
#include "gui/room/chat_game_panel.h"
#include "gui/room/chat_screen.h"
#include "gui/room/gifts/content_shake.h"
#include "gui/room/gifts/gift_panel.h"
#include "gui/room/gifts/gift_requests.h"
#include "gui/room/gifts/gift_windows.h"
#include "gui/room/gifts/horn_frame.h"
#include "gui/room/gifts/lucky_bar_frame.h"
#include "gui/room/gifts/luxury_strip_frame.h"
#include "chat/horn_show.h"
#include "chat/lucky_bar.h"
#include "base/ole_date.h"
#include "proto/record.h"
#include "gui/room/picture_button.h"
#include "gui/room/user_info_window.h"
#include "gui/room/user_list_frame.h"
#include "gui/room/user_list_model.h"
#include "gui/room/room_settings_dialog.h"
#include "gui/room/room_window.h"
#include "gifts/gift_show_launcher.h"
#include "gui/room_windows.h"
#include "gui/tick.h"
#include "hall_harness.h"
#include "mic_clients.h"
#include "server_process.h"
#include "session/games/game_addresses.h"
#include "session/hall/hall_driver.h"
#include "gui_test_support.h"
#include "web_click.h"

namespace {

namespace fs = std::filesystem;
using gui::room::PictureButton;
using gui::room::RoomWindow;

using gui_test::application;
using gui_test::waitFor;

void screenshot(QWidget* window, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  const QString path = QString(RC_GUI_ARTIFACTS) + "/" + name;
  // The screen holds what was last painted: the state just checked is painted first.
  window->repaint();
  const QPixmap shot = window->screen()->grabWindow(0, window->x(), window->y(), window->width(),
                                                    window->height());
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

std::string digest() { return base::digestToHex(base::md5Text("demo123")); }

struct Home {
  Home() {
    dir = fs::temp_directory_path() / ("rc-room-gui-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(RC_SOURCE_DIR) / "data", dir / "home", fs::copy_options::recursive);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  ~Home() { fs::remove_all(dir); }
  std::string appPath() const { return (dir / "home").string() + "/"; }
  // Points the program folder's Config.ini at one login server, with a recharge page.
  void loginServer(const std::string& address) const {
    const auto hex = base::encryptHexString(address, config::Keys{}.loginServerKey);
    std::ofstream(dir / "home" / "Config.ini")
        << "[LoginServer]\r\nServer1=" << hex << "\r\n[SET]\r\nSiteName=GuiSite\r\n"
        << "[ServerHall]\r\nrechargestr=https://pay.test/recharge?userid=[UserID]&roomid=[RoomID]\r\n";
  }
  std::string serverLog() const {
    std::ifstream in(dir / "server" / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir;
};

// A hall window logged in to RoomServer; rooms are entered through its session, as a page
// link would.
struct LoggedInHall {
  // `hallLines`: more of the server's [Hall] settings.
  explicit LoggedInHall(const std::string& hallLines = "",
                        const std::string& hallUrl = "http://127.0.0.1:1/hall/index.html")
      : server(home.dir / "server", "demo123", "door", hallUrl, "", hallLines),
        program((home.loginServer(server.address()), home.appPath())),
        hall(program.hallContext(10001, digest(), [] {})) {
    hall.show();
    sinceLastEnter.start();
  }
  RoomWindow* enter(proto::RoomId roomId) {
    if (!waitFor([&] { return hall.hallSession().loggedIn() && sinceLastEnter.elapsed() > 2100; })) {
      return nullptr;
    }
    sinceLastEnter.restart();
    hall.hallSession().onPageLink(gui::nowMs(), "lumroomid:" + std::to_string(roomId) + ",0");
    if (!waitFor([&] { return hall.roomWindow(roomId) != nullptr; })) return nullptr;
    return qobject_cast<RoomWindow*>(hall.roomWindow(roomId));
  }

  Home home;
  session::test::ServerProcess server;
  app::Program program;
  gui::HallWindow hall;
  QElapsedTimer sinceLastEnter;
};

// The demo site of data/Web served on loopback, as scripts/run serves it with nginx; its
// games list names the games on this server.
class DemoSite {
 public:
  DemoSite() {
    root_ = fs::temp_directory_path() / ("rc-demo-site-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::copy(fs::path(RC_SOURCE_DIR) / "data" / "Web", root_, fs::copy_options::recursive);
    port_ = server_.bind_to_any_port("127.0.0.1");
    const fs::path list = root_ / "hall" / "Games.xml";
    std::ifstream in(list);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string from = "127.0.0.1:8090", to = "127.0.0.1:" + std::to_string(port_);
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    std::ofstream(list) << text;
    server_.set_mount_point("/", root_.string());
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~DemoSite() {
    server_.stop();
    thread_.join();
    fs::remove_all(root_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  fs::path root_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// The operator's list of the game results RoomServer received.
std::string webGamesListed(const Home& home) {
  const auto out = home.dir / "web-games.txt";
  int status = 0;
  waitpid(session::test::runProgram({std::string(RC_BINARY_DIR) + "/src/server/RoomServer", "--control",
                                     (home.dir / "server" / "roomserver.control").string(), "web-games", "5"},
                                    out.string()),
          &status, 0);
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the display shows of a widget: a web view paints a while after its page changed.
QImage shownOn(QWidget* w) {
  const QPoint at = w->mapToGlobal(QPoint(0, 0));
  return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

gui::games::GameCentreWindow* gamesWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "frmGameCentre") return qobject_cast<gui::games::GameCentreWindow*>(w);
  }
  return nullptr;
}

// Catches what the windows hand to the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() {
    QDesktopServices::setUrlHandler("https", this, "open");
    QDesktopServices::setUrlHandler("http", this, "open");
  }
  ~UrlCatcher() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }
  Q_INVOKABLE void open(const QUrl& url) { opened.push_back(url.toString()); }
  std::vector<QString> opened;
};

// A roomcli bot of the demo room: logs in, enters the room and says its script's lines
// every `interval` seconds; it leaves the room when stopped.
class Bot {
 public:
  Bot(const Home& home, const std::string& server, int userId, const char* script, int interval = 2) {
    pid_ = session::test::runProgram(
        {std::string(RC_BINARY_DIR) + "/tools/roomcli/roomcli", "--server", server, "--interval",
         std::to_string(interval), "--script", std::string(RC_SOURCE_DIR) + "/data/Bots/" + script,
         "bot", "1001", std::to_string(userId), "demo123"},
        (home.dir / ("bot-" + std::to_string(userId) + ".log")).string());
  }
  ~Bot() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
};

// The user ids a tab of the user list shows, top to bottom.
std::vector<std::uint32_t> listed(gui::room::UserListFrame& users, session::UserTab tab) {
  std::vector<std::uint32_t> ids;
  QAbstractItemModel* model = users.view(tab)->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    ids.push_back(model->index(row, 0).data(gui::room::UserListModel::kUserIdRole).toUInt());
  }
  return ids;
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Counts the lines of `log` that contain `text`, and where the first one is.
std::size_t count(const std::string& log, const std::string& text) {
  std::size_t n = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

TEST(RoomWindow, OpensFromTheHallWithItsTitleStripLabelsAndButtons) {
  application();
  LoggedInHall h;
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  ASSERT_TRUE(waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; }));

  // A window of its own: no parent, so it has its own taskbar entry.
  EXPECT_TRUE(room->isWindow());
  EXPECT_EQ(room->parentWidget(), nullptr);
  EXPECT_EQ(room->objectName(), "frmChatMulti");
  EXPECT_EQ(room->windowTitle(), "(1001)演示1");
  EXPECT_EQ(room->findChild<QLabel*>("lblRoomName")->text(), "欢乐大厅");
  EXPECT_EQ(room->findChild<QLabel*>("lblMyName")->text(), "演示1");
  EXPECT_EQ(room->findChild<QLabel*>("lblMyId")->text(), "10001");
  EXPECT_TRUE(room->findChild<QLabel*>("lblBalance")->text().startsWith("金币："));
  // The window's own labels show server and user text as it stands, never as markup.
  for (const char* name : {"lblRoomName", "lblMyName", "lblMyId", "lblBalance", "frmAtfd", "imgAD"}) {
    auto* label = room->findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
  }

  // The room's public microphones, each a panel of its own, and the control strip.
  ASSERT_EQ(room->publicPanels().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(room->publicPanels()[i]->objectName(), "AVRecv" + QString::number(i));
    EXPECT_TRUE(room->publicPanels()[i]->isVisible());
    EXPECT_FALSE(room->publicPanels()[i]->occupied());
  }
  EXPECT_LT(room->publicPanels()[0]->geometry().right(), room->publicPanels()[1]->x());
  ASSERT_NE(room->controlStrip(), nullptr);
  EXPECT_TRUE(room->controlStrip()->isVisible());

  // The chat toolbar's buttons kept for the rights: this user (level 1) holds the exchange
  // right and, registered, may recharge and list his gifts.
  ASSERT_TRUE(room->roomSession().users()->effectiveRights().exchange);
  for (const char* caption : {"积分兑换", "充值", "礼品详情"}) {
    EXPECT_TRUE(room->chatFrame()->toolButton(caption)->isVisible()) << caption;
  }

  // The title buttons from the right edge: close 5 pixels in, then each left of the last.
  auto* top = room->findChild<QWidget*>("img_top");
  int right = top->width() - 5;
  for (const char* name : {"btnClose", "btnMax", "btnMin", "btnCollect"}) {
    auto* b = room->findChild<QToolButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->geometry().right() + 1, right) << name;
    EXPECT_EQ(b->y(), 0) << name;
    right = b->x();
  }

  // The recharge button and the advertisement open the recharge page for this user and room.
  UrlCatcher browser;
  auto* recharge = room->findChild<PictureButton*>("btnRecharge");
  ASSERT_NE(recharge, nullptr);
  EXPECT_EQ(recharge->size(), QSize(100, 25));
  EXPECT_FALSE(recharge->currentImage().isNull());
  QTest::mouseClick(recharge, Qt::LeftButton);
  auto* ad = room->findChild<QLabel*>("imgAD");
  QTest::mouseClick(ad, Qt::LeftButton, {}, ad->rect().center());
  EXPECT_EQ(browser.opened,
            (std::vector<QString>(2, "https://pay.test/recharge?userid=10001&roomid=1001")));
  screenshot(room, "room-empty.png");

  // A second room opens a second window of its own beside the first.
  RoomWindow* second = h.enter(1002);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, room);
  EXPECT_TRUE(second->isWindow());
  EXPECT_EQ(second->windowTitle(), "(1002)演示1");
  EXPECT_TRUE(room->isVisible());
  ASSERT_TRUE(waitFor([&] { return second->roomSession().state() == session::RoomState::Joined; }));
  EXPECT_NE(second->roomDriver().channel().boundPort(), room->roomDriver().channel().boundPort());

  // Maximise: the buttons follow the right edge.
  QTest::mouseClick(room->findChild<QToolButton*>("btnMax"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return room->isMaximized(); }));
  ASSERT_TRUE(waitFor([&] {
    auto* close = room->findChild<QToolButton*>("btnClose");
    return close->geometry().right() + 1 == top->width() - 5;
  }));
}

// The balance label draws what the room's gift desk holds. RoomServer does not tell balances
// yet, so the answers are handed to the entered room as if its server had sent them.
// The program's gift show launcher with the real GiftPlayer in the home's player folder: a
// 520 rose card comes up over the room window, in front of it.
TEST(RoomWindow, A520CardFliesOverTheRoomWindow) {
  application();
  LoggedInHall h;
  fs::copy_file(RC_GIFT_PLAYER, h.home.dir / "home" / "RuvuRarov" / "GiftPlayer");
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  room->raise();
  const gifts::GiftItem* rose = h.program.catalogues.gifts().findGift(1);
  ASSERT_NE(rose, nullptr);
  gifts::GiftShowFacts facts{"送礼的人", "演示1", 1, 520, "一生", "一世"};
  gifts::addCatalogueFacts(facts, rose, h.program.appPath);
  h.program.giftShows->onGiftShown(facts, true);

  // The player's windows are centred on the 1280 x 800 screen (520 x 360); the card's cream
  // face is at the lower right, the first rose lands at the top of the heart.
  const QPoint origin(1280 / 2 - 520 / 2, 800 / 2 - 360 / 2);
  const QPoint cardFace = origin + QPoint(260 + 130, 240 + 90);
  const QPoint firstRose = origin + QPoint(126 + 24, 108 + 24);
  ASSERT_TRUE(room->frameGeometry().contains(cardFace)) << "the card must lie over the room window";
  const QColor roseRed = QImage(QString::fromStdString(facts.giftPicturePath)).pixelColor(24, 24);
  QImage screen;
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
  };
  EXPECT_TRUE(waitFor([&] {
    screen = room->screen()->grabWindow(0).toImage();
    return near(screen.pixelColor(cardFace), QColor(0xff, 0xf7, 0xea)) && near(screen.pixelColor(firstRose), roseRed);
  })) << "card face " << screen.pixelColor(cardFace).name().toStdString() << ", rose "
      << screen.pixelColor(firstRose).name().toStdString();
  QDir().mkpath(RC_GUI_ARTIFACTS);
  ASSERT_TRUE(screen.save(QString(RC_GUI_ARTIFACTS) + "/gift_card_520_over_room.png"));
  // One GiftPlayer runs, started by the launcher the rooms borrow.
  EXPECT_GT(h.program.giftShows->cardSlot().runningPid(), 0);
}

TEST(RoomWindow, TheBalanceLabelFollowsTheBalanceAnswers) {
  application();
  LoggedInHall h;
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; }));
  QLabel* balance = room->findChild<QLabel*>("lblBalance");
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->text(), "金币：0    积分：0");
  auto fromServer = [&](const proto::Bytes& message) {
    session::RoomSession& s = room->roomSession();
    s.dispatch(gui::nowMs(), s.serverIp(), s.serverPort(), message);
  };
  fromServer(proto::build(proto::RoomBalance{10001, 1001, 2500}));
  EXPECT_EQ(balance->text(), "金币：2500    积分：0");
  fromServer(proto::build(proto::RoomPointsAdded{10001, 1001, 80}));
  fromServer(proto::build(proto::RoomExchangeAck{10001, 1001, 0, 300, 50}));
  EXPECT_EQ(balance->text(), "金币：2800    积分：30");
}

// Every title button, and the user list's column, lies inside the window at its default width
// and at its narrowest: with the toolbar's hidden buttons shown too, and in a program folder
// whose toolbar pictures are missing (the buttons then show words).
TEST(RoomWindow, EveryTitleButtonLiesInsideTheWindowAtItsDefaultWidth) {
  application();
  LoggedInHall h;
  // The shipped skin, as the program starts with it.
  h.program.skins->applyStartSkin(nullptr);
  auto titleButtonsInside = [](RoomWindow* room) {
    int shown = 0;
    for (const char* name : {"btnClose", "btnMax", "btnMin", "btnCollect", "btnSetRoom"}) {
      auto* b = room->findChild<QToolButton*>(name);
      if (!b || !b->isVisible()) continue;
      ++shown;
      const QRect inWindow(b->mapTo(room, QPoint(0, 0)), b->size());
      EXPECT_TRUE(room->rect().contains(inWindow)) << name << " at " << inWindow.x() << "+" << inWindow.width()
                                                   << " in " << room->width();
    }
    EXPECT_EQ(shown, 5);
    const QWidget* users = room->findChild<QWidget*>("pnlUsers");
    ASSERT_NE(users, nullptr);
    const QRect list(users->mapTo(room, QPoint(0, 0)), users->size());
    EXPECT_TRUE(room->rect().contains(list)) << "user list at " << list.x() << "+" << list.width() << " in "
                                             << room->width();
    for (auto* panel : room->findChildren<gui::room::AvPanel*>(QRegularExpression("^AVRecv"))) {
      const QRect at(panel->mapTo(room, QPoint(0, 0)), panel->size());
      EXPECT_TRUE(room->rect().contains(at)) << qPrintable(panel->objectName()) << " at " << at.x();
    }
  };
  auto open = [&](proto::RoomId roomId) {
    RoomWindow* room = h.enter(roomId);
    EXPECT_NE(room, nullptr);
    if (!room) return room;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(room));
    EXPECT_TRUE(waitFor([&] { return room->roomSettingsButton()->isVisible(); }));
    // 1240 wide, unless its frames need more (the toolbar's words are wider than its pictures).
    EXPECT_EQ(room->width(), std::max(1240, room->minimumWidth()));
    for (const char* caption : {"积分兑换", "充值", "礼品详情"}) room->chatFrame()->setButtonShown(caption, true);
    // Laid out: the last of them has its place in the toolbar.
    QToolButton* last = room->chatFrame()->toolButton("礼品详情");
    EXPECT_TRUE(waitFor([&] { return last->isVisible() && last->x() > 0 && last->width() > 0; }));
    return room;
  };
  RoomWindow* pictures = open(1001);
  ASSERT_NE(pictures, nullptr);
  titleButtonsInside(pictures);
  screenshot(pictures, "room-title-strip.png");
  // The narrowest the window lets itself be made.
  pictures->resize(pictures->minimumSize());
  ASSERT_TRUE(waitFor([&] { return pictures->width() == pictures->minimumWidth(); }));
  titleButtonsInside(pictures);
  screenshot(pictures, "room-title-strip-narrow.png");

  for (const char* file : {"Font.png", "Color.png", "Emotion.png", "Funword.png", "Flower.png", "RoomNotify.png",
                           "Exchange.png", "Clear.png", "Set.png", "Readme.png", "Game.png", "Recharge.png",
                           "AllClear.png", "hammer.png"}) {
    fs::remove(fs::path(h.home.appPath()) / "Picture" / "Room" / file);
  }
  RoomWindow* words = open(1002);
  ASSERT_NE(words, nullptr);
  titleButtonsInside(words);
  screenshot(words, "room-title-strip-words.png");
}

TEST(RoomWindow, ABusyRoomListsTheBots) {
  application();
  LoggedInHall h;
  Bot a(h.home, h.server.address(), 10008, "room-1001-a.txt");
  Bot b(h.home, h.server.address(), 10009, "room-1001-b.txt");
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_NE(room->userListFrame(), nullptr);
  gui::room::UserListFrame& users = *room->userListFrame();
  // The bots may come before or after the own user: either way all three are listed.
  ASSERT_TRUE(waitFor([&] {
    const auto ids = listed(users, session::UserTab::Friends);
    return contains(ids, 10001) && contains(ids, 10008) && contains(ids, 10009);
  }, 60000)) << h.home.serverLog();
  // The search bar narrows the list to the user it names.
  users.setSearchBarVisible(true);
  QTest::keyClicks(users.searchEdit(), "10009");
  ASSERT_TRUE(waitFor([&] {
    return listed(users, session::UserTab::Friends) == std::vector<std::uint32_t>{10009};
  }));
  users.setSearchBarVisible(false);
  ASSERT_TRUE(waitFor([&] { return listed(users, session::UserTab::Friends).size() == 3; }));

  // The bots talk: one of their lines reaches the public screen.
  gui::room::ChatScreen* screen = room->chatFrame()->publicScreen();
  std::vector<std::string> botLines;
  for (const char* script : {"room-1001-a.txt", "room-1001-b.txt"}) {
    std::ifstream in(fs::path(RC_SOURCE_DIR) / "data" / "Bots" / script);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] != '#' && line.rfind("> ", 0) != 0) botLines.push_back(line);
    }
  }
  ASSERT_FALSE(botLines.empty());
  // Shared with the page's answers, which may still arrive after the wait is over.
  const auto shown = std::make_shared<QString>();
  ASSERT_TRUE(waitFor([&] {
    if (!screen->pageLoaded()) return false;
    screen->runOwnScript("document.body.innerText", [shown](const QVariant& v) { *shown = v.toString(); });
    for (const auto& line : botLines) {
      if (shown->contains(QString::fromStdString(line))) return true;
    }
    return false;
  }, 60000)) << shown->toStdString();

  // A line typed and sent with the Return key reaches a bot. A registered user may have to
  // wait out the room's chat interval after entering, so it is sent again until it arrives.
  auto botHeard = [&] {
    std::ifstream in(h.home.dir / "bot-10008.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("chat from=10001 to=0 whisper=0 auto=0: ") != std::string::npos &&
           text.str().find("hello robots 42") != std::string::npos;
  };
  bool heard = false;
  for (int attempt = 0; attempt < 8 && !heard; ++attempt) {
    auto* editor = room->chatFrame()->editor();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor, "hello robots 42");  // QTest types Latin-1 only
    QTest::keyClick(editor, Qt::Key_Return);
    heard = waitFor(botHeard, 5000);
  }
  EXPECT_TRUE(heard);
  screenshot(room, "room-busy.png");
}

// Room 1001 entered and on screen, with `userId` in its friends list.
void enterSeeing(LoggedInHall& h, std::uint32_t userId, RoomWindow*& room) {
  room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  ASSERT_NE(room->userListFrame(), nullptr);
  ASSERT_TRUE(waitFor([&] { return contains(listed(*room->userListFrame(), session::UserTab::Friends), userId); },
                      60000))
      << h.home.serverLog();
}

// The right-click menu of a user list row, opened as a user opens it.
QMenu& openUserMenu(RoomWindow& room, std::uint32_t userId) {
  gui::room::UserListFrame& users = *room.userListFrame();
  QListView* view = users.view(session::UserTab::Friends);
  QAbstractItemModel* model = view->model();
  QPoint at;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    if (index.data(gui::room::UserListModel::kUserIdRole).toUInt() == userId) at = view->visualRect(index).center();
  }
  EXPECT_FALSE(at.isNull()) << "no row for " << userId;
  QTest::mouseClick(room.windowHandle(), Qt::RightButton, {}, view->viewport()->mapTo(&room, at));
  return users.userMenu();
}

void chooseMenuItem(QMenu& menu, const char* caption) {
  for (QAction* a : menu.actions()) {
    if (a->isVisible() && a->text() == QString::fromUtf8(caption)) {
      QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
      return;
    }
  }
  ADD_FAILURE() << "no item " << caption;
}

TEST(RoomWindow, TheUserMenuOpensTheProfileOfAUserInTheRoom) {
  application();
  LoggedInHall h;
  Bot bot(h.home, h.server.address(), 10008, "room-1001-a.txt", 30);
  RoomWindow* room = nullptr;
  ASSERT_NO_FATAL_FAILURE(enterSeeing(h, 10008, room));

  QMenu& menu = openUserMenu(*room, 10008);
  ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
  chooseMenuItem(menu, "查看用户资料");
  gui::room::UserInfoWindow* profile = nullptr;
  ASSERT_TRUE(waitFor([&] { return (profile = room->profileWindows().find(10008)) != nullptr; }))
      << h.home.serverLog();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(profile));
  EXPECT_EQ(profile->windowTitle(), "查看资料");
  ASSERT_EQ(profile->pages()->count(), 2);
  EXPECT_EQ(profile->pages()->tabText(0), "基本信息");
  EXPECT_EQ(profile->pages()->tabText(1), "联系方式");
  // The demo account's details as the server keeps them; a stranger's e-mail stays with him.
  EXPECT_EQ(profile->valueOf("号码："), "10008");
  EXPECT_EQ(profile->valueOf("昵称："), "演示8");
  EXPECT_EQ(profile->valueOf("性别："), "女");
  EXPECT_EQ(profile->valueOf("年龄："), "28");
  EXPECT_EQ(profile->valueOf("省份："), "浙江");
  EXPECT_EQ(profile->valueOf("个人说明："), "演示帐号8");
  EXPECT_EQ(profile->valueOf("电子邮件："), "");

  // Beside the room, then the whole picture: the room with its profile dialog over it.
  profile->move(room->frameGeometry().topLeft() + QPoint(room->width() / 3, room->height() / 4));
  ASSERT_TRUE(waitFor([&] { return room->frameGeometry().intersects(profile->frameGeometry()); }));
  QApplication::processEvents();
  QImage shot = room->grab().toImage();
  {
    QPainter paint(&shot);
    paint.drawPixmap(profile->geometry().topLeft() - room->geometry().topLeft(), profile->grab());
  }
  const QString path = "/tmp/room-profile-window.png";
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
  screenshot(room, "room-profile-window.png");

  // Asking again brings the open dialog forward instead of opening another.
  const QPointer<gui::room::UserInfoWindow> first = profile;
  session::RequestWatcher& watcher = room->roomSession().watcher();
  const std::size_t waitingBefore = watcher.size();
  room->roomSession().chooseUserMenuItem(session::SubMenuEnum::DispInfo, 10008, gui::nowMs());
  ASSERT_EQ(watcher.size(), waitingBefore + 1);
  ASSERT_TRUE(waitFor([&] { return watcher.size() == waitingBefore; })) << "the answer came";
  EXPECT_EQ(room->profileWindows().find(10008), first.data());
  int dialogs = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) dialogs += qobject_cast<gui::room::UserInfoWindow*>(w) != nullptr;
  EXPECT_EQ(dialogs, 1);
  // Closed, it frees itself; the next answer opens a new one.
  profile->close();
  ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
  EXPECT_EQ(room->profileWindows().find(10008), nullptr);
}

TEST(RoomWindow, AWebBackgroundIsFetchedOnceAndShownFromThePictureCache) {
  application();
  // The operator's picture server: room 1001's background, counted.
  std::ifstream picture(fs::path(RC_SOURCE_DIR) / "data" / "Picture" / "Room" / "AD.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(png.empty());
  std::atomic<int> served{0};
  httplib::Server pictures;
  pictures.Get("/rooms/1001.jpg", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content(png, "image/png");
  });
  const int port = pictures.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listener([&] { pictures.listen_after_bind(); });
  struct Stop {
    httplib::Server& server;
    std::thread& thread;
    ~Stop() {
      server.stop();
      thread.join();
    }
  } stop{pictures, listener};

  LoggedInHall h("RoomPictureBase=http://127.0.0.1:" + std::to_string(port) + "/rooms/\n");
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  gui::room::ChatScreen* screen = room->chatFrame()->publicScreen();
  const fs::path cache = fs::path(h.home.appPath()) / "Picture" / "Cache";
  ASSERT_TRUE(waitFor([&] { return !screen->model().background().empty(); }, 30000)) << h.home.serverLog();
  const fs::path shown = screen->model().background();
  EXPECT_EQ(shown.parent_path(), cache);
  EXPECT_EQ(shown.extension(), ".png");
  EXPECT_EQ(served.load(), 1);

  // The page shows it from its own scheme, and nothing outside the machine was asked for.
  const auto style = std::make_shared<QString>();
  ASSERT_TRUE(waitFor([&] {
    if (!screen->pageLoaded()) return false;
    screen->runOwnScript("document.body.style.backgroundImage", [style](const QVariant& v) { *style = v.toString(); });
    return style->contains("rcchat:") && style->contains(QString::fromStdString(shown.filename().string()));
  })) << style->toStdString();
  EXPECT_EQ(screen->refusedRequests(), 0);
  // And it is drawn: the screen's bottom right corner, where no line reaches, takes the
  // picture's warm colours instead of the page's white.
  ASSERT_TRUE(waitFor([&] {
    const QImage drawn = screen->grab().toImage();
    const QColor corner = drawn.pixelColor(drawn.width() - 30, drawn.height() - 10);
    return corner.red() > 200 && corner.blue() < 200;
  })) << "the background was never drawn";
  screenshot(room, "room-web-background.png");

  // The next room window finds the copy and does not fetch again.
  room->close();
  ASSERT_TRUE(waitFor([&] { return h.hall.roomWindow(1001) == nullptr; }));
  RoomWindow* again = h.enter(1001);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(waitFor([&] { return !again->chatFrame()->publicScreen()->model().background().empty(); }));
  EXPECT_EQ(fs::path(again->chatFrame()->publicScreen()->model().background()), shown);
  EXPECT_EQ(served.load(), 1);
}

// A bot's name clicked on the public screen opens the user menu over him, the one the user
// list has, and makes him the chat's recipient.
TEST(RoomWindow, ClickingANameOnTheChatScreenOpensTheUserMenu) {
  application();
  LoggedInHall h;
  Bot bot(h.home, h.server.address(), 10008, "room-1001-a.txt", 1);
  RoomWindow* room = nullptr;
  ASSERT_NO_FATAL_FAILURE(enterSeeing(h, 10008, room));
  ASSERT_TRUE(waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; }));

  // The middle of the bot's name in the first line of his on the page.
  gui::room::ChatScreen* screen = room->chatFrame()->publicScreen();
  const auto box = std::make_shared<QVariantList>();
  ASSERT_TRUE(waitFor([&] {
    if (!screen->pageLoaded()) return false;
    screen->runOwnScript(
        "(function(){var a=document.querySelector('a[href*=\"UserInfo:10008\"]');if(!a)return [];"
        "a.scrollIntoView();var r=a.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()",
        [box](const QVariant& v) { *box = v.toList(); });
    return box->size() == 2;
  }, 60000));
  QMenu& menu = room->userListFrame()->userMenu();
  EXPECT_FALSE(menu.isVisible());
  QWidget* target = screen->focusProxy() ? screen->focusProxy() : screen;
  const QPoint at(static_cast<int>((*box)[0].toDouble()), static_cast<int>((*box)[1].toDouble()));
  QTest::mouseMove(target, at);
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
  EXPECT_EQ(room->chatFrame()->recipientBox()->currentData().toInt(), 10008);
  // The menu is shown for him: its first item, and it pops up where the name was clicked.
  ASSERT_FALSE(menu.actions().isEmpty());
  EXPECT_EQ(menu.actions().first()->text(), "选中聊天用户");
  EXPECT_TRUE(menu.actions().first()->isVisible());
  EXPECT_LT((menu.pos() - target->mapToGlobal(at)).manhattanLength(), 4);
  screenshot(room, "room-name-click-menu.png");
  menu.close();

  // "欢迎" on his entry line: his entry words go out as the room's notice and come back.
  const auto link = std::make_shared<QVariantList>();
  ASSERT_TRUE(waitFor([&] {
    screen->runOwnScript(
        "(function(){var a=document.querySelector('a[href*=\"Welcome:10008\"]');if(!a)return [];"
        "a.scrollIntoView();var r=a.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()",
        [link](const QVariant& v) { *link = v.toList(); });
    return link->size() == 2;
  }));
  const QPoint welcome(static_cast<int>((*link)[0].toDouble()), static_cast<int>((*link)[1].toDouble()));
  QTest::mouseMove(target, welcome);
  QTest::mouseClick(target, Qt::LeftButton, {}, welcome);
  const auto shown = std::make_shared<QString>();
  EXPECT_TRUE(waitFor([&] {
    // The notice line names him as his entry line does, in words.
    static const QRegularExpression notice("☆房间公告☆：[^\\n]*注册用户 演示8\\(10008\\)");
    if (shown->contains(notice)) return true;
    screen->runOwnScript("document.body.innerText", [shown](const QVariant& v) { *shown = v.toString(); });
    return false;
  })) << shown->toStdString();
}

TEST(RoomWindow, ClosingReleasesTheOwnMicBeforeLeaving) {
  application();
  LoggedInHall h;
  QPointer<RoomWindow> room = h.enter(1001);
  ASSERT_FALSE(room.isNull());
  ASSERT_TRUE(waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; }));
  // The own user on the first public mic, as the mic frames tell the room.
  room->roomSession().setPublicPanelUser(0, 10001);

  QTest::mouseClick(room->findChild<QToolButton*>("btnClose"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return room.isNull(); }));
  EXPECT_TRUE(h.hall.hallSession().rooms().empty());

  const std::string leave = "[server] leave room=1001 user=10001";
  ASSERT_TRUE(waitFor([&] { return h.home.serverLog().find(leave) != std::string::npos; }))
      << h.home.serverLog();
  const std::string log = h.home.serverLog();
  const auto release = log.find("[server] mic request room=1001 user=10001 kind=0");
  ASSERT_NE(release, std::string::npos) << log;
  EXPECT_LT(release, log.find(leave));
}

TEST(RoomWindow, PutOutByASecondPresenceClosesWithoutSending) {
  application();
  Home home;
  session::test::ServerProcess server(home.dir / "server", "demo123", "door");
  home.loginServer(server.address());
  app::Program program(home.appPath());

  // A headless hall of user 10001 hands out the room entries.
  session::LoginSettings settings;
  settings.loginServers = {server.ip()};
  session::HallShared shared;
  shared.own.userId = 10001;
  shared.own.password = digest();
  session::test::RecordingView hallView;
  session::test::RecordingStore store;
  session::HallDriver hall(*program.cipher, base::SystemClock::instance(), settings, shared, hallView,
                           store);
  hall.start();
  auto enter = [&](std::size_t opened) {
    if (!waitFor([&] {
          hall.step();
          return hall.session().loggedIn() && hall.session().mayEnterFromPage(gui::nowMs());
        })) {
      return false;
    }
    hall.session().onPageLink(gui::nowMs(), "lumroomid:1001,0");
    return waitFor([&] {
      hall.step();
      return hallView.opened.size() == opened;
    });
  };
  ASSERT_TRUE(enter(1));

  gui::room::RoomContext context = program.hallContext(10001, digest(), [] {}).room;
  context.appPath = QString::fromStdString(home.appPath());
  context.cipher = program.cipher.get();
  context.shared = &shared;
  // The test owns the room as the hall session would: it ticks it, and once the room ended
  // drops it, closing its window first. (This headless hall keeps no rooms, so it hands out a
  // second entry to the same room.)
  auto windows = std::make_unique<gui::RoomWindows>(context, gui::RoomWindows::Callbacks{});
  std::unique_ptr<session::Room> owned = windows->open(hallView.opened.back());
  ASSERT_NE(owned, nullptr);
  QPointer<RoomWindow> room = windows->find(1001);
  ASSERT_FALSE(room.isNull());
  ASSERT_TRUE(waitFor([&] {
    hall.step();
    owned->tick();
    return room->roomSession().state() == session::RoomState::Joined;
  }));
  // On a mic: a close of its own would release it.
  room->roomSession().setPublicPanelUser(0, 10001);

  // The same user enters the room again from another endpoint.
  ASSERT_TRUE(enter(2));
  session::RoomView quiet;
  session::RoomDriver second(*program.cipher, base::SystemClock::instance(), quiet);
  second.enter(hallView.opened.back().self, hallView.opened.back().room);
  ASSERT_TRUE(waitFor([&] {
    hall.step();
    second.step();
    owned->tick();
    return owned->ended();
  }));
  EXPECT_EQ(owned->exitMessage(), "你已在其它地方登录此房间");
  EXPECT_FALSE(room->isVisible());
  windows->close(1001);
  owned.reset();
  EXPECT_TRUE(room.isNull());

  // The second presence leaves; by then anything the window had sent has arrived too.
  second.close();
  const std::string leave = "[server] leave room=1001 user=10001";
  ASSERT_TRUE(waitFor([&] { return home.serverLog().find(leave) != std::string::npos; }));
  const std::string log = home.serverLog();
  EXPECT_EQ(count(log, "leave (joined again) room=1001 user=10001"), 1u) << log;
  EXPECT_EQ(count(log, leave), 1u) << log;
  EXPECT_EQ(count(log, "[server] mic request"), 0u) << log;
}

// --- the picture button ------------------------------------------------------------------

QImage filled(QSize size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

TEST(PictureButton, PlacesThePictureAndCaptionByLayout) {
  using L = PictureButton::Layout;
  struct Case {
    L layout;
    QSize caption;  // empty: no caption shown
    bool pressed;
    QPoint picture;
    QPoint caption_at;
  };
  // A 16 x 16 picture on a 70 x 20 button.
  const Case cases[] = {
      {L::ImageAbove, {}, false, {28, 3}, {36, 21}},
      {L::ImageAbove, {}, true, {30, 5}, {38, 23}},
      {L::ImageAbove, {20, 10}, false, {28, -4}, {26, 18}},
      {L::ImageBelow, {20, 10}, false, {28, 6}, {26, -4}},
      {L::ImageLeft, {20, 10}, false, {17, 1}, {38, 6}},
      {L::ImageRight, {20, 10}, false, {42, 1}, {17, 6}},
      {L::ImageGround, {20, 10}, false, {0, 1}, {26, 6}},
  };
  for (const Case& c : cases) {
    const auto at = PictureButton::place(QSize(70, 20), QSize(16, 16), c.caption, c.layout,
                                         Qt::AlignHCenter, c.pressed);
    EXPECT_EQ(at.picture, c.picture) << int(c.layout) << " pressed " << c.pressed;
    EXPECT_EQ(at.caption, c.caption_at) << int(c.layout) << " pressed " << c.pressed;
  }
  // The caption's own alignment: 5 from the left, or 5 plus the shift from the right.
  EXPECT_EQ(PictureButton::place({70, 20}, {16, 16}, {20, 10}, L::ImageAbove, Qt::AlignLeft, false).caption.x(), 5);
  EXPECT_EQ(PictureButton::place({70, 20}, {16, 16}, {20, 10}, L::ImageAbove, Qt::AlignRight, false).caption.x(), 44);
}

TEST(PictureButton, DimmedCopyDividesEveryColourByThreeAndKeepsPalettePictures) {
  const QImage dim = PictureButton::dimmed(filled({2, 2}, QColor(200, 100, 31, 128)));
  const QRgb c = dim.pixel(1, 1);
  EXPECT_EQ(qRed(c), 66);
  EXPECT_EQ(qGreen(c), 33);
  EXPECT_EQ(qBlue(c), 10);
  EXPECT_EQ(qAlpha(c), 128);
  QImage palette(2, 2, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(90, 90, 90)});
  palette.fill(0);
  EXPECT_EQ(PictureButton::dimmed(palette), palette);
}

TEST(PictureButton, PressDragOffAndReleaseOutsideDoesNotClick) {
  application();
  QWidget host;
  host.resize(200, 100);
  auto* button = new PictureButton(&host);
  button->setGeometry(10, 10, 100, 25);
  const QImage normal = filled({100, 25}, Qt::green);
  const QImage down = filled({100, 25}, Qt::darkGreen);
  button->setImageNormal(normal);
  button->setImageDown(down);
  int clicks = 0;
  QObject::connect(button, &PictureButton::clicked, [&clicks] { ++clicks; });
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

  // Pressed over the button: the pressed picture.
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(button->state(), PictureButton::State::Pressed);
  EXPECT_EQ(button->currentImage(), down);
  // Dragged off: the normal picture until the mouse comes back.
  QTest::mouseMove(button, QPoint(150, 60));
  ASSERT_TRUE(waitFor([&] { return button->currentImage() == normal; }));
  QTest::mouseMove(button, QPoint(50, 12));
  ASSERT_TRUE(waitFor([&] { return button->currentImage() == down; }));
  QTest::mouseMove(button, QPoint(150, 60));
  ASSERT_TRUE(waitFor([&] { return button->currentImage() == normal; }));
  // Released outside: no click, and the button is up again.
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 60));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->state(), PictureButton::State::Up);

  // Pressed and released on it: one click.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(clicks, 1);

  // Disabled: the dimmed picture, and no click.
  button->setEnabled(false);
  EXPECT_EQ(button->state(), PictureButton::State::Disabled);
  EXPECT_EQ(button->currentImage(), PictureButton::dimmed(normal));
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_EQ(clicks, 1);
  button->setEnabled(true);
  EXPECT_EQ(button->state(), PictureButton::State::Up);
  EXPECT_EQ(button->currentImage(), normal);
}

// A member of room 1001 without a window, stepped by the GUI test's waits: what the other
// side of an administrator's change sees.
struct HeadlessMember {
  HeadlessMember(const session::test::ServerProcess& server, const fs::path& home, std::int32_t userId)
      : cipher(config::Keys{}.packetKey), client(cipher, clock, server.ip(), home, userId) {}
  void step() {
    clock.clock.advance(20);
    client.hall->step();
    client.rooms.stepAll();
  }
  template <class Done>
  bool waitWhileStepping(Done done) {
    return waitFor([&] {
      step();
      return done();
    });
  }
  session::RoomSession* enter(std::uint32_t roomId) {
    if (!waitWhileStepping([&] { return client.hall->session().loggedIn(); })) return nullptr;
    clock.clock.advance(2100);
    client.hall->session().onPageLink(clock.now(), "lumroomid:" + std::to_string(roomId) + ",0");
    if (!waitWhileStepping([&] { return !client.hallView.opened.empty(); })) return nullptr;
    const session::RoomEntry& entry = client.hallView.opened.back();
    auto driver = std::make_unique<session::RoomDriver>(cipher, clock, client.roomViews[roomId]);
    session::RoomDriver* room = driver.get();
    client.rooms.add(roomId, std::move(driver));
    room->enter(entry.self, entry.room);
    if (!waitWhileStepping([&] { return room->session().state() == session::RoomState::Joined; })) return nullptr;
    return &room->session();
  }
  session::test::WallFakeClock clock{50000};
  net::PacketCipher cipher;
  session::test::MicClient client;
};

// The room owner (10001) changes the room's name and welcome text in the settings dialog,
// typed and clicked; a member without a window sees the new record.
TEST(RoomSettingsDialog, AnOwnersChangeReachesAnotherMember) {
  application();
  LoggedInHall h;
  HeadlessMember member(h.server, h.home.dir / "member", 10005);
  session::RoomSession* other = member.enter(1001);
  ASSERT_NE(other, nullptr);
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  ASSERT_TRUE(waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; }));

  // The owner holds the room-settings right: the title strip shows its button.
  QToolButton* setRoom = room->roomSettingsButton();
  ASSERT_TRUE(waitFor([&] { return setRoom->isVisible(); }));
  QTest::mouseClick(setRoom, Qt::LeftButton);
  gui::room::RoomSettingsDialog* dialog = nullptr;
  ASSERT_TRUE(member.waitWhileStepping([&] {
    dialog = room->adminWindows().settingsDialog();
    return dialog && dialog->isVisible();
  }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowTitle(), "房间管理");
  EXPECT_EQ(dialog->pages()->currentIndex(), 0);
  EXPECT_EQ(dialog->edtRoomName()->text(), "欢乐大厅");
  EXPECT_EQ(dialog->memoRoomWelcome()->toPlainText(), "欢迎光临！");
  // The hidden links page is not among the tabs the user sees.
  EXPECT_FALSE(dialog->pages()->isTabVisible(3));

  // Chinese arrives as an input method's commit, the way a user types it.
  auto typeChinese = [](QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
  };
  typeChinese(dialog->edtRoomName(), "周末音乐会");
  typeChinese(dialog->memoRoomWelcome(), "今晚八点见");
  screenshot(dialog, "room-settings-dialog.png");
  QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());

  EXPECT_TRUE(member.waitWhileStepping([&] {
    return other->room().name == "周末音乐会" && other->room().welcome == "今晚八点见";
  })) << other->room().name;
  // The owner's own window takes the new name too.
  EXPECT_TRUE(member.waitWhileStepping(
      [&] { return room->findChild<QLabel*>("lblRoomName")->text() == "周末音乐会"; }));
}

// Adding a black IP range through TfrmAddBlackIP: a reversed range is refused in the
// dialog, the corrected one reaches the server and comes back as a row of the list.
TEST(RoomSettingsDialog, ABlackIPRangeIsAddedThroughItsDialog) {
  application();
  LoggedInHall h;
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; }));
  ASSERT_TRUE(waitFor([&] { return room->roomSettingsButton()->isVisible(); }));
  QTest::mouseClick(room->roomSettingsButton(), Qt::LeftButton);
  gui::room::RoomSettingsDialog* dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    dialog = room->adminWindows().settingsDialog();
    return dialog && dialog->isVisible();
  }));
  // Opening the user management page asks for its lists.
  dialog->pages()->setCurrentIndex(4);
  auto* blackIPs = dialog->findChild<QTreeWidget*>("lvBlackIP");
  ASSERT_NE(blackIPs, nullptr);

  bool sawRefusal = false;
  QTimer::singleShot(0, [&] {
    auto* add = qobject_cast<gui::room::AddBlackIPDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->windowTitle(), "添加黑IP");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(add));
    // A radio button takes clicks on its circle and caption only.
    QTest::mouseClick(add->rangeMode(), Qt::LeftButton, {}, QPoint(6, add->rangeMode()->height() / 2));
    EXPECT_FALSE(add->singleField()->isEnabled());
    QTest::keyClicks(add->firstField(), "10.0.0.9");
    QTest::keyClicks(add->lastField(), "10.0.0.1");
    QTest::mouseClick(add->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    sawRefusal = add->isVisible() && add->errorLabel()->text() == "结束IP必须大于开始IP！";
    screenshot(add, "add-black-ip-dialog.png");
    add->firstField()->clear();
    QTest::keyClicks(add->firstField(), "10.0.0.1");
    add->lastField()->clear();
    QTest::keyClicks(add->lastField(), "10.0.0.9");
    QTest::mouseClick(add->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  });
  QTest::mouseClick(dialog->findChild<QPushButton*>("lvBlackIPAdd"), Qt::LeftButton);
  EXPECT_TRUE(sawRefusal);
  ASSERT_TRUE(waitFor([&] { return blackIPs->topLevelItemCount() == 1; }));
  EXPECT_EQ(blackIPs->topLevelItem(0)->text(0), "10.0.0.1-10.0.0.9");
  screenshot(dialog, "room-settings-users-page.png");
  // The server keeps it: the page opened again lists it from the store.
  dialog->pages()->setCurrentIndex(0);
  dialog->pages()->setCurrentIndex(4);
  ASSERT_TRUE(waitFor([&] { return blackIPs->topLevelItemCount() == 1; }));
  EXPECT_EQ(blackIPs->topLevelItem(0)->text(0), "10.0.0.1-10.0.0.9");
}

}  // namespace

#include "room_window_test.moc"

namespace {

// The games-centre button opens the process's one games window on the demo site's list; a
// round of the demo memory game played to its end reaches RoomServer, which lists it.
TEST(GameCentre, TheRoomsButtonOpensTheDemoGamesAndAResultReachesTheServer) {
  application();
  DemoSite site;
  LoggedInHall h("", site.url("/hall/index.html"));
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr) << h.home.serverLog();
  auto* button = room->findChild<PictureButton*>("btnGameCentre");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  gui::games::GameCentreWindow* games = nullptr;
  ASSERT_TRUE(waitFor([&] { return (games = gamesWindow()) && games->tabs()->count() == 3; }, 60000));
  EXPECT_TRUE(games->isVisible());
  EXPECT_EQ(games->tabs()->tabText(0), "翻牌配对");
  EXPECT_EQ(games->tabs()->tabText(1), "猜数字");
  EXPECT_EQ(games->tabs()->tabText(2), "砸金蛋");
  EXPECT_EQ(games->size(), QSize(420, 400));
  const std::string first = site.url("/hall/games/memory.html") + "?userid=10001&password=" + digest();
  EXPECT_TRUE(waitFor([&] { return games->view()->url().toString().toStdString() == first; }))
      << games->view()->url().toString().toStdString();
  ASSERT_TRUE(waitFor([&] { return games->view()->title() == "翻牌配对"; }, 60000));
  // The page draws its cards once loaded.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(games));
  const auto cards = std::make_shared<int>(0);
  ASSERT_TRUE(waitFor([&] {
    games->page()->runJavaScript("document.querySelectorAll('.card').length",
                                 [cards](const QVariant& v) { *cards = v.toInt(); });
    return *cards == 16;
  }));
  // The game's dark page is on the display below the tabs.
  ASSERT_TRUE(waitFor([&] { return shownOn(games->view()).pixelColor(5, 5).lightness() < 100; }));
  screenshot(games, "games_centre.png");

  // Every pair turned by the mouse, one after the other: the page reports eight moves, the
  // hall sends them on.
  const auto faces = std::make_shared<QVariantList>();
  games->page()->runJavaScript(
      "[...document.querySelectorAll('.card')].map(c => { const r = c.getBoundingClientRect();"
      " return [c.textContent, Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })",
      [faces](const QVariant& v) { *faces = v.toList(); });
  ASSERT_TRUE(waitFor([&] { return faces->size() == 16; }));
  std::map<QString, std::vector<QPoint>> byFace;
  for (const QVariant& card : *faces) {
    const QVariantList c = card.toList();
    byFace[c[0].toString()].push_back(QPoint(c[1].toInt(), c[2].toInt()));
  }
  QWidget* surface = games->view()->focusProxy();
  ASSERT_NE(surface, nullptr);
  for (const auto& [face, at] : byFace) {
    ASSERT_EQ(at.size(), 2u) << face.toStdString();
    for (const QPoint& p : at) QTest::mouseClick(surface, Qt::LeftButton, {}, p);
  }
  std::string listed;
  ASSERT_TRUE(waitFor([&] {
    listed = webGamesListed(h.home);
    return listed.find("\t10001\t演示1\t翻牌配对\t8\t") != std::string::npos;
  }, 30000)) << listed << h.home.serverLog();
  EXPECT_EQ(listed.rfind("ok: 1 game results", 0), 0u) << listed;
  EXPECT_EQ(games->view()->title(), "翻牌配对");  // the report never navigated

  // Closed, it is hidden with its game stopped; the button shows the same window again.
  games->close();
  EXPECT_FALSE(games->isVisible());
  ASSERT_TRUE(waitFor([&] { return games->view()->url().toString() == "about:blank"; }));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return games->isVisible() && games->tabs()->count() == 3; }, 30000));
  EXPECT_EQ(gamesWindow(), games);
  EXPECT_EQ(games->tabs()->currentIndex(), 0);
  games->close();
}

// The hammer at the toolbar's end opens the egg game over the chat screens with the user's
// identity; the hammer closes it, and so does the page's own "quit", by its message bridge
// or by its link.
TEST(GamePanel, TheHammerTogglesTheEggGameAndItsQuitClosesIt) {
  application();
  DemoSite site;
  LoggedInHall h("", site.url("/hall/index.html"));
  RoomWindow* room = h.enter(1001);
  ASSERT_NE(room, nullptr) << h.home.serverLog();
  room->resize(1000, 700);
  gui::room::ChatFrame* frame = room->chatFrame();
  PictureButton* hammer = frame->gameButton();
  auto open = [&]() -> gui::room::ChatGamePanel* {
    QTest::mouseClick(hammer, Qt::LeftButton);
    gui::room::ChatGamePanel* panel = frame->gamePanel();
    if (!panel || !waitFor([&] { return panel->title() == "砸金蛋"; }, 60000)) return nullptr;
    return panel;
  };
  gui::room::ChatGamePanel* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->url().toString().toStdString(),
            site.url("/hall/egg/smashEgg_do.html") + "?userName=10001&userPwd=" + digest());  // loaded by now
  const session::games::PanelPlace place = session::games::gamePanelPlace(frame->width(), frame->height(), 88);
  EXPECT_EQ(panel->geometry(), QRect(place.x, place.y, place.width, place.height));
  EXPECT_TRUE(frame->rect().contains(panel->geometry()));
  ASSERT_TRUE(waitFor([&] { return shownOn(panel).pixelColor(5, 5).lightness() < 100; }));
  ASSERT_TRUE(gui_test::clickElement(panel, ".egg"));
  const auto message = std::make_shared<QString>();
  ASSERT_TRUE(waitFor([&] {
    panel->page()->runJavaScript("document.getElementById('message').textContent",
                                 [message](const QVariant& v) { *message = v.toString(); });
    return !message->isEmpty() && *message != "挑一个金蛋，砸下去！";
  }));
  // The smashed egg is on the display: grey where it was golden.
  const auto broken = std::make_shared<QPoint>();
  ASSERT_TRUE(waitFor([&] {
    panel->page()->runJavaScript(
        "(function(){var r=document.querySelector('.egg.broken').getBoundingClientRect();"
        "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height*0.8)];})()",
        [broken](const QVariant& v) {
          const auto xy = v.toList();
          if (xy.size() == 2) *broken = QPoint(xy[0].toInt(), xy[1].toInt());
        });
    if (broken->isNull()) return false;
    const QColor c = shownOn(panel).pixelColor(*broken);
    return c.hslSaturation() < 60 && c.lightness() > 120;
  }));
  screenshot(room, "egg_panel.png");

  QTest::mouseClick(hammer, Qt::LeftButton);
  EXPECT_EQ(frame->gamePanel(), nullptr);

  for (const char* quit : {"quit", "close"}) {
    panel = open();
    ASSERT_NE(panel, nullptr) << quit;
    ASSERT_TRUE(gui_test::clickElement(panel, QString("#") + quit)) << quit;
    ASSERT_TRUE(waitFor([&] { return frame->gamePanel() == nullptr; })) << quit;
  }
}


// What the gift windows ask the room to send, kept for the test.
class RecordedGiftRequests : public gui::room::GiftRequests {
 public:
  struct Gift {
    std::uint32_t receiver;
    std::int32_t count;
    std::int32_t giftId;
    bool anonymous;
  };
  void sendGift(std::uint32_t receiver, std::int32_t count, std::int32_t giftId, bool anonymous) override {
    gifts.push_back({receiver, count, giftId, anonymous});
  }
  void sendBatch(const std::vector<std::uint32_t>&, std::int32_t, std::int32_t, bool) override {}
  void addSeal(std::uint32_t userId, std::int32_t sealId) override { seals.emplace_back(userId, sealId); }
  void exchange(std::int64_t, const std::string&) override {}
  void sendHorn(const proto::HornParams&, const std::string&) override {}
  std::vector<Gift> gifts;
  std::vector<std::pair<std::uint32_t, std::int32_t>> seals;
};

// The one open top-level widget of this object name, or null.
template <class W>
W* openWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return qobject_cast<W*>(w);
  }
  return nullptr;
}

proto::GiftShowRecord showRecord(std::uint32_t giver, const char* giverNick, std::uint32_t receiver,
                                 const char* receiverNick, std::uint32_t giftId, std::int32_t count,
                                 const char* words, std::uint32_t roomId) {
  proto::RecordWriter out(proto::gift_show_layout::kSize);
  out.putU32(0, giver).putShortString(4, 31, giverNick).putU32(36, receiver).putShortString(40, 31, receiverNick);
  out.putU32(72, giftId).putI32(76, count).putF64(96, base::oleNowLocal()).putShortString(108, 40, words);
  out.putU32(152, roomId);
  proto::GiftShowRecord r{};
  std::copy(out.bytes().begin(), out.bytes().end(), r.begin());
  return r;
}

}  // namespace

// The gift windows in the room: the user menu chooses the panel's receiver, a click on a gift
// asks for it with the count, and the balance answer shows on the panel. Then the luxury
// strip from the room's luxury list, a lucky-gift bar and a horn, on screen together.
TEST(RoomWindow, GiftPanelSendsToTheChosenUserAndTheStripBarAndHornShow) {
  application();
  LoggedInHall h;
  Bot bot(h.home, h.server.address(), 10008, "room-1001-a.txt", 30);
  RoomWindow* room = nullptr;
  ASSERT_NO_FATAL_FAILURE(enterSeeing(h, 10008, room));
  RecordedGiftRequests requests;
  room->setGiftRequests(&requests);
  gui::room::GiftWindows& windows = room->giftWindows();
  gui::room::GiftPanel* panel = windows.panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());

  QMenu& menu = openUserMenu(*room, 10008);
  ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
  chooseMenuItem(menu, "选中赠送用户");
  ASSERT_TRUE(waitFor([&] { return panel->recipient() == 10008u; }));
  EXPECT_EQ(panel->recipientBox()->currentText(), "演示8");

  panel->countBox()->setEditText("11");
  QListWidgetItem* rose = panel->giftList()->findItems("玫瑰", Qt::MatchExactly).value(0);
  ASSERT_NE(rose, nullptr);
  QTest::mouseClick(panel->giftList()->viewport(), Qt::LeftButton, {},
                    panel->giftList()->visualItemRect(rose).center());
  ASSERT_EQ(requests.gifts.size(), 1u);
  EXPECT_EQ(requests.gifts[0].receiver, 10008u);
  EXPECT_EQ(requests.gifts[0].count, 11);
  EXPECT_EQ(requests.gifts[0].giftId, 1);
  EXPECT_FALSE(requests.gifts[0].anonymous);

  auto fromServer = [&](const proto::Bytes& message) {
    session::RoomSession& s = room->roomSession();
    s.dispatch(gui::nowMs(), s.serverIp(), s.serverPort(), message);
  };
  fromServer(proto::build(proto::RoomBalance{10001, 1001, 4321}));
  EXPECT_EQ(panel->coinsLabel()->text(), "4321");
  EXPECT_EQ(room->findChild<QLabel*>("lblBalance")->text(), "金币：4321    积分：0");

  // The chat frame's "积分兑换" and "礼品详情" and the user menu's "盖章" open what they name.
  QTest::mouseClick(room->chatFrame()->toolButton("积分兑换"), Qt::LeftButton);
  QDialog* exchange = nullptr;
  ASSERT_TRUE(waitFor([&] { return (exchange = openWindow<QDialog>("frmExchange")) != nullptr; }));
  EXPECT_EQ(exchange->windowTitle(), "兑礼");
  exchange->close();
  QTest::mouseClick(room->chatFrame()->toolButton("礼品详情"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return openWindow<QWidget>("frmGiftInfo") != nullptr; }));
  EXPECT_EQ(openWindow<QWidget>("frmGiftInfo")->windowTitle(), "收礼详情");
  openWindow<QWidget>("frmGiftInfo")->close();
  QMenu& sealMenu = openUserMenu(*room, 10008);
  ASSERT_TRUE(waitFor([&] { return sealMenu.isVisible(); }));
  chooseMenuItem(sealMenu, "盖章");
  QDialog* seal = nullptr;
  ASSERT_TRUE(waitFor([&] { return (seal = openWindow<QDialog>("frmSeal")) != nullptr; }));
  auto* seals = seal->findChild<QTabWidget*>();
  ASSERT_NE(seals, nullptr);
  auto* sealList = qobject_cast<QListWidget*>(seals->widget(0));
  ASSERT_TRUE(sealList && sealList->count() > 0);
  QTest::mouseClick(sealList->viewport(), Qt::LeftButton, {}, sealList->visualItemRect(sealList->item(0)).center());
  ASSERT_EQ(requests.seals.size(), 1u);
  EXPECT_EQ(requests.seals[0].first, 10008u);
  EXPECT_NE(requests.seals[0].second, 0);
  EXPECT_TRUE(waitFor([&] { return openWindow<QDialog>("frmSeal") == nullptr; }));

  // The luxury list as the room server replaces it: both gifts on the strip.
  fromServer(proto::build(proto::RoomShowGiftList{
      10001, 1001,
      {showRecord(10008, "演示8", 10001, "演示1", 10, 1, "一路顺风", 1001),
       showRecord(10009, "演示9", 10008, "演示8", 26, 3, "", 1002)}}));
  gui::room::ChatScreen* strip = windows.luxuryStrip()->screen();
  ASSERT_TRUE(waitFor([&] {
    if (!strip->pageLoaded()) return false;
    QVariant n;
    bool done = false;
    strip->runOwnScript("document.querySelectorAll('.giftname').length", [&](const QVariant& v) {
      n = v;
      done = true;
    });
    return waitFor([&] { return done; }, 5000) && n.toInt() == 2;
  }));

  // A lucky clover (gift 16, price 2) of the listed bot: 600 of them won 1,200 coins.
  fromServer(proto::build(proto::RoomGiftValue{10008, 1001, 16, 1, 2, 5, 600}));
  ASSERT_TRUE(waitFor([&] { return windows.luckyBar()->isVisible(); }));
  const QRect bar = windows.luckyBar()->geometry();
  const QPoint screenTop = room->chatFrame()->privateScreen()->mapTo(room->chatFrame(), QPoint(0, 0));
  EXPECT_EQ(bar.topLeft(), screenTop + QPoint(1, 1)) << "over the top of the private screen";
  chat::HornShow horn;
  horn.senderId = 10009;
  horn.senderNick = "演示9";
  horn.roomId = 1002;
  horn.html = "大家好，欢迎来<b>1002</b>房间玩！";
  horn.background = 1;
  horn.hornType = 1;
  horn.font.color = 0x0000C0;
  windows.showHorn(horn, false);
  gui::room::ChatScreen* hornScreen = windows.hornFrame()->screen();
  ASSERT_TRUE(waitFor([&] {
    if (!hornScreen->pageLoaded()) return false;
    QVariant text;
    bool done = false;
    hornScreen->runOwnScript("document.body.innerText", [&](const QVariant& v) {
      text = v;
      done = true;
    });
    return waitFor([&] { return done; }, 5000) && text.toString().contains("演示9(10009):");
  }));
  // The lucky bar's line, drawn.
  gui::room::ChatScreen* barScreen = windows.luckyBar()->screen();
  ASSERT_TRUE(waitFor([&] {
    if (!barScreen->pageLoaded()) return false;
    QVariant n;
    bool done = false;
    barScreen->runOwnScript("document.querySelectorAll('.GiveLuckInfoMsg .num').length", [&](const QVariant& v) {
      n = v;
      done = true;
    });
    return waitFor([&] { return done; }, 5000) && n.toInt() == 4;
  }));
  QTest::qWait(4000);  // the pictures, and the strip scrolled into view
  screenshot(room, "room-gift-windows.png");

  // The shake moves the content and puts it back; the window itself stays.
  const QPoint windowAt = room->pos();
  QWidget* content = room->findChild<QWidget*>("pnlBody");
  const QPoint contentAt = content->pos();
  windows.shakeWindow();
  ASSERT_TRUE(windows.shake()->shaking());
  ASSERT_TRUE(waitFor([&] { return !windows.shake()->shaking(); }, 5000));
  EXPECT_EQ(windows.shake()->movesMade(), 20);
  EXPECT_EQ(content->pos(), contentAt);
  EXPECT_EQ(room->pos(), windowAt);
}
