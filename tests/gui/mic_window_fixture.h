#pragma once
// What the room window's mic tests share: RoomServer as a process, the hall and room window
// of the GUI user, a headless member of the same room with a mic desk of his own, roomcli's
// bot as a process, and reading the synthetic camera's frame counter off a panel.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/startup.h"
#include "base/digest.h"
#include "base/hex_cipher.h"
#include "config/keys.h"
#include "gui/hall_window.h"
#include "gui/room/av_control_strip.h"
#include "gui/room/av_panel.h"
#include "gui/room/av_picture.h"
#include "gui/room/room_window.h"
#include "gui/tick.h"
#include "gui_test_support.h"
#include "media/rtmp/rtmp_live.h"
#include "media/video/synthetic_camera.h"
#include "mic_clients.h"
#include "server_process.h"

namespace mic_window_test {

namespace fs = std::filesystem;
using gui::room::AvPanel;
using gui::room::RoomWindow;

constexpr std::uint32_t kRoom = 1001;  // three public mics
constexpr std::uint32_t kGuiUser = 10001;
constexpr std::uint32_t kWatcher = 10008;
constexpr std::uint32_t kManager = 10003;  // manages room 1001: may watch a confirm-first mic
constexpr std::uint32_t kBot = 10007;      // roomcli's bot

inline std::string digest() { return base::digestToHex(base::md5Text("demo123")); }

// The frame number the synthetic camera wrote into a 320 × 240 bottom-up picture.
inline std::optional<std::uint32_t> counterInDib(const std::uint8_t* data, std::size_t size) {
  return media::SyntheticCamera::readCounter(data, size);
}

inline std::optional<std::uint32_t> counterShown(const AvPanel& panel) {
  const QImage shown = panel.picture()->currentImage();
  if (shown.width() != media::SyntheticCamera::kWidth || shown.height() != media::SyntheticCamera::kHeight) {
    return std::nullopt;
  }
  const QImage bgr = shown.convertToFormat(QImage::Format_BGR888).mirrored();
  std::vector<std::uint8_t> dib(media::SyntheticCamera::kFrameBytes);
  const int row = media::SyntheticCamera::kWidth * 3;
  for (int y = 0; y < bgr.height(); ++y) std::memcpy(dib.data() + y * row, bgr.constScanLine(y), row);
  return counterInDib(dib.data(), dib.size());
}

// A stream played the way a watcher's panel plays it, remembering the highest frame counter
// its decoded pictures carried.
class Watcher {
 public:
  explicit Watcher(const std::string& stream) {
    live_.setOnVideo([this](const std::uint8_t* data, std::size_t size) {
      if (auto n = counterInDib(data, size)) {
        ++pictures_;
        std::uint32_t seen = highest_.load();
        while (*n > seen && !highest_.compare_exchange_weak(seen, *n)) {
        }
      }
    });
    live_.start({"127.0.0.1"}, stream);
  }
  ~Watcher() { live_.stop(); }
  std::uint32_t highest() const { return highest_; }
  std::size_t pictures() const { return pictures_; }

 private:
  std::atomic<std::uint32_t> highest_{0};
  std::atomic<std::size_t> pictures_{0};
  media::RtmpLive live_;
};

class MicWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The own mic publishes the synthetic camera: this machine has no real one.
    setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
    gui_test::application();
    dir_ = fs::temp_directory_path() / ("rc-mic-gui-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(fs::path(RC_SOURCE_DIR) / "data", dir_ / "home", fs::copy_options::recursive);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    server_ = std::make_unique<session::test::ServerProcess>(dir_ / "server", "demo123", "door");
    const auto hex = base::encryptHexString(server_->address(), config::Keys{}.loginServerKey);
    std::ofstream(dir_ / "home" / "Config.ini") << "[LoginServer]\r\nServer1=" << hex << "\r\n";
    program_ = std::make_unique<app::Program>((dir_ / "home").string() + "/");
    hall_ = std::make_unique<gui::HallWindow>(program_->hallContext(kGuiUser, digest(), [] {}));
    hall_->show();
    cipher_ = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
  }
  void TearDown() override {
    // A test that stopped half-way leaves no bot behind.
    if (bot_ > 0) stopBot();
    watcher_.reset();
    hall_.reset();
    program_.reset();
    server_.reset();
    fs::remove_all(dir_);
  }

  // Waits for `done` while the event loop runs and the headless member's hall and rooms step.
  template <class Done>
  bool waitFor(Done done, int ms = 30000) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (done()) return true;
      QTest::qWait(20);
      if (watcher_) {
        watcher_->hall->step();
        watcher_->rooms.stepAll();
      }
    }
    return done();
  }

  RoomWindow* enterGui() {
    // The hall lets a page link enter a room only a moment after the login.
    if (!waitFor([&] {
          return hall_->hallSession().loggedIn() && hall_->hallSession().mayEnterFromPage(gui::nowMs());
        })) {
      return nullptr;
    }
    hall_->hallSession().onPageLink(gui::nowMs(), "lumroomid:" + std::to_string(kRoom) + ",0");
    if (!waitFor([&] { return hall_->roomWindow(kRoom) != nullptr; })) return nullptr;
    auto* room = qobject_cast<RoomWindow*>(hall_->roomWindow(kRoom));
    if (!room || !waitFor([&] { return room->roomSession().state() == session::RoomState::Joined; })) return nullptr;
    return room;
  }

  // The headless member: his hall logs in, his room gets a mic desk as its mic hook.
  session::MicDesk* enterWatcher(session::MicPublisher* publisher = nullptr, std::uint32_t userId = kWatcher) {
    watcher_ = std::make_unique<session::test::MicClient>(*cipher_, base::SystemClock::instance(), server_->ip(),
                                                          dir_ / "watcher", static_cast<std::int32_t>(userId));
    session::test::MicClient& c = *watcher_;
    if (!waitFor([&] {
          return c.hall->session().loggedIn() && c.hall->session().mayEnterFromPage(gui::nowMs());
        })) {
      return nullptr;
    }
    c.hall->session().onPageLink(gui::nowMs(), "lumroomid:" + std::to_string(kRoom) + ",0");
    if (!waitFor([&] { return !c.hallView.opened.empty(); })) return nullptr;
    const session::RoomEntry& entry = c.hallView.opened.back();
    c.micViews[kRoom] = std::make_unique<session::test::RecordingMicView>();
    c.desks[kRoom] = std::make_unique<session::MicDesk>(*c.micViews[kRoom], publisher);
    session::RoomHooks hooks;
    hooks.mics = c.desks[kRoom].get();
    auto driver = std::make_unique<session::RoomDriver>(*cipher_, base::SystemClock::instance(),
                                                        c.roomViews[kRoom], hooks);
    session::RoomDriver* room = driver.get();
    c.desks[kRoom]->attach(room->session());
    c.rooms.add(kRoom, std::move(driver));
    room->enter(entry.self, entry.room);
    if (!waitFor([&] { return room->session().state() == session::RoomState::Joined; })) return nullptr;
    return c.desks[kRoom].get();
  }
  session::test::RecordingMicView& watcherView() { return *watcher_->micViews[kRoom]; }

  // roomcli's bot as its own process: it enters the room and takes a public mic, publishing
  // the synthetic camera and a tone.
  void startBot() {
    // The program's camera choice took the variable out of this process's environment.
    setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
    bot_ = session::test::runProgram(
        {std::string(RC_BINARY_DIR) + "/tools/roomcli/roomcli", "--server", server_->address(), "--interval", "600",
         "--script", std::string(RC_SOURCE_DIR) + "/data/Bots/room-1001-a.txt", "--mic", "bot",
         std::to_string(kRoom), std::to_string(kBot), "demo123"},
        (dir_ / "bot.log").string());
  }
  // SIGTERM makes the bot leave its mic and the room; its exit code.
  int stopBot() {
    ::kill(bot_, SIGTERM);
    int status = 0;
    ::waitpid(bot_, &status, 0);
    bot_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string botLog() const { return fileText(dir_ / "bot.log"); }

  // Opens the strip's kind menu with a click and clicks the item of `kind` in it: the menu
  // runs its own event loop, so the item is clicked from inside it.
  void chooseKind(RoomWindow& room, int kind) {
    gui::room::AvControlStrip& strip = *room.controlStrip();
    QMenu* menu = strip.kindMenu();
    QAction* item = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->data().toInt() == kind) item = a;
    }
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible()) << "kind " << kind << " is not offered";
    bool clicked = false;
    QTimer::singleShot(0, menu, [&] {
      waitUntilShown(menu);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
      clicked = true;
    });
    QTest::mouseClick(strip.micButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return clicked && !menu->isVisible(); }));
  }
  static void waitUntilShown(QMenu* menu) {
    for (int i = 0; i < 500 && !menu->isVisible(); ++i) QTest::qWait(10);
    (void)QTest::qWaitForWindowExposed(menu);
  }

  void screenshot(QWidget* window, const QString& name) {
    QDir().mkpath(RC_GUI_ARTIFACTS);
    // The screen holds what was last painted: the state just checked is painted first.
    window->repaint();
    const QPixmap shot =
        window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height());
    EXPECT_TRUE(shot.save(QString(RC_GUI_ARTIFACTS) + "/" + name));
  }

  std::string serverLog() const { return fileText(dir_ / "server" / "server.log"); }
  static std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::unique_ptr<session::test::ServerProcess> server_;
  std::unique_ptr<app::Program> program_;
  std::unique_ptr<gui::HallWindow> hall_;
  std::unique_ptr<net::PacketCipher> cipher_;
  std::unique_ptr<session::test::MicClient> watcher_;
  pid_t bot_ = -1;
};

}  // namespace mic_window_test
