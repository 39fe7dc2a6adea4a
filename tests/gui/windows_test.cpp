// The windows on a real display (Xvfb from the CTest fixture): the login dialog's rules, and
// the hall against RoomServer and a local HTTP server. Screenshots go to the build tree.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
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
#include <fstream>

#include "app/startup.h"
#include "base/digest.h"
#include "base/hex.h"
#include "base/hex_cipher.h"
#include "config/keys.h"
#include "config/saved_logins.h"
#include "gui/hall_window.h"
#include "gui/login_dialog.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;

QApplication& application() {
  static int argc = 1;
  static char name[] = "gui_windows_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("DISPLAY", RC_GUI_DISPLAY, 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Waits for `done` while the event loop runs, up to `ms`.
template <class Done>
bool waitFor(Done done, int ms = 15000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    QTest::qWait(20);
  }
  return done();
}

void screenshot(QWidget* window, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  const QString path = QString(RC_GUI_ARTIFACTS) + "/" + name;
  const QPixmap shot = window->screen()->grabWindow(0, window->x(), window->y(), window->width(),
                                                    window->height());
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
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

  gui::TfrmLogin dlg(*program.cfg, *program.skin, *program.cipher);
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
  const int httpPort = 20000 + (::getpid() % 20000);
  QProcess http;
  http.setWorkingDirectory(QString::fromStdString((home.dir / "home" / "Web").string()));
  http.start("python3", {"-m", "http.server", QString::number(httpPort), "--bind", "127.0.0.1"});
  ASSERT_TRUE(http.waitForStarted());
  session::test::ServerProcess server(
      home.dir / "server", "demo123", "door",
      "http://127.0.0.1:" + std::to_string(httpPort) + "/hall/index.html");
  home.loginServer(server.address());

  app::Program program(home.appPath());
  int restarts = 0;
  const std::string digest = base::digestToHex(base::md5Text("demo123"));
  gui::TfrmRoomHall hall(program.hallContext(10001, digest, [&restarts] { ++restarts; }));
  hall.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hall));

  ASSERT_TRUE(waitFor([&] { return hall.windowTitle() == "GuiSite 演示1(10001)"; }))
      << hall.windowTitle().toStdString();
  // The page is there and read its parameters; the status panel went away when it loaded.
  QString who;
  ASSERT_TRUE(waitFor([&] {
    hall.webView()->page()->runJavaScript(
        "document.getElementById('who') ? document.getElementById('who').textContent : ''",
        [&who](const QVariant& v) { who = v.toString(); });
    return who.contains("10001");
  })) << who.toStdString();
  EXPECT_FALSE(hall.statusVisible());
  const QString url = hall.webView()->url().toString();
  EXPECT_TRUE(url.contains("/hall/index.html?UserID=10001&password=" + QString::fromStdString(digest) +
                           "&IsHide=0"))
      << url.toStdString();
  QTest::qWait(500);
  screenshot(&hall, "hall.png");

  // A room link of the page opens the room's window (the hall refuses links in its first 2 s).
  QTest::qWait(1500);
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

  // Closing the hall asks; "取消" keeps the hall, its room and its session.
  QString logoutAnswered;
  QTimer::singleShot(500, [&logoutAnswered] {
    if (auto* dlg = QApplication::activeModalWidget()) {
      if (auto* cancel = dlg->findChild<QPushButton*>("btnCancel")) {
        logoutAnswered = cancel->text();
        cancel->click();
      }
    }
  });
  hall.close();
  EXPECT_EQ(logoutAnswered, "取消");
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

}  // namespace
