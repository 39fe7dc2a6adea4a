// What the room window does with its AV panels' events, with real clicks on the panels of a
// room on RoomServer: the menu's chat item picks the panel's user as the chat's recipient,
// its info item asks the server for his profile, the record button asks for his consent
// and records once he gives it (and the strip's switch answers others for the own user),
// the own panel's record button keeps the own mic's stream without asking anybody, and the
// coins a paid mic's answer tells reach the balance label.

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "gui/room/av_album_dialog.h"
#include "gui/room/chat_frame.h"
#include "gui/room/chat_screen.h"
#include "gui/room/mic_panels.h"
#include "gui/room/mic_publisher.h"
#include "gui/room/user_info_window.h"
#include "media/capture/device_capture.h"
#include "mic_window_fixture.h"
#include "recorded_file.h"
#include "server/store.h"

namespace {

using namespace mic_window_test;

constexpr std::uint32_t kViceOwner = 10002;  // may take a paid private mic in room 1001

class MicPanelEvents : public MicWindow {
 protected:
  // Opens the panel's menu with its caption button and clicks the item `text` in it.
  void chooseFromPanelMenu(AvPanel& panel, const QString& text) {
    QMenu* menu = panel.contextMenu();
    QAction* item = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->text() == text) item = a;
    }
    ASSERT_NE(item, nullptr) << text.toStdString();
    QTest::mouseClick(panel.menuButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); })) << "the panel's menu did not open";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
  }

  // The tool strip shows only under the mouse.
  void hoverAndClick(AvPanel& panel, QToolButton* button) {
    QTest::mouseMove(&panel, QPoint(panel.width() / 2, panel.height() / 2));
    ASSERT_TRUE(waitFor([&] { return panel.toolStrip()->isVisible(); })) << "the tool strip never showed";
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The private screen's lines, for a failure's message.
  static std::string privateScreen(RoomWindow& room) {
    std::string all;
    for (const std::string& row : room.chatFrame()->privateScreen()->model().rows()) all += row + "\n";
    return all;
  }

  static bool privateScreenHas(RoomWindow& room, const std::string& text) {
    for (const std::string& row : room.chatFrame()->privateScreen()->model().rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The window entered and shown (room_), and the headless member entered (member_), who
  // publishes through `publisher` when he takes a mic.
  void enterWithMember(session::MicPublisher* publisher = nullptr) {
    room_ = enterGui();
    ASSERT_NE(room_, nullptr) << serverLog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room_));
    member_ = enterWatcher(publisher);
    ASSERT_NE(member_, nullptr) << serverLog();
  }

  // The same, and the member takes public mic 1 and shows on the window's first panel
  // (panel_).
  void enterWithMemberOnFirstPanel(session::MicPublisher* publisher = nullptr) {
    ASSERT_NO_FATAL_FAILURE(enterWithMember(publisher));
    member_->requestMic(1);
    const bool shown = waitFor([&] { return room_->publicPanels()[0]->occupied(); });
    ASSERT_TRUE(shown) << serverLog();
    panel_ = room_->publicPanels()[0];
  }

  // What the record button shows: `picture` from the program's Picture/AV folder, or
  // `letter` where the folder does not have it; and its hint.
  void expectRecordButton(const AvPanel& panel, const char* picture, const QString& letter, const QString& hint) {
    const QToolButton* button = panel.recordButton();
    EXPECT_EQ(button->toolTip(), hint);
    const QString file = QString::fromStdString((dir_ / "home" / "Picture" / "AV" / picture).string());
    if (QFileInfo::exists(file)) {
      const QSize size = QImage(file).size();
      EXPECT_EQ(button->icon().pixmap(size).toImage(), QIcon(file).pixmap(size).toImage()) << picture;
    } else {
      EXPECT_TRUE(button->icon().isNull()) << picture;
      EXPECT_EQ(button->text(), letter) << picture;
    }
  }

  // The visible note of the recording just saved.
  static gui::room::AvAlbumDialog* recordingNote() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<gui::room::AvAlbumDialog*>(w);
      if (d && d->isVisible() && d->windowTitle() == QStringLiteral("录像")) return d;
    }
    return nullptr;
  }

  RoomWindow* room_ = nullptr;
  session::MicDesk* member_ = nullptr;
  AvPanel* panel_ = nullptr;
};

TEST_F(MicPanelEvents, ChatWithMakesThePanelsUserTheRecipientButNeverOneself) {
  ASSERT_NO_FATAL_FAILURE(enterWithMemberOnFirstPanel());
  ASSERT_EQ(panel_->userId(), kWatcher);
  QComboBox* recipient = room_->chatFrame()->recipientBox();
  ASSERT_NE(recipient->currentData().toUInt(), kWatcher);

  chooseFromPanelMenu(*panel_, QStringLiteral("与她(他)聊天"));
  EXPECT_EQ(recipient->currentData().toUInt(), kWatcher);
  const proto::RoomUser* member = room_->roomSession().users()->store().listedUser(kWatcher);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(recipient->currentText(), QString::fromStdString(member->nick));
  screenshot(room_, "mic-panel-chat-with.png");

  // The own panel's item leaves the recipient alone.
  chooseKind(*room_, 1);
  ASSERT_TRUE(waitFor([&] { return room_->micDesk().ownKind() == 1; })) << serverLog();
  AvPanel* own = room_->publicPanels()[1];
  ASSERT_TRUE(own->occupied());
  ASSERT_TRUE(own->isSelf());
  chooseFromPanelMenu(*own, QStringLiteral("与她(他)聊天"));
  EXPECT_EQ(recipient->currentData().toUInt(), kWatcher);
}

TEST_F(MicPanelEvents, ShowInfoAsksTheServerForTheUsersProfile) {
  ASSERT_NO_FATAL_FAILURE(enterWithMemberOnFirstPanel());
  session::RequestWatcher& waiting = room_->roomSession().watcher();
  ASSERT_EQ(waiting.size(), 0u);

  // The request is followed like the user menu's: waiting until the profile answers it.
  chooseFromPanelMenu(*panel_, QStringLiteral("查看资料"));
  EXPECT_EQ(waiting.size(), 1u);
  ASSERT_TRUE(waitFor([&] { return waiting.size() == 0; })) << "no profile came back\n" << serverLog();
  EXPECT_FALSE(privateScreenHas(*room_, "超时"));
  // The answer opens his profile dialog.
  gui::room::UserInfoWindow* profile = room_->profileWindows().find(kWatcher);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->valueOf(QStringLiteral("号码：")), QString::number(kWatcher));
  profile->close();
}

TEST_F(MicPanelEvents, APanelShowsItsUsersRolePictureAndItsToolPictures) {
  ASSERT_NO_FATAL_FAILURE(enterWithMemberOnFirstPanel());
  const auto shipped = [&](const char* relative) {
    const QString file = QString::fromStdString((dir_ / "home" / relative).string());
    EXPECT_TRUE(QFileInfo::exists(file)) << relative << " is not in data/";
    return file;
  };
  // A registered user without a room role shows his level's picture.
  const QImage role = QPixmap(shipped("Picture/User/level15.bmp")).scaled(16, 16).toImage();
  ASSERT_FALSE(role.isNull());
  EXPECT_EQ(panel_->rolePicture().toImage(), role);

  const std::pair<QToolButton*, const char*> tools[] = {
      {panel_->snapshotButton(), "Picture/AV/Capture.png"}, {panel_->recordButton(), "Picture/AV/Record_1.png"},
      {panel_->videoButton(), "Picture/AV/Video_1.png"},    {panel_->audioButton(), "Picture/AV/Audio_1.png"},
      {panel_->zoomInButton(), "Picture/AV/ZoomIn.png"},    {panel_->zoomOutButton(), "Picture/AV/ZoomOut.png"},
      {panel_->closeButton(), "Picture/AV/Return.png"}};
  for (const auto& [button, file] : tools) {
    const QString path = shipped(file);
    EXPECT_TRUE(button->text().isEmpty()) << file << ": a letter instead of the picture";
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), QIcon(path).pixmap(16, 16).toImage()) << file;
  }
  // Switching the picture off shows its "off" pictures.
  panel_->setVideo(false);
  EXPECT_EQ(panel_->videoButton()->icon().pixmap(16, 16).toImage(),
            QIcon(shipped("Picture/AV/Video_0.png")).pixmap(16, 16).toImage());
  EXPECT_EQ(panel_->audioButton()->icon().pixmap(16, 16).toImage(),
            QIcon(shipped("Picture/AV/Audio_0.png")).pixmap(16, 16).toImage());

  // Leaving the mic empties the caption's role picture.
  member_->requestMic(0);
  ASSERT_TRUE(waitFor([&] { return !panel_->occupied(); })) << serverLog();
  EXPECT_TRUE(panel_->rolePicture().isNull());
}

TEST_F(MicPanelEvents, RecordingAnotherUserWaitsForHisConsent) {
  gui::room::OwnMicPublisher remote(dir_ / "home", [] { return 120; }, media::deviceCapture());
  ASSERT_NO_FATAL_FAILURE(enterWithMemberOnFirstPanel(&remote));
  ASSERT_TRUE(waitFor([&] { return counterShown(*panel_).has_value(); }, 60000)) << "the panel never played";

  // He does not allow it: the request goes out and his refusal comes back.
  member_->setRecordingAllowed(false);
  hoverAndClick(*panel_, panel_->recordButton());
  EXPECT_TRUE(privateScreenHas(*room_, "你请求录制用户 "));
  ASSERT_TRUE(waitFor([&] { return privateScreenHas(*room_, "拒绝你的录制视频请求"); })) << privateScreen(*room_);
  EXPECT_FALSE(panel_->recording());

  // Allowed: his answer starts the recording on the panel that shows him.
  member_->setRecordingAllowed(true);
  hoverAndClick(*panel_, panel_->recordButton());
  ASSERT_TRUE(waitFor([&] { return panel_->recording(); })) << serverLog();
  EXPECT_TRUE(privateScreenHas(*room_, "同意你的录像请求，视频已经开始录制！"));
  ASSERT_TRUE(waitFor([&] { return panel_->recordedPictures() >= 10; }));
  screenshot(room_, "mic-panel-recording.png");
  hoverAndClick(*panel_, panel_->recordButton());
  EXPECT_FALSE(panel_->recording());
  gui::room::AvAlbumDialog* note = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<gui::room::AvAlbumDialog*>(w); d && d->isVisible()) note = d;
    }
    return note != nullptr;
  })) << panel_->toolTip().toStdString();
  EXPECT_TRUE(note->file().endsWith(".avi"));
  EXPECT_TRUE(QFileInfo::exists(note->file()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
  EXPECT_TRUE(note->grab().save(QString(RC_GUI_ARTIFACTS) + "/mic-recording-saved.png"));
  QTest::mouseClick(note->closeButton(), Qt::LeftButton);
}

TEST_F(MicPanelEvents, TheStripsRecordSwitchAnswersOthersForTheOwnUser) {
  ASSERT_NO_FATAL_FAILURE(enterWithMember());
  chooseKind(*room_, 1);
  ASSERT_TRUE(waitFor([&] { return room_->micDesk().ownKind() == 1; })) << serverLog();
  ASSERT_TRUE(waitFor([&] { return watcherView().panelUser(0) == kGuiUser; })) << serverLog();
  auto saw = [&](const std::string& text) {
    for (const session::SystemLine& line : watcherView().lines) {
      if (line.text.find(text) != std::string::npos) return true;
    }
    return false;
  };

  // "禁止录像" is the strip's start, and the desk answers by it: the member's request is
  // refused.
  member_->requestRecording(kGuiUser);
  ASSERT_TRUE(waitFor([&] { return saw("拒绝你的录制视频请求"); })) << serverLog();

  // "允许录像" from the manage button's menu, clicked: the next request is agreed to (the
  // member's own view has no panel to record on, so it reports the failure to start).
  gui::room::AvControlStrip& strip = *room_->controlStrip();
  QMenu* manage = strip.manageMenu();
  QAction* allow = strip.allowRecordAction();
  QMenu* recordMenu = nullptr;
  for (QAction* a : manage->actions()) {
    if (a->menu() && a->menu()->actions().contains(allow)) recordMenu = a->menu();
  }
  ASSERT_NE(recordMenu, nullptr);
  bool clicked = false;
  QTimer::singleShot(0, manage, [&] {
    waitUntilShown(manage);
    QTest::mouseClick(manage, Qt::LeftButton, {}, manage->actionGeometry(recordMenu->menuAction()).center());
    waitUntilShown(recordMenu);
    QTest::mouseClick(recordMenu, Qt::LeftButton, {}, recordMenu->actionGeometry(allow).center());
    clicked = true;
  });
  QToolButton* manageButton = nullptr;
  for (QToolButton* b : strip.findChildren<QToolButton*>()) {
    if (b->menu() == manage) manageButton = b;
  }
  ASSERT_NE(manageButton, nullptr);
  QTest::mouseClick(manageButton, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return clicked && !manage->isVisible(); }));
  ASSERT_TRUE(strip.recordAllowed());

  member_->requestRecording(kGuiUser);
  ASSERT_TRUE(waitFor([&] { return saw("录制视频失败！"); })) << serverLog();
}

TEST_F(MicPanelEvents, TheOwnPanelRecordsTheOwnMicWithoutAskingAndKeepsIt) {
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  chooseKind(*room, 1);
  ASSERT_TRUE(waitFor([&] { return room->micDesk().ownKind() == 1; })) << serverLog();
  AvPanel* own = room->publicPanels()[0];
  ASSERT_TRUE(own->isSelf());
  ASSERT_TRUE(waitFor([&] { return counterShown(*own).has_value(); }, 60000)) << "the own preview never showed";
  // The microphone opened, so that the recording has sound as well.
  QTest::mouseClick(room->controlStrip()->micSwitchButton(), Qt::LeftButton);
  ASSERT_TRUE(own->audioOn());
  QSignalSpy saved(own, &AvPanel::recordingSaved);
  expectRecordButton(*own, "Record_1.png", QStringLiteral("录"), QStringLiteral("视频录像"));

  hoverAndClick(*own, own->recordButton());
  ASSERT_TRUE(own->recording()) << own->toolTip().toStdString();
  expectRecordButton(*own, "Record_0.png", QStringLiteral("停"), QStringLiteral("停止录像"));
  EXPECT_FALSE(privateScreenHas(*room, "你请求录制用户 ")) << "the own mic needs nobody's consent";
  ASSERT_TRUE(waitFor([&] { return own->recordedPictures() >= 30; })) << own->recordedPictures();
  screenshot(room, "mic-own-recording.png");
  hoverAndClick(*own, own->recordButton());
  EXPECT_FALSE(own->recording());
  expectRecordButton(*own, "Record_1.png", QStringLiteral("录"), QStringLiteral("视频录像"));

  ASSERT_EQ(saved.count(), 1) << own->toolTip().toStdString();
  const QString file = saved.at(0).at(0).toString();
  EXPECT_EQ(QFileInfo(file).dir().dirName(), QStringLiteral("相册"));
  EXPECT_TRUE(file.endsWith(".avi")) << file.toStdString();
  EXPECT_TRUE(QDir(QFileInfo(file).dir()).entryList({"*.flv"}, QDir::Files).isEmpty()) << "the raw stream was left behind";
  gui::room::AvAlbumDialog* note = nullptr;
  ASSERT_TRUE(waitFor([&] { return (note = recordingNote()) != nullptr; }));
  EXPECT_TRUE(note->message()->text().endsWith(QStringLiteral("(%1) 视频录制完成！").arg(kGuiUser)))
      << note->message()->text().toStdString();
  EXPECT_EQ(note->file(), file);
  QTest::mouseClick(note->closeButton(), Qt::LeftButton);
  const media::testing::RecordedFile kept = media::testing::readRecordedFile(file.toStdString());
  ASSERT_TRUE(kept.readable);
  EXPECT_GE(kept.counters.size(), 30u) << "the own camera's pictures are not in the recording";
  EXPECT_EQ(kept.undecodedPictures, 0u);
  EXPECT_GT(kept.audioPackets, 0u) << "the own microphone is not in the recording";

  // Leaving the mic while recording ends the recording, and it is kept.
  hoverAndClick(*own, own->recordButton());
  ASSERT_TRUE(own->recording());
  ASSERT_TRUE(waitFor([&] { return own->recordedPictures() >= 10; })) << own->recordedPictures();
  chooseKind(*room, 0);
  ASSERT_TRUE(waitFor([&] { return room->micDesk().ownKind() == 0; })) << serverLog();
  EXPECT_FALSE(own->recording());
  ASSERT_EQ(saved.count(), 2) << own->toolTip().toStdString();
  EXPECT_GE(media::testing::readRecordedFile(saved.at(1).at(0).toString().toStdString()).counters.size(), 10u);
}

// Answers the first message box that comes up with its "Yes" button, clicked.
class YesToQuestion : public QObject {
 public:
  YesToQuestion() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      timer_.stop();
      text = box->text();
      QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    timer_.start();
  }
  QString text;

 private:
  QTimer timer_;
};

TEST_F(MicPanelEvents, APaidMicsAnswerShowsTheCoinsLeft) {
  {
    server::Store store((dir_ / "server" / "demo.db").string());
    ASSERT_TRUE(store.setBalance(static_cast<std::int32_t>(kGuiUser), 100, 7));
  }
  RoomWindow* room = enterGui();
  ASSERT_NE(room, nullptr) << serverLog();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  session::MicDesk* owner = enterWatcher(nullptr, kViceOwner);
  ASSERT_NE(owner, nullptr) << serverLog();
  owner->requestMic(5, 4, 3);  // three cakes of 10 coins
  ASSERT_TRUE(waitFor([&] { return owner->ownKind() == 5; })) << serverLog();
  // The window asks to watch only a mic it knows to be paid.
  ASSERT_TRUE(waitFor([&] {
    const proto::RoomUser* seen = room->roomSession().users()->store().listedUser(kViceOwner);
    return seen && (seen->micKind & 0x7F) == 5;
  })) << serverLog();
  const QLabel* balance = room->findChild<QLabel*>("lblBalance");
  ASSERT_NE(balance, nullptr);
  ASSERT_FALSE(balance->text().contains("70"));

  YesToQuestion yes;
  room->micDesk().connectPrivateMic(kViceOwner, base::SystemClock::instance().now());
  ASSERT_TRUE(waitFor([&] { return balance->text().startsWith("金币：70"); }))
      << balance->text().toStdString() << "\n" << serverLog();
  EXPECT_TRUE(yes.text.contains("查看该用户私麦")) << yes.text.toStdString();
  ASSERT_TRUE(waitFor([&] { return room->micPanels().privatePanel(kViceOwner) != nullptr; }));
  AvPanel* paid = room->micPanels().privatePanel(kViceOwner);
  EXPECT_TRUE(paid->isVisible());
  const QPoint centre = paid->mapTo(room, paid->rect().center());
  QWidget* top = room->childAt(centre);
  EXPECT_TRUE(top == paid || paid->isAncestorOf(top))
      << "geometry " << paid->geometry().x() << "," << paid->geometry().y() << " " << paid->width() << "x"
      << paid->height() << " top " << (top ? top->objectName().toStdString() + " " + top->metaObject()->className() : "none");
  // The widget's own picture: the screen shows a panel just opened only a frame later.
  EXPECT_TRUE(room->grab().save(QString(RC_GUI_ARTIFACTS) + "/mic-paid-coins.png"));
  server::Store store((dir_ / "server" / "demo.db").string());
  EXPECT_EQ(store.account(static_cast<std::int32_t>(kGuiUser))->coins, 70);
}

}  // namespace
