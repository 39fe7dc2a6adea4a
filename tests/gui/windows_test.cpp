// The windows on a real display (Xvfb from the CTest fixture): the login dialog's rules, and
// the hall against RoomServer and a local HTTP server. Screenshots go to the build tree.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>

#include "fixtures/free_port.h"
#include "gui/room/chat_screen.h"
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>

#include "app/startup.h"
#include "base/digest.h"
#include "base/hex.h"
#include "base/hex_cipher.h"
#include "config/keys.h"
#include "net/packet_cipher.h"
#include "session/room/room.h"
#include "proto/commands.h"
#include "proto/record.h"
#include "config/saved_logins.h"
#include "gui/hall_window.h"
#include "gui/login_dialog.h"
#include "gui/room/room_window.h"
#include "gui/tick.h"
#include "gui/timed_message.h"
#include "hall_harness.h"
#include "server_process.h"
#include "session/hall/hall_driver.h"
#include "gui_test_support.h"

namespace {

namespace fs = std::filesystem;

using gui_test::application;
using gui_test::waitFor;

void screenshot(QWidget* window, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  const QString path = QString(RC_GUI_ARTIFACTS) + "/" + name;
  const QPixmap shot = window->screen()->grabWindow(0, window->x(), window->y(), window->width(),
                                                    window->height());
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

// Clicks the button named `button` of the window named `window` as soon as it is shown (a
// modal dialog runs its own loop, so the test cannot wait for it outside). Returns the text
// of the button clicked once it was.
std::shared_ptr<QString> clickWhenShown(const char* window, const char* button) {
  auto clicked = std::make_shared<QString>();
  auto* poll = new QTimer(qApp);
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, clicked, window = QString(window),
                                            button = QString(button)] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != window || !w->isVisible()) continue;
      if (auto* b = w->findChild<QAbstractButton*>(button)) {
        *clicked = b->text();
        poll->stop();
        poll->deleteLater();
        b->click();
        return;
      }
    }
  });
  poll->start();
  return clicked;
}

// Every label of a window shows its text as it stands, never as markup.
void expectPlainLabels(QWidget* window) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText)
        << window->objectName().toStdString() << "/" << label->objectName().toStdString();
  }
}

// Clicks `button` of the next modal box and keeps its text.
void answerNextModal(QString& seen, QMessageBox::StandardButton button) {
  QTimer::singleShot(300, [&seen, button] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen = box->text();
      box->button(button)->click();
    }
  });
}

bool listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

struct Home {
  Home() {
    dir = fs::temp_directory_path() / ("rc-gui-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(RC_SOURCE_DIR) / "data", dir / "home", fs::copy_options::recursive);
    // The remembered passwords' key stays inside the test's folder.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  ~Home() { fs::remove_all(dir); }
  std::string appPath() const { return (dir / "home").string() + "/"; }
  // Points the program folder's Config.ini at one login server.
  void loginServer(const std::string& address) const {
    const auto hex = base::encryptHexString(address, config::Keys{}.loginServerKey);
    std::ofstream(dir / "home" / "Config.ini")
        << "[LoginServer]\r\nServer1=" << hex << "\r\n[SET]\r\nSiteName=GuiSite\r\n";
  }
  fs::path dir;
};

TEST(LoginDialog, IdBoxRulesAndRememberedPassword) {
  application();
  Home home;
  config::saveLoginId(home.appPath(), "5001");
  config::saveLoginId(home.appPath(), "5002");
  app::Program program(home.appPath());
  program.cfg->storeUserPassword(5001, "pw5001");

  gui::LoginDialog dlg(*program.cfg, *program.skin, *program.cipher);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QComboBox* id = dlg.userIdBox();
  EXPECT_EQ(id->currentText(), "5002");
  EXPECT_TRUE(dlg.passwordBox()->text().isEmpty());

  // Choosing the id with a remembered password fills the password in.
  id->setCurrentIndex(id->findText("5001"));
  EXPECT_EQ(dlg.passwordBox()->text(), "pw5001");
  screenshot(&dlg, "login.png");

  // Typed letters are refused.
  id->setEditText(QString());
  QTest::keyClicks(id->lineEdit(), "12ab3");
  EXPECT_EQ(id->currentText(), "123");

  // Pasted text that is no number is refused at the login button and both boxes empty.
  id->setEditText("12ab");
  dlg.passwordBox()->setText("x");
  QString seen;
  answerNextModal(seen, QMessageBox::Ok);
  dlg.loginButton()->click();
  EXPECT_EQ(seen, "登录号码为数字！");
  EXPECT_TRUE(id->currentText().isEmpty());
  EXPECT_TRUE(dlg.passwordBox()->text().isEmpty());
  EXPECT_TRUE(dlg.isVisible());

  // A good id and password close the dialog with the password's digest.
  id->setEditText("5001");
  dlg.passwordBox()->setText("pw5001");
  dlg.loginButton()->click();
  EXPECT_EQ(dlg.result().userId, 5001);
  EXPECT_EQ(dlg.result().passwordDigest, base::digestToHex(base::md5Text("pw5001")));
}

TEST(HallWindow, LogsInShowsThePageOpensARoomAndCancelKeepsAll) {
  application();
  Home home;
  // The hall page from a local HTTP server, at the address the server's login reply names.
  const int httpPort = test_ports::tcp();
  ASSERT_GT(httpPort, 0);
  QProcess http;
  http.setWorkingDirectory(QString::fromStdString((home.dir / "home" / "Web").string()));
  http.start("python3", {"-m", "http.server", QString::number(httpPort), "--bind", "127.0.0.1"});
  ASSERT_TRUE(http.waitForStarted());
  // On a busy machine the interpreter takes its time: the hall must not ask for its page
  // before anyone listens.
  ASSERT_TRUE(waitFor([&] { return listening(httpPort); }, 60000));
  session::test::ServerProcess server(
      home.dir / "server", "demo123", "door",
      "http://127.0.0.1:" + std::to_string(httpPort) + "/hall/index.html");
  home.loginServer(server.address());

  app::Program program(home.appPath());
  int restarts = 0;
  const std::string digest = base::digestToHex(base::md5Text("demo123"));
  gui::HallWindow hall(program.hallContext(10001, digest, [&restarts] { ++restarts; }));
  hall.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hall));

  ASSERT_TRUE(waitFor([&] { return hall.windowTitle() == "GuiSite 演示1(10001)"; }))
      << hall.windowTitle().toStdString();
  // The login answer made the process load its catalogues from the shipped program folder.
  EXPECT_TRUE(program.catalogues.loaded());
  EXPECT_GE(program.catalogues.gifts().giftCount(), 24u);
  EXPECT_GE(program.catalogues.seals().sealCount(), 6u);
  // The page is there and read its parameters; the status panel went away when it loaded.
  QString who;
  ASSERT_TRUE(waitFor([&] {
    hall.webView()->page()->runJavaScript(
        "document.getElementById('who') ? document.getElementById('who').textContent : ''",
        [&who](const QVariant& v) { who = v.toString(); });
    return who.contains("10001");
  }, 60000)) << who.toStdString();
  // The page's script ran before the engine reported the load finished, which hides the
  // status panel: wait for that rather than read it at once.
  EXPECT_TRUE(waitFor([&] { return !hall.statusVisible(); }));
  const QString url = hall.webView()->url().toString();
  EXPECT_TRUE(url.contains("/hall/index.html?UserID=10001&password=" + QString::fromStdString(digest) +
                           "&IsHide=0"))
      << url.toStdString();
  // Two animation frames after the check above, the page has been painted at least once.
  bool painted = false;
  hall.webView()->page()->runJavaScript(
      "window.rcPainted = false;"
      "requestAnimationFrame(() => requestAnimationFrame(() => { window.rcPainted = true; }));");
  ASSERT_TRUE(waitFor([&] {
    hall.webView()->page()->runJavaScript("window.rcPainted === true",
                                          [&painted](const QVariant& v) { painted = v.toBool(); });
    return painted;
  }));
  screenshot(&hall, "hall.png");

  // A script of the page tries to enter a room without a click (checked once the clicked
  // room below has opened, which takes longer than this navigation).
  hall.webView()->page()->runJavaScript("location.href='lumroomid:1002,0';");

  // A room link of the page opens the room's window (the hall refuses links in its first 2 s).
  ASSERT_TRUE(waitFor([&] { return hall.hallSession().mayEnterFromPage(gui::nowMs()); }));
  // A real click: the page may only leave for the hall's own schemes on a user's gesture.
  QPoint link;
  ASSERT_TRUE(waitFor([&] {
    hall.webView()->page()->runJavaScript(
        "(function(){var r=document.getElementById('room1001').getBoundingClientRect();"
        "return [Math.round(r.left+r.width/2), Math.round(r.top+r.height/2)];})()",
        [&link](const QVariant& v) {
          const auto xy = v.toList();
          if (xy.size() == 2) link = QPoint(xy[0].toInt(), xy[1].toInt());
        });
    return !link.isNull();
  }));
  QWidget* surface = hall.webView()->focusProxy();
  ASSERT_NE(surface, nullptr);
  QTest::mouseClick(surface, Qt::LeftButton, {}, link);
  ASSERT_TRUE(waitFor([&] { return hall.roomWindow(1001) != nullptr; }));
  QWidget* room = hall.roomWindow(1001);
  EXPECT_EQ(room->windowTitle(), "(1001)演示1");
  auto* name = room->findChild<QLabel*>("lblRoomName");
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->text().isEmpty());
  EXPECT_EQ(hall.hallSession().rooms(), (std::vector<std::int32_t>{1001}));
  EXPECT_EQ(hall.roomWindow(1002), nullptr);
  EXPECT_EQ(hall.hallSession().roomRequests().pending(), 0u);
  expectPlainLabels(&hall);
  expectPlainLabels(room);

  // Closing the hall asks; "取消" keeps the hall, its room and its session.
  auto logoutAnswered = clickWhenShown(gui::HallWindow::kLogoutDialogName, "btnCancel");
  hall.close();
  EXPECT_EQ(*logoutAnswered, "取消");
  EXPECT_TRUE(hall.isVisible());
  EXPECT_NE(hall.roomWindow(1001), nullptr);
  EXPECT_FALSE(hall.hallSession().ended());
  EXPECT_EQ(restarts, 0);

  // The room's window closing hands its end back to the hall.
  room->close();
  ASSERT_TRUE(waitFor([&] { return hall.roomWindow(1001) == nullptr; }));
  EXPECT_TRUE(hall.hallSession().rooms().empty());

  http.kill();
  http.waitForFinished();
}

// A hall logged in to RoomServer (no page: the rooms are entered through the session, as a
// page link would).
struct LoggedInHall {
  LoggedInHall()
      : server(home.dir / "server", "demo123", "door"),
        program((home.loginServer(server.address()), home.appPath())),
        hall(program.hallContext(10001, digest(), [this] { ++restarts; })) {
    hall.show();
    sinceLastEnter.start();
  }
  static std::string digest() { return base::digestToHex(base::md5Text("demo123")); }
  // Enters a room as a page link does; links are taken 2 s apart at the least.
  bool enter(proto::RoomId roomId) {
    if (!waitFor([&] { return hall.hallSession().loggedIn() && sinceLastEnter.elapsed() > 2100; })) {
      return false;
    }
    sinceLastEnter.restart();
    hall.hallSession().onPageLink(gui::nowMs(), "lumroomid:" + std::to_string(roomId) + ",0");
    return waitFor([&] { return hall.roomWindow(roomId) != nullptr; });
  }

  Home home;
  session::test::ServerProcess server;
  app::Program program;
  int restarts = 0;
  gui::HallWindow hall;
  QElapsedTimer sinceLastEnter;
};

// The room server's put-out of the own user (logged into the room elsewhere), queued on the
// room's channel as its receive thread would: the window's arrival signal hands it to the room.
void putOutArrives(const net::PacketCipher& cipher, session::Room& room, std::uint32_t userId) {
  proto::RecordWriter w(25, proto::cmdRoomKickAck);
  w.putU8(20, 10).putU32(21, userId);
  const auto sealed = cipher.encrypt(w.take());
  ASSERT_TRUE(room.driver().channel().acceptOnRecvThread(room.session().serverIp(), room.session().serverPort(),
                                                         sealed.data(), sealed.size()));
}

TEST(HallWindow, EveryWayARoomEndsGoesThroughTheHallSession) {
  application();
  LoggedInHall h;

  // Its user closes it.
  ASSERT_TRUE(h.enter(1001));
  QPointer<QWidget> room = h.hall.roomWindow(1001);
  room->close();
  ASSERT_TRUE(waitFor([&] { return room.isNull(); }));
  EXPECT_EQ(h.hall.roomWindow(1001), nullptr);
  EXPECT_TRUE(h.hall.hallSession().rooms().empty());

  // The room ends itself (its server put the user out).
  ASSERT_TRUE(h.enter(1001));
  room = h.hall.roomWindow(1001);
  ASSERT_NE(h.hall.hallSession().room(1001), nullptr);
  putOutArrives(*h.program.cipher, *h.hall.hallSession().room(1001), 10001);
  ASSERT_TRUE(waitFor([&] { return room.isNull(); }));
  EXPECT_TRUE(h.hall.hallSession().rooms().empty());
  // The user is told why the room went.
  gui::TimedMessage* why = nullptr;
  ASSERT_TRUE(waitFor([&] {
    why = h.hall.findChild<gui::TimedMessage*>();
    return why && why->isVisible();
  }));
  EXPECT_EQ(why->messageText(), "你已在其它地方登录此房间");
  why->close();

  // The hall logs out: every room closes, last opened first.
  ASSERT_TRUE(h.enter(1001));
  ASSERT_TRUE(h.enter(1002));
  std::vector<std::int32_t> destroyed;
  for (std::int32_t id : {1001, 1002}) {
    QObject::connect(h.hall.roomWindow(id), &QObject::destroyed, [&destroyed, id] { destroyed.push_back(id); });
  }
  auto leave = clickWhenShown(gui::HallWindow::kLogoutDialogName, "btnLeave");
  h.hall.close();
  EXPECT_EQ(*leave, "退出大厅");
  EXPECT_EQ(destroyed, (std::vector<std::int32_t>{1002, 1001}));
  EXPECT_FALSE(h.hall.isVisible());
  EXPECT_EQ(h.restarts, 0);
}

TEST(HallWindow, KickedHallKeepsItsRoomsWhichCloseWithIt) {
  application();
  LoggedInHall h;
  ASSERT_TRUE(h.enter(1001));
  QPointer<QWidget> room = h.hall.roomWindow(1001);

  // The same user logs in elsewhere; the server tells this hall.
  session::LoginSettings settings;
  settings.loginServers = {h.server.ip()};
  session::HallShared shared;
  shared.own.userId = 10001;
  shared.own.password = LoggedInHall::digest();
  session::test::RecordingView view;
  session::test::RecordingStore store;
  session::HallDriver elsewhere(*h.program.cipher, base::SystemClock::instance(), settings, shared,
                                view, store);
  elsewhere.start();
  QMessageBox* question = nullptr;
  ASSERT_TRUE(waitFor([&] {
    elsewhere.step();
    question = h.hall.findChild<QMessageBox*>("hallQuestion");
    return question && question->isVisible();
  }));
  EXPECT_EQ(question->text(), "用户在别处登录，被迫下线。是否重新登录？");
  // The room and its window stay until the hall goes.
  EXPECT_TRUE(h.hall.hallSession().ended());
  EXPECT_EQ(h.hall.hallSession().rooms(), (std::vector<std::int32_t>{1001}));
  EXPECT_FALSE(room.isNull());

  question->button(QMessageBox::No)->click();
  ASSERT_TRUE(waitFor([&] { return room.isNull() && !h.hall.isVisible(); }));
  EXPECT_TRUE(h.hall.hallSession().closingQuietly());
  EXPECT_EQ(h.restarts, 0);
}

}  // namespace
