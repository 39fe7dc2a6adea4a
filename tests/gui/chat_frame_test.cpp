// The chat frame on a real display (Xvfb from the CTest fixture), over a real room session on
// a fake clock: typing and Enter send the chat record, received lines reach the right screen
// (read back from the page), a hostile line neither runs nor fetches anything, and a
// screenshot shows lines of every kind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "base/clock.h"
#include "chat/chat_controller.h"
#include "chat/emotion_table.h"
#include "chat/phrase_list.h"
#include "gifts/gift_item.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_frame.h"
#include "gui/room/chat_screen.h"
#include "hostile_html.h"
#include "proto/record.h"
#include "proto/records.h"
#include "room_fixture.h"
#include "user_fixtures.h"

namespace {

namespace fs = std::filesystem;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::U;

QApplication& application() {
  static int argc = 1;
  static char name[] = "gui_chat_frame_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("DISPLAY", RC_GUI_DISPLAY, 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    // Software composition: no GL between the widgets and Xvfb.
    setenv("QT_QUICK_BACKEND", "software", 1);
    gui::room::registerChatScheme();
    return new QApplication(argc, argv);
  }();
  return *app;
}

template <class Done>
bool waitFor(Done done, int ms = 30000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    QTest::qWait(20);
  }
  return done();
}

// Runs our own script on a screen and waits for its answer.
QVariant evaluate(gui::room::ChatScreen* screen, const QString& script) {
  bool done = false;
  QVariant result;
  screen->runOwnScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  EXPECT_TRUE(waitFor([&] { return done; })) << script.toStdString();
  return result;
}

QString bodyText(gui::room::ChatScreen* screen) {
  return evaluate(screen, "document.body.innerText").toString();
}

int lineCount(gui::room::ChatScreen* screen) {
  return evaluate(screen, "document.body.children.length").toInt();
}

// A program folder of its own: the shipped style sheet and pictures.
QString makeHome(const QTemporaryDir& dir) {
  const fs::path source = fs::path(RC_SOURCE_DIR) / "data";
  const fs::path home = dir.path().toStdString();
  fs::copy(source / "CSS", home / "CSS", fs::copy_options::recursive);
  fs::copy(source / "Picture", home / "Picture", fs::copy_options::recursive);
  return dir.path() + "/";
}

proto::RoomChat chatRecord(std::uint32_t from, std::uint32_t to, std::string text) {
  proto::RoomChat m;
  m.sender = from;
  m.roomId = kRoomId;
  m.addressee = to;
  m.time = "12:00:01";
  m.fontName = "宋体";
  m.fontSize = 12;
  m.fontColor = 0x0000C0;
  m.text = std::move(text);
  return m;
}

// A room session on a fake clock with the controller as its chat hook, and the frame shown.
struct FrameRoom {
  FrameRoom() {
    application();
    home = makeHome(dir);
    std::string error;
    emotions = chat::EmotionTable::load((home + "Picture/Emotion/").toStdString(), error);
    flowers = chat::CustomWord((home + "Picture/CustomWord/").toStdString());
    flowers.loadWords((home + "Picture/CustomWord/ColorWord.dat").toStdString());
    funWords.loadWords((home + "Picture/CustomWord/FunnyWord.dat").toStdString());
    chat::ChatControllerSetup setup;
    setup.programFolder = home.toStdString();
    setup.emotions = &emotions;
    setup.flowerWords = &flowers;
    setup.funWords = &funWords;
    setup.timeOfDay = [] { return chat::TimeOfDay{21, 4, 5}; };
    controller = std::make_unique<chat::ChatController>(clock, setup);
    h = std::make_unique<session_test::RoomHarness>(
        clock, session::RoomHooks{controller.get(), nullptr, nullptr, nullptr});
    controller->attach(h->room());
    proto::RoomInfo info = session_test::demoRoom();
    info.chatBits = 0xF;
    h->enter(session_test::demoSelf(), info);
    proto::RoomUserList list;
    list.roomId = kRoomId;
    list.users = {U(kOwnId).nick("me").get(), U(7).nick("阿七").get(), U(9).nick("阿九").get()};
    receive(proto::build(list));
    h->sent.clear();
    frame = std::make_unique<gui::room::ChatFrame>(nullptr, *controller,
                                                   gui::room::ChatFrame::Options{home, nullptr, nullptr, false});
    frame->setOwnUserId(static_cast<int>(kOwnId));
    frame->move(40, 40);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_TRUE(waitFor([&] {
      return frame->publicScreen()->pageLoaded() && frame->privateScreen()->pageLoaded();
    }));
  }
  void receive(const proto::Bytes& message) {
    h->queue(message);
    clock.advance(30);
    h->tick();
  }
  std::vector<proto::RoomSendChat> sentChats() {
    std::vector<proto::RoomSendChat> out;
    for (const auto& r : h->sent) {
      if (r.command() == proto::cmdRoomSendChat) out.push_back(*proto::read<proto::RoomSendChat>(r.data));
    }
    return out;
  }

  QTemporaryDir dir;
  QString home;
  base::FakeClock clock{1000};
  chat::EmotionTable emotions;
  chat::CustomWord flowers;
  chat::CustomWord funWords;
  std::unique_ptr<chat::ChatController> controller;
  std::unique_ptr<session_test::RoomHarness> h;
  std::unique_ptr<gui::room::ChatFrame> frame;
};

TEST(ChatFrame, TypingALineAndPressingEnterSendsIt) {
  FrameRoom room;
  gui::room::ChatEditor* editor = room.frame->editor();
  QTest::mouseClick(editor->viewport(), Qt::LeftButton);
  QTest::keyClicks(editor, "hello <b>room</b>");
  QTest::keyClick(editor, Qt::Key_Return);
  auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "hello &lt;b&gt;room&lt;/b&gt;");
  EXPECT_EQ(sent[0].addressee, 0u);
  EXPECT_FALSE(sent[0].whisper);
  EXPECT_EQ(sent[0].time, "21:04:05");
  EXPECT_TRUE(editor->toPlainText().isEmpty());
  // The own line shows on the private screen, with the markup as text.
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->privateScreen()).contains("hello <b>room</b>"); }));
  EXPECT_EQ(lineCount(room.frame->publicScreen()), 0);
}

TEST(ChatFrame, WhisperToTheChosenRecipientWithTheSendButton) {
  FrameRoom room;
  room.frame->selectRecipient(7, "阿七");
  EXPECT_EQ(room.frame->recipientBox()->currentText(), "阿七");
  QTest::mouseClick(room.frame->whisperBox(), Qt::LeftButton, {}, QPoint(5, room.frame->whisperBox()->height() / 2));
  ASSERT_TRUE(room.frame->whisperBox()->isChecked());
  QTest::mouseClick(room.frame->editor()->viewport(), Qt::LeftButton);
  QTest::keyClicks(room.frame->editor(), "secret");
  QTest::mouseClick(room.frame->sendButton(), Qt::LeftButton);
  auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].addressee, 7u);
  EXPECT_TRUE(sent[0].whisper);
  EXPECT_EQ(sent[0].text, "secret");
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->privateScreen()).contains("悄悄说"); }));
}

TEST(ChatFrame, ReceivedChatShowsOnThePublicScreen) {
  FrameRoom room;
  room.receive(proto::build(chatRecord(7, 9, "大家晚上好")));
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->publicScreen()).contains("大家晚上好"); }));
  EXPECT_TRUE(bodyText(room.frame->publicScreen()).contains("阿七(7)"));
  EXPECT_EQ(evaluate(room.frame->publicScreen(), "document.querySelectorAll('div.PublicMsg').length").toInt(), 1);
  EXPECT_EQ(lineCount(room.frame->privateScreen()), 0);
}

TEST(ChatFrame, AWhisperToMeShowsOnlyOnThePrivateScreen) {
  FrameRoom room;
  proto::RoomWhisper w;
  w.userId = kOwnId;
  w.roomId = kRoomId;
  w.addressee = kOwnId;
  w.sender = 9;
  w.time = "12:00:02";
  w.whisper = true;
  w.text = "只给你";
  room.receive(proto::build(w));
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->privateScreen()).contains("只给你"); }));
  EXPECT_EQ(evaluate(room.frame->privateScreen(), "document.querySelectorAll('div.WhisperMsg').length").toInt(), 1);
  // A line received after it on the public screen proves the public screen is up to date.
  room.receive(proto::build(chatRecord(7, 0, "marker")));
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->publicScreen()).contains("marker"); }));
  EXPECT_FALSE(bodyText(room.frame->publicScreen()).contains("只给你"));
}

TEST(ChatFrame, ClickingANameSelectsTheUserAndAsksForHisMenu) {
  FrameRoom room;
  room.receive(proto::build(chatRecord(7, 0, "click me")));
  gui::room::ChatScreen* screen = room.frame->publicScreen();
  ASSERT_TRUE(waitFor([&] { return bodyText(screen).contains("click me"); }));
  const QVariantList box = evaluate(screen,
                                    "(function(){var r=document.querySelector('.part2 a').getBoundingClientRect();"
                                    "return [r.left+r.width/2, r.top+r.height/2];})()")
                               .toList();
  ASSERT_EQ(box.size(), 2);
  int menuFor = -1;
  QObject::connect(room.frame.get(), &gui::room::ChatFrame::userMenuRequested,
                   [&](int id, const QPoint&) { menuFor = id; });
  QWidget* target = screen->focusProxy() ? screen->focusProxy() : screen;
  const QPoint at(static_cast<int>(box[0].toDouble()), static_cast<int>(box[1].toDouble()));
  QTest::mouseMove(target, at);
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitFor([&] { return menuFor == 7; })) << menuFor;
  EXPECT_EQ(room.frame->recipientBox()->currentText(), "阿七");
  EXPECT_EQ(room.controller->recipients().recipientId(), 7);
  // The page stays where it was.
  EXPECT_EQ(screen->url().scheme(), gui::room::kChatScheme);
}

// Every vector of the sanitizer's corpus, its outside addresses turned to a listening port,
// shown as received chat; and the same vectors put on the page without the sanitizer, to
// prove the page's own walls. Nothing reaches the port and no script runs.
TEST(ChatFrame, HostileLinesNeitherRunNorFetch) {
  FrameRoom room;
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&probe, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = probe.nextPendingConnection()) {
      ++connections;
      s->close();
    }
  });
  const std::string address = "127.0.0.1:" + std::to_string(probe.serverPort());
  auto aimed = [&](std::string vector) {
    for (std::size_t at; (at = vector.find("evil.example")) != std::string::npos;) {
      vector.replace(at, 12, address);
    }
    return vector;
  };
  std::vector<std::string> vectors;
  for (const char* v : chat_test::kHostile) vectors.push_back(aimed(v));
  for (const auto& entry : fs::directory_iterator(fs::path(RC_SOURCE_DIR) / "tests/fuzz/corpus/html_sanitizer")) {
    QFile f(QString::fromStdString(entry.path().string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    vectors.push_back(aimed(f.readAll().toStdString()));
  }
  const std::string url = "http://" + address + "/";
  for (const std::string& v : std::vector<std::string>{
           "<img src=x onerror=\"document.title='owned'\">",
           "<svg onload=\"document.title='owned'\"></svg>",
           "<img src=\"" + url + "a.png\">",
           "<span style=\"background:url(" + url + "b.png)\">x</span>",
           "<link rel=stylesheet href=\"" + url + "c.css\">",
           "<iframe src=\"" + url + "d\"></iframe>",
           "<iframe srcdoc=\"<script>parent.document.title='owned'</script>\"></iframe>",
           "<object data=\"" + url + "e\"></object>",
           "<video src=\"" + url + "f.mp4\" autoplay></video>",
           "<meta http-equiv=\"refresh\" content=\"0;url=" + url + "g\">",
           "<form action=\"" + url + "h\"><input type=submit></form>",
           "<details open ontoggle=\"document.title='owned'\">x</details>",
           "<style>@import url(" + url + "i.css);</style>",
           "<img src=\"" + url + "j.png\" onerror=\"document.body.setAttribute('data-owned','1')\">",
       }) {
    vectors.push_back(v);
  }
  gui::room::ChatScreen* pub = room.frame->publicScreen();
  gui::room::ChatScreen* pri = room.frame->privateScreen();
  const QString title = evaluate(pub, "document.title").toString();
  for (const std::string& v : vectors) room.receive(proto::build(chatRecord(7, 0, v)));
  for (const std::string& v : vectors) pri->model().append(chat::Line{chat::LineKind::kRaw, v, {}});
  // One of our own pictures last on each screen: once it has loaded, everything before it
  // has been asked for.
  const std::string sentinel =
      "<img id=\"sentinel\" src=\"" + (room.home + "Picture/Dice/1.gif").toStdString() + "\">";
  pub->model().append(chat::Line{chat::LineKind::kRaw, sentinel, {}});
  pri->model().append(chat::Line{chat::LineKind::kRaw, sentinel, {}});
  for (gui::room::ChatScreen* s : {pub, pri}) {
    ASSERT_TRUE(waitFor([&] { return 
        evaluate(s, "(function(){var i=document.getElementById('sentinel');"
                    "return !!i && i.complete && i.naturalWidth>0;})()").toBool(); }));
    EXPECT_EQ(evaluate(s, "document.title").toString(), title);
    EXPECT_FALSE(evaluate(s, "document.body.hasAttribute('data-owned')").toBool());
    EXPECT_EQ(s->url().scheme(), gui::room::kChatScheme);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(connections, 0);
  EXPECT_FALSE(probe.hasPendingConnections());
  // The sanitized screen holds no element that could run or load anything.
  EXPECT_EQ(evaluate(pub, "Array.from(document.body.querySelectorAll('script,iframe,object,embed,svg,style,"
                          "link,meta,form,video,audio,[onerror],[onload]')).map(e=>e.outerHTML).join('|')")
                .toString()
                .toStdString(),
            "");
}

TEST(ChatFrame, ScreenshotWithLinesOfEveryKind) {
  FrameRoom room;
  chat::ChatRouter& r = room.controller->router();
  room.controller->showHtmlLine("<FONT STYLE=\"color:#c01c28\">☆欢迎词☆:欢迎来到欢乐大厅</FONT><BR>");
  room.controller->showSystemLine({2, session::ChatScreen::Public, "房间已开放公聊"});
  r.roomNotice(chat::Screen::kPublic, "今晚八点有抽奖活动");
  room.receive(proto::build(chatRecord(7, 0, "大家好{not-an-emotion}")));
  room.receive(proto::build(chatRecord(9, kOwnId, "<b>你好</b>，我是阿九")));
  room.receive(proto::build(proto::RoomFunWord{7, kRoomId, 9, 200, 0}));
  room.receive(proto::build(proto::RoomFunWord{9, kRoomId, 7, 100, 45000.5}));
  room.receive(proto::build(proto::RoomDice{7, kRoomId, 3, 5}));
  gifts::GiftItem rose;
  rose.giftId = 1;
  rose.giftName = "玫瑰";
  rose.unitName = "朵";
  chat::GiftEvent gift{9, "阿九", 7, "阿七", 9, &rose, false, {21, 3, 0}};
  r.gift(chat::Screen::kPublic, chat::ChatRouter::GiftLine::kPlain, gift);
  r.micChange(9, "阿九", 0, 1);
  r.micChange(7, "阿七", 0, 2);
  r.sealAdded(9, "阿九", 7, "阿七", "", {21, 3, 30});
  r.castleVacant();
  room.controller->userLeft(U(12).nick("路人").get(), true);
  QTest::mouseClick(room.frame->editor()->viewport(), Qt::LeftButton);
  QTest::keyClicks(room.frame->editor(), "good evening");
  QTest::keyClick(room.frame->editor(), Qt::Key_Return);
  QTest::keyClicks(room.frame->editor(), "typing on");
  // The last line of each screen has arrived on its page.
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->publicScreen()).contains("路人(12)"); }));
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->privateScreen()).contains("good evening"); }));
  // ... and every picture on it is loaded (the dice are pictures of the program folder).
  for (gui::room::ChatScreen* s : {room.frame->publicScreen(), room.frame->privateScreen()}) {
    ASSERT_TRUE(waitFor([&] {
      return evaluate(s, "Array.from(document.images).every(i=>i.complete)").toBool();
    }));
  }
  EXPECT_GE(evaluate(room.frame->publicScreen(),
                     "Array.from(document.images).filter(i=>i.naturalWidth>0).length").toInt(),
            2);
  EXPECT_GE(r.publicScreen().rowCount(), 9u);
  EXPECT_GE(r.privateScreen().rowCount(), 5u);
  QDir().mkpath(RC_GUI_ARTIFACTS);
  const QString path = QString(RC_GUI_ARTIFACTS) + "/chat_frame.png";
  QWidget* w = room.frame.get();
  const QPixmap shot = w->screen()->grabWindow(0, w->x(), w->y(), w->frameGeometry().width(),
                                               w->frameGeometry().height());
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

}  // namespace
