// The room window's mic panels without a server: public panels follow the room's open and
// closed bits, private panels open where the room places them and go again, and the own
// panel's switches reach the publisher.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <filesystem>

#include "gui/room/av_panel.h"
#include "gui/room/mic_panels.h"
#include "gui/room/mic_publisher.h"

namespace gui::room {
namespace {

namespace fs = std::filesystem;

QApplication& application() {
  static int argc = 1;
  static char name[] = "gui_mic_panels_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("DISPLAY", RC_GUI_DISPLAY, 1);
    // No session bus: see gui_test_support.h.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/rc-test-no-session-bus", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

class MicPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    folder_ = fs::temp_directory_path() / ("rc-mic-panels-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 500);
    // No devices: nothing here publishes.
    publisher_ = std::make_unique<OwnMicPublisher>(folder_, [] { return 120; }, media::CaptureFactory{});
    MicPanels::Setup setup;
    setup.area = window_.get();
    setup.programFolder = folder_;
    panels_ = std::make_unique<MicPanels>(setup, *publisher_);
    for (int i = 0; i < 3; ++i) {
      auto* panel = new AvPanel(window_.get(), folder_);
      panel->setObjectName("AVRecv" + QString::number(i));
      public_.push_back(panel);
      // Bits as the room record gives them: the middle mic closed.
      panels_->addPublicPanel(panel, i != 1);
    }
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    panels_.reset();
    publisher_.reset();
    fs::remove_all(folder_);
  }

  fs::path folder_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<OwnMicPublisher> publisher_;
  std::unique_ptr<MicPanels> panels_;
  std::vector<AvPanel*> public_;
};

TEST_F(MicPanelsTest, PublicPanelsFollowTheOpenAndClosedBits) {
  EXPECT_EQ(public_[0]->mode(), MicPanels::kOpenMode);
  EXPECT_EQ(public_[1]->mode(), MicPanels::kClosedMode);
  EXPECT_EQ(public_[2]->mode(), MicPanels::kOpenMode);
  // The room switches panels open and closed; an index past the panels changes nothing.
  panels_->setPublicPanelOpen(1, true);
  panels_->setPublicPanelOpen(2, false);
  panels_->setPublicPanelOpen(3, false);
  EXPECT_EQ(public_[0]->mode(), MicPanels::kOpenMode);
  EXPECT_EQ(public_[1]->mode(), MicPanels::kOpenMode);
  EXPECT_EQ(public_[2]->mode(), MicPanels::kClosedMode);
}

TEST_F(MicPanelsTest, PrivatePanelsStepDownAndRightAndCloseAgain) {
  const std::uint32_t users[] = {10007, 10008, 10009};
  for (std::uint32_t id : users) panels_->openPrivatePanel(id, 2, true, {});
  ASSERT_EQ(panels_->privatePanelCount(), 3u);
  const QPoint expected[] = {{100, 6}, {120, 26}, {140, 46}};
  for (std::size_t i = 0; i < 3; ++i) {
    AvPanel* panel = panels_->privatePanel(users[i]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "AVRecvPri_" + QString::number(users[i]));
    EXPECT_EQ(panel->mode(), AvPanel::kPrivateMode);
    EXPECT_EQ(panel->geometry(), QRect(expected[i], QSize(222, 201)));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->userId(), users[i]);
  }
  // A second open for the same user keeps the one panel.
  panels_->openPrivatePanel(users[0], 2, true, {});
  EXPECT_EQ(panels_->privatePanelCount(), 3u);

  QPointer<AvPanel> middle = panels_->privatePanel(users[1]);
  panels_->closePrivatePanel(users[1]);
  EXPECT_EQ(panels_->privatePanel(users[1]), nullptr);
  EXPECT_FALSE(middle->occupied());
  ASSERT_TRUE(QTest::qWaitFor([&] { return middle.isNull(); }));
  // The next one opens at the place for two open panels.
  panels_->openPrivatePanel(10010, 2, true, {});
  EXPECT_EQ(panels_->privatePanel(10010)->pos(), QPoint(140, 46));
}

TEST_F(MicPanelsTest, TheOwnPanelsSoundFollowsTheStripsMicrophone) {
  panels_->assignPublicPanel(0, 10001, true, "granted");
  AvPanel* own = public_[0];
  ASSERT_TRUE(own->occupied());
  EXPECT_TRUE(own->isSelf());
  // The strip's microphone starts closed.
  EXPECT_FALSE(own->audioOn());
  panels_->setMicClosed(false);
  EXPECT_TRUE(own->audioOn());
  // Muting the others leaves the own panel alone.
  panels_->setOthersMuted(true);
  EXPECT_TRUE(own->audioOn());
  panels_->clearPublicPanel(0);
  EXPECT_FALSE(own->occupied());
}

}  // namespace
}  // namespace gui::room
