// The room window's microphones against RoomServer, nginx with the RTMP module (fixture
// nginx_rtmp) and the PulseAudio null sink: the user takes a public mic through the control
// strip's kind menu with the synthetic camera, his own panel shows the preview, a headless
// member of the same room sees the mic change and plays the stream (the camera's frame
// counter read back from the decoded pictures), and leaving the mic clears it everywhere.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "base/digest.h"
#include "base/hex_cipher.h"
#include "config/keys.h"
#include "gui/hall_window.h"
#include "gui/room/av_control_strip.h"
#include "gui/room/av_panel.h"
#include "gui/room/av_picture.h"
#include "gui/room/chat_screen.h"
#include "gui/room/mic_fee_gift_dialog.h"
#include "gui/room/mic_panels.h"
#include "gui/room/mic_prompts.h"
#include "gui/room/mic_publisher.h"
#include "gui/room/room_window.h"
#include "gui/tick.h"
#include "media/rtmp/rtmp_live.h"
#include "media/video/synthetic_camera.h"
#include "media/capture/device_capture.h"
#include "mic_clients.h"

namespace {

namespace fs = std::filesystem;
using gui::room::AvPanel;
using gui::room::RoomWindow;

constexpr std::uint32_t kRoom = 1001;  // three public mics
constexpr std::uint32_t kGuiUser = 10001;
constexpr std::uint32_t kWatcher = 10008;
constexpr std::uint32_t kManager = 10003;  // manages room 1001: may watch a confirm-first mic

QApplication& application() {
  static int argc = 1;
  static char name[] = "gui_mic_window_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("DISPLAY", RC_GUI_DISPLAY, 1);
    setenv("PULSE_SERVER", RC_PULSE_SERVER, 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    // The own mic publishes the synthetic camera: this machine has no real one.
    setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
    gui::room::registerChatScheme();
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::string digest() { return base::digestToHex(base::md5Text("demo123")); }

// The frame number the synthetic camera wrote into a 320 × 240 bottom-up picture.
std::optional<std::uint32_t> counterInDib(const std::uint8_t* data, std::size_t size) {
  return media::SyntheticCamera::readCounter(data, size);
}

std::optional<std::uint32_t> counterShown(const AvPanel& panel) {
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
    application();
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
    const QPixmap shot =
        window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height());
    EXPECT_TRUE(shot.save(QString(RC_GUI_ARTIFACTS) + "/" + name));
  }

  std::string serverLog() const {
    std::ifstream in(dir_ / "server" / "server.log");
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
};

TEST_F(MicWindow, APublicMicTakenThroughTheStripIsSeenAndPlayedByAnotherMember) {
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  session::MicDesk* other = enterWatcher();
  ASSERT_NE(other, nullptr) << serverLog();
  ASSERT_EQ(room->publicPanels().size(), 3u);

  chooseKind(*room, 1);
  ASSERT_TRUE(waitFor([&] { return room->micDesk().ownKind() == 1; })) << serverLog();
  gui::room::OwnMicPublisher& publisher = room->micPublisher();
  EXPECT_TRUE(publisher.running()) << publisher.problem().toStdString();
  EXPECT_TRUE(publisher.cameraAvailable());
  const std::string stream = room->micDesk().ownStream();
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(publisher.streamName(), stream);

  // The own panel is the first free public panel and shows the camera's preview, moving.
  AvPanel* own = room->publicPanels()[0];
  ASSERT_TRUE(own->occupied());
  EXPECT_TRUE(own->isSelf());
  EXPECT_EQ(own->userId(), kGuiUser);
  std::optional<std::uint32_t> firstShown;
  ASSERT_TRUE(waitFor([&] { return (firstShown = counterShown(*own)).has_value(); }));
  ASSERT_TRUE(waitFor([&] {
    const auto now = counterShown(*own);
    return now && *now > *firstShown;
  }));
  // The strip's microphone starts closed, so the own sound is off until it is opened.
  EXPECT_FALSE(own->audioOn());
  QTest::mouseClick(room->controlStrip()->micSwitchButton(), Qt::LeftButton);
  EXPECT_TRUE(own->audioOn());

  // The other member sees who took which mic under which name, and plays it.
  ASSERT_TRUE(waitFor([&] { return watcherView().panelUser(0) == kGuiUser; })) << serverLog();
  EXPECT_EQ(watcherView().panels[0].second, stream);
  Watcher watching(stream);
  ASSERT_TRUE(waitFor([&] { return watching.highest() > 0; }, 60000)) << "no picture of the own camera arrived";
  const std::uint32_t firstSeen = watching.highest();
  ASSERT_TRUE(waitFor([&] { return watching.highest() > firstSeen + 5; })) << "the pictures stopped";
  screenshot(room, "mic-own-public.png");

  // Leaving the mic through the same menu stops publishing and clears the panel everywhere.
  chooseKind(*room, 0);
  ASSERT_TRUE(waitFor([&] { return room->micDesk().ownKind() == 0; })) << serverLog();
  EXPECT_FALSE(publisher.running());
  EXPECT_FALSE(own->occupied());
  ASSERT_TRUE(waitFor([&] { return watcherView().panelUser(0) == 0; }));
  EXPECT_NE(serverLog().find("mic request room=1001 user=10001 kind=0"), std::string::npos);
}

TEST_F(MicWindow, AnotherMembersMicShowsLiveInAPublicPanel) {
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  // The other member publishes the synthetic camera whenever his desk is granted a mic.
  gui::room::OwnMicPublisher remote(dir_ / "home", [] { return 120; }, media::deviceCapture());
  session::MicDesk* other = enterWatcher(&remote);
  ASSERT_NE(other, nullptr);

  other->requestMic(1);
  ASSERT_TRUE(waitFor([&] { return other->ownKind() == 1; })) << serverLog();
  ASSERT_TRUE(remote.running()) << remote.problem().toStdString();

  ASSERT_TRUE(waitFor([&] { return room->publicPanels()[0]->occupied(); })) << serverLog();
  AvPanel* panel = room->publicPanels()[0];
  EXPECT_EQ(panel->userId(), kWatcher);
  EXPECT_FALSE(panel->isSelf());
  EXPECT_EQ(panel->streamName(), other->ownStream());
  std::optional<std::uint32_t> first;
  ASSERT_TRUE(waitFor([&] { return (first = counterShown(*panel)).has_value(); }, 60000))
      << "the panel never showed the member's camera";
  ASSERT_TRUE(waitFor([&] {
    const auto now = counterShown(*panel);
    return now && *now > *first;
  })) << "the panel's picture stood still";
  // The strip's mute switch silences everybody else's panel.
  EXPECT_TRUE(panel->audioOn());
  QTest::mouseClick(room->controlStrip()->muteButton(), Qt::LeftButton);
  EXPECT_FALSE(panel->audioOn());
  EXPECT_FALSE(panel->soundPlaying());
  screenshot(room, "mic-remote-public.png");

  // He leaves: the panel empties and stops playing.
  other->requestMic(0);
  ASSERT_TRUE(waitFor([&] { return !panel->occupied(); }));
  EXPECT_FALSE(panel->streamPlaying());
  EXPECT_FALSE(remote.running());
}

// Answers the paid mic's price dialog once it is up: "确定" or "取消", with real clicks.
class PriceAnswer : public QObject {
 public:
  explicit PriceAnswer(bool confirm) : confirm_(confirm) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<gui::room::MicFeeGiftDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      timer_.stop();
      shown = true;
      QTest::mouseClick(confirm_ ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
    });
    timer_.start();
  }
  bool shown = false;

 private:
  bool confirm_;
  QTimer timer_;
};

std::size_t count(const std::string& log, const std::string& text) {
  std::size_t n = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

TEST_F(MicWindow, APaidMicAsksItsPriceAndCancellingSendsNothing) {
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  const std::string paid = "mic request room=1001 user=10001 kind=5";
  {
    PriceAnswer cancel(false);
    chooseKind(*room, 5);
    EXPECT_TRUE(cancel.shown);
  }
  {
    PriceAnswer confirm(true);
    chooseKind(*room, 5);
    EXPECT_TRUE(confirm.shown);
  }
  // Only the confirmed price reached the server.
  ASSERT_TRUE(waitFor([&] { return count(serverLog(), paid) >= 1; })) << serverLog();
  // Requests arrive in order: once a later one (a public mic, sent whatever the paid one was
  // answered) is in, a price that was cancelled would have been in before it.
  chooseKind(*room, 1);
  ASSERT_TRUE(waitFor([&] { return serverLog().find("user=10001 kind=1") != std::string::npos; }));
  EXPECT_EQ(count(serverLog(), paid), 1u) << serverLog();
}

TEST_F(MicWindow, AConfirmFirstMicIsWatchedOnlyAfterTheOwnerAccepts) {
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  session::MicDesk* asker = enterWatcher(nullptr, kManager);
  ASSERT_NE(asker, nullptr) << serverLog();

  chooseKind(*room, 4);
  ASSERT_TRUE(waitFor([&] { return room->micDesk().ownKind() == 4; })) << serverLog();
  AvPanel* own = room->micPanels().privatePanel(kGuiUser);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isSelf());
  EXPECT_EQ(own->objectName(), "AVRecvPri_10001");

  asker->connectPrivateMic(kGuiUser, base::SystemClock::instance().now());
  gui::room::MicWatchRequestDialog* prompt = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<gui::room::MicWatchRequestDialog*>(w); d && d->isVisible()) prompt = d;
    }
    return prompt != nullptr;
  })) << serverLog();
  EXPECT_EQ(prompt->requesterId(), kManager);
  EXPECT_TRUE(prompt->textLabel()->text().contains("(10003)")) << prompt->textLabel()->text().toStdString();
  // Nothing to watch before the owner says yes.
  EXPECT_TRUE(asker->privatePanels().empty());
  screenshot(prompt, "mic-watch-request-live.png");

  QTest::mouseClick(prompt->acceptButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return asker->privatePanels().count(kGuiUser) == 1; })) << serverLog();
  ASSERT_EQ(room->micDesk().allowedViewers().size(), 1u);
  EXPECT_EQ(room->micDesk().allowedViewers()[0].userId, kManager);
}

}  // namespace
