// The hall's menu on a real display: the personal-details window against RoomServer's page
// (the whole round trip: the form sent from the window, 19022 back to the hall, the own
// record changed, the window closed), and the about box.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>

#include "fixtures/free_port.h"
#include "app/startup.h"
#include "base/digest.h"
#include "base/hex.h"
#include "base/hex_cipher.h"
#include "config/keys.h"
#include "gui/about_dialog.h"
#include "gui/hall_window.h"
#include "gui/profile_window.h"
#include "gui/timed_message.h"
#include "gui_test_support.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using gui_test::application;
using gui_test::waitFor;

// Goes through the top-level widgets and returns the first visible one with this object name, cast
// to T; the result is null when none is visible or when the match is not a T.
template <class T>
T* shownWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return qobject_cast<T*>(w);
  }
  return nullptr;
}

// runJavaScript answers later through its callback, so the event loop is spun by waitFor for up to
// 10 seconds until the callback has run; with no answer by then the QVariant stays invalid, and
// toInt() on it gives 0.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
  QVariant result;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  waitFor([&] { return done; }, 10000);
  return result;
}

// Looks the action up by object name among the hall menu's children, so it is null when the menu
// has no action of that name.
QAction* menuAction(gui::HallWindow& hall, const char* name) {
  return hall.hallMenu()->findChild<QAction*>(name);
}

// Members are built in declaration order, and each step needs the one before it: dir names the
// folder, port's comma expression first wipes what an earlier run left there, server takes the
// port for its hall address and ProfilePort, and program reads the Config.ini that prepareHome
// writes with server's address.
struct MenuHall {
  MenuHall()
      : dir(fs::temp_directory_path() / ("rc-gui-menu-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        port((fs::remove_all(dir), test_ports::tcp())),
        // The server's page plays the operator's site: the hall address names its origin.
        server(dir / "server", "demo123", "door", "http://127.0.0.1:" + std::to_string(port) + "/hall/index.html",
               "ProfilePort=" + std::to_string(port) + "\n"),
        program(prepareHome()),
        hall(program.hallContext(10002, base::digestToHex(base::md5Text("demo123")), [] {})) {
    hall.show();
  }
  ~MenuHall() { fs::remove_all(dir); }
  std::string prepareHome() {
    fs::create_directories(dir);
    fs::copy(fs::path(RC_SOURCE_DIR) / "data", dir / "home", fs::copy_options::recursive);
    // XDG_DATA_HOME points at the test's own folder, so whatever the program writes there stays
    // out of the real user's data directory and goes with dir.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // The login server address is stored hex-encrypted under the login key, and Config.ini uses
    // CRLF line ends; the returned home path ends in a slash.
    const auto hex = base::encryptHexString(server.address(), config::Keys{}.loginServerKey);
    std::ofstream(dir / "home" / "Config.ini")
        << "[LoginServer]\r\nServer1=" << hex << "\r\n[SET]\r\nSiteName=GuiSite\r\n";
    return (dir / "home").string() + "/";
  }

  fs::path dir;
  int port;
  session::test::ServerProcess server;
  app::Program program;
  gui::HallWindow hall;
};

void screenshot(QWidget* window, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  // Grabs the screen area under the window, not the widget's own rendering, so whatever lies over
  // the window is captured too.
  const QPixmap shot = window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height());
  ASSERT_TRUE(shot.save(QString(RC_GUI_ARTIFACTS) + "/" + name));
}

TEST(HallMenu, PersonalDetailsSavedThroughTheServerReachTheOwnRecord) {
  application();
  MenuHall h;
  // The profile action is only triggered once the hall is logged in.
  ASSERT_TRUE(waitFor([&] { return h.hall.hallSession().loggedIn(); }));
  QAction* profile = menuAction(h.hall, "actProfile");
  ASSERT_NE(profile, nullptr);
  profile->trigger();
  gui::ProfileWindow* window = nullptr;
  ASSERT_TRUE(waitFor([&] { return (window = shownWindow<gui::ProfileWindow>(gui::ProfileWindow::kObjectName)); }));
  QWebEnginePage* page = window->view()->page();
  // The page loads from the server; the form can take up to 60 seconds to appear, and it is polled
  // until it does.
  ASSERT_TRUE(waitFor([&] { return evaluate(page, "document.forms.profile ? 1 : 0").toInt() == 1; }, 60000));
  EXPECT_EQ(evaluate(page, "document.forms.profile.nick.value").toString().toStdString(),
            h.program.shared.own.nick);

  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  screenshot(window, "profile.png");
  // The script ends in 1 so that it has a plain value to hand back to evaluate.
  evaluate(page,
           "var f=document.forms.profile; f.nick.value='窗口里改的名';"
           "f.password.value='gui-secret'; f.password2.value='gui-secret'; 1");
  // The save button, as the user presses it.
  evaluate(page, "document.getElementById('save').click(); 1");

  gui::TimedMessage* message = nullptr;
  // Keeps the last visible TimedMessage found among the top-level widgets.
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* m = qobject_cast<gui::TimedMessage*>(w); m && m->isVisible()) message = m;
    }
    return message != nullptr;
  }));
  EXPECT_EQ(message->messageText(), "修改个人信息成功!");
  EXPECT_EQ(h.program.shared.own.nick, "窗口里改的名");
  // The stored password is the hex MD5 digest of the new one, the same form the hall logged in
  // with.
  EXPECT_EQ(h.program.shared.own.password, base::digestToHex(base::md5Text("gui-secret")));
  EXPECT_TRUE(waitFor([&] { return shownWindow<gui::ProfileWindow>(gui::ProfileWindow::kObjectName) == nullptr; }));
}

TEST(HallMenu, AboutBoxNamesTheProgramAndTheBundledDatasLicences) {
  application();
  MenuHall h;
  QAction* about = menuAction(h.hall, "actAbout");
  ASSERT_NE(about, nullptr);
  about->trigger();
  gui::AboutDialog* box = nullptr;
  ASSERT_TRUE(waitFor([&] { return (box = shownWindow<gui::AboutDialog>(gui::AboutDialog::kObjectName)); }));
  auto* text = box->findChild<QPlainTextEdit*>("txtAbout");
  ASSERT_NE(text, nullptr);
  // ROOMCLIENT_VERSION is joined to the literal around it at compile time, so the text must open
  // with the exact version line.
  EXPECT_TRUE(text->toPlainText().startsWith("RoomClient " ROOMCLIENT_VERSION "\n")) << text->toPlainText().toStdString();
  EXPECT_TRUE(text->toPlainText().contains("SIL Open Font License"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  QDir().mkpath(RC_GUI_ARTIFACTS);
  // grab() renders the widget itself, unlike screenshot, which reads the display.
  EXPECT_TRUE(box->grab().save(QString(RC_GUI_ARTIFACTS) + "/about.png"));
  box->accept();
}

}  // namespace
