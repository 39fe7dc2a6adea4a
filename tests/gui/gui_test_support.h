#pragma once
// What every GUI test program needs: the one QApplication on the fixture's display (set up
// for web views without a sandbox or a GPU, and on the fixture's sound server where the
// program has one), and waiting for a state while the event loop runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>

#include "gui/room/chat_screen.h"

namespace gui_test {

// The accessibility bridge asks the session bus whether a screen reader runs, from the
// first widget that changes size. With no bus configured, the D-Bus library forks to
// launch one; in a program with many threads under the sanitizer, that child can hang
// before its exec (a lock held by another thread at the fork), and the test with it. A bus
// address that cannot connect makes the question fail at once.
inline constexpr const char* kNoSessionBus = "unix:path=/nonexistent/rc-test-no-session-bus";

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("DISPLAY", RC_GUI_DISPLAY, 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
#ifdef RC_PULSE_SERVER
    setenv("PULSE_SERVER", RC_PULSE_SERVER, 1);
#endif
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    // Software composition: no GL between the widgets and Xvfb.
    setenv("QT_QUICK_BACKEND", "software", 1);
    // The chat screens' scheme must be known before the application exists.
    gui::room::registerChatScheme();
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Waits for `done` while the event loop runs, up to `ms` of real time (a `done` that waits
// itself must not stretch the limit); the last answer of `done`.
template <class Done>
bool waitFor(Done done, int ms = 30000) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) {
    if (done()) return true;
    QTest::qWait(20);
  }
  return done();
}

}  // namespace gui_test
