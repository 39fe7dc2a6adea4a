// The room window's microphones against RoomServer, nginx with the RTMP module (fixture
// nginx_rtmp) and the PulseAudio null sink: the user takes a public mic through the control
// strip's kind menu with the synthetic camera, his own panel shows the preview, a headless
// member of the same room sees the mic change and plays the stream (the camera's frame
// counter read back from the decoded pictures), and leaving the mic clears it everywhere;
// other members' mics, a headless one's and roomcli's bot process's, play live in the panels.

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "gui/room/mic_fee_gift_dialog.h"
#include "gui/room/mic_panels.h"
#include "gui/room/mic_prompts.h"
#include "gui/room/mic_publisher.h"
#include "media/capture/device_capture.h"
#include "mic_window_fixture.h"

namespace {

using namespace mic_window_test;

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
  // The publisher opens the name with the key only the holder was told.
  EXPECT_EQ(publisher.streamName().rfind(stream + "?key=", 0), 0u) << publisher.streamName();
  EXPECT_EQ(publisher.streamName().size(), stream.size() + 5 + 32);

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

TEST_F(MicWindow, ABotProcessOnPublicMicOneShowsLiveInTheFirstPanel) {
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  startBot();
  AvPanel* panel = room->publicPanels()[0];
  // The bot logs in, enters and encodes on its own: it gets three of the usual waits.
  ASSERT_TRUE(waitFor([&] { return panel->occupied(); }, 90000)) << botLog() << serverLog();
  EXPECT_EQ(panel->userId(), kBot);
  EXPECT_FALSE(panel->isSelf());
  // The name the server handed the bot, too long to guess.
  EXPECT_GE(panel->streamName().size(), 32u);
  EXPECT_EQ(room->micDesk().publicPanels()[0], kBot);
  const proto::RoomUser* bot = room->roomSession().users()->store().listedUser(kBot);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(panel->nickText(), QString::fromStdString(bot->nick).trimmed().left(16));
  std::optional<std::uint32_t> first;
  ASSERT_TRUE(waitFor([&] { return (first = counterShown(*panel)).has_value(); }, 60000))
      << "the panel never showed the bot's camera\n" << botLog();
  ASSERT_TRUE(waitFor([&] {
    const auto now = counterShown(*panel);
    return now && *now > *first + 5;
  })) << "the panel's picture stood still";
  EXPECT_TRUE(panel->soundPlaying());
  screenshot(room, "mic-bot-public.png");

  // The bot leaves its mic and the room when stopped: the panel empties and stops playing.
  EXPECT_EQ(stopBot(), 0) << botLog();
  ASSERT_TRUE(waitFor([&] { return !panel->occupied(); })) << serverLog();
  EXPECT_FALSE(panel->streamPlaying());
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
