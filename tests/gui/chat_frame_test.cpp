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
#include <QFileInfo>
#include <QHostAddress>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/gbk.h"
#include "base/ini_file.h"
#include "session/room/chat_controller.h"
#include "chat/emotion_table.h"
#include "chat/phrase_list.h"
#include "gifts/gift_item.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_frame.h"
#include "gui/room/chat_role_window.h"
#include "gui/room/chat_screen.h"
#include "gui/room/chat_shortcut_editor.h"
#include "gui/room/picture_button.h"
#include "hostile_html.h"
#include "proto/record.h"
#include "proto/records.h"
#include "room_fixture.h"
#include "user_fixtures.h"
#include "gui_test_support.h"

namespace {

namespace fs = std::filesystem;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::U;

using gui_test::application;
using gui_test::waitFor;

// Runs our own script on a screen and waits for its answer.
QVariant evaluate(gui::room::ChatScreen* screen, const QString& script) {
  // An answer that comes after the wait gave up lands here, not in a finished call's locals.
  struct Answer {
    bool done = false;
    QVariant value;
  };
  auto answer = std::make_shared<Answer>();
  screen->runOwnScript(script, [answer](const QVariant& v) {
    answer->value = v;
    answer->done = true;
  });
  EXPECT_TRUE(waitFor([&] { return answer->done; }, 10000)) << script.toStdString();
  return answer->value;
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
  // `prepare` may add files to the program folder and change the frame's options first.
  explicit FrameRoom(const std::function<void(const QString& home, gui::room::ChatFrame::Options&)>& prepare = {}) {
    application();
    home = makeHome(dir);
    gui::room::ChatFrame::Options options;
    options.programFolder = home;
    if (prepare) prepare(home, options);
    std::string error;
    emotions = chat::EmotionTable::load((home + "Picture/Emotion/").toStdString(), error);
    flowers = chat::CustomWord((home + "Picture/CustomWord/").toStdString());
    flowers.loadWords((home + "Picture/CustomWord/ColorWord.dat").toStdString());
    funWords.loadWords((home + "Picture/CustomWord/FunnyWord.dat").toStdString());
    session::ChatControllerSetup setup;
    setup.programFolder = home.toStdString();
    setup.emotions = &emotions;
    setup.flowerWords = &flowers;
    setup.funWords = &funWords;
    setup.timeOfDay = [] { return chat::TimeOfDay{21, 4, 5}; };
    controller = std::make_unique<session::ChatController>(clock, setup);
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
    frame = std::make_unique<gui::room::ChatFrame>(nullptr, *controller, options);
    frame->move(40, 40);
    frame->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // The first page of a process starts the web engine's helper process, which takes tens
    // of seconds under the sanitizers on a busy machine. Scripts run on a page still loading
    // may never answer, so everything after this needs the loaded page.
    EXPECT_TRUE(waitFor(
        [&] { return frame->publicScreen()->pageLoaded() && frame->privateScreen()->pageLoaded(); }, 120000));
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
  std::unique_ptr<session::ChatController> controller;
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

// A GBK text file of the program's own kind.
void writeGbk(const QString& path, const std::string& utf8) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  const std::string gbk = base::utf8ToGbk(utf8);
  f.write(gbk.data(), static_cast<qint64>(gbk.size()));
}

// The modal dialog of this type once it is up, or nullptr.
template <class Dialog>
Dialog* waitForModal() {
  Dialog* found = nullptr;
  waitFor([&] { return (found = qobject_cast<Dialog*>(QApplication::activeModalWidget())) != nullptr; });
  return found;
}

// Saves what a top-level window shows, as the screen has it, into the artifacts.
void saveShot(QWidget* w, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  const QPixmap shot = w->screen()->grabWindow(0, w->x(), w->y(), w->frameGeometry().width(),
                                               w->frameGeometry().height());
  EXPECT_TRUE(shot.save(QString(RC_GUI_ARTIFACTS) + "/" + name)) << name.toStdString();
}

// The frame's open menu of that name once it shows; a closed one may still wait for its
// deletion, so only a visible one counts.
QMenu* shownMenu(QWidget* frame, const QString& name) {
  QPointer<QMenu> found;
  waitFor([&] {
    for (QMenu* m : frame->findChildren<QMenu*>(name)) {
      if (m->isVisible()) found = m;
    }
    return !found.isNull();
  });
  return found.data();
}

// Clicks a menu item as a user would: on its place in the open menu.
void clickMenuItem(QMenu* menu, const QString& caption) {
  ASSERT_NE(menu, nullptr);
  for (QAction* a : menu->actions()) {
    if (a->text() == caption) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return;
    }
  }
  FAIL() << "no item " << caption.toStdString();
}

TEST(ChatFrame, TheUsersFontIsLoadedAndTheFontButtonKeepsIt) {
  QString config;
  FrameRoom room([&](const QString& home, gui::room::ChatFrame::Options& options) {
    config = home + "10001/Config.ini";
    writeGbk(config, "[FONTCONFIG]\r\nFontName=DejaVu Sans\r\nFontSize=16\r\nFontColor=255\r\n"
                     "FontStyles=fsBold,fsUnderline,\r\n");
    options.userConfigPath = config;
  });
  const chat::FontDesc loaded = room.frame->editor()->fontDesc();
  EXPECT_EQ(loaded, (chat::FontDesc{"DejaVu Sans", 16, 255, chat::kFontBold | chat::kFontUnderline}));
  // A line sent now travels in that font.
  QTest::mouseClick(room.frame->editor()->viewport(), Qt::LeftButton);
  QTest::keyClicks(room.frame->editor(), "styled");
  QTest::keyClick(room.frame->editor(), Qt::Key_Return);
  auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fontSize, 16);
  EXPECT_EQ(sent[0].fontColor, 255u);

  // The font button: the dialog starts with the editor's font; "Strikeout" is ticked and
  // the dialog confirmed.
  QFontDialog* shown = nullptr;
  QTimer::singleShot(0, [&] {
    shown = waitForModal<QFontDialog>();
    if (!shown) return;
    const QFont start = shown->currentFont();
    EXPECT_EQ(start.family(), "DejaVu Sans");
    EXPECT_EQ(start.pointSize(), 16);
    EXPECT_TRUE(start.underline());
    QCheckBox* strikeOut = nullptr;
    for (QCheckBox* box : shown->findChildren<QCheckBox*>()) {
      if (box->text().remove('&') == "Strikeout") strikeOut = box;
    }
    if (!strikeOut) return ADD_FAILURE() << "no Strikeout box";
    QTest::mouseClick(strikeOut, Qt::LeftButton, {}, QPoint(5, strikeOut->height() / 2));
    QTest::keyClick(shown, Qt::Key_Return);
  });
  QTest::mouseClick(room.frame->toolButton("设置字体"), Qt::LeftButton);
  ASSERT_NE(shown, nullptr);
  const std::uint8_t chosen = chat::kFontBold | chat::kFontUnderline | chat::kFontStrikeOut;
  EXPECT_EQ(room.frame->editor()->fontDesc().styles, chosen);
  const base::IniFile stored(config.toStdString());
  EXPECT_EQ(stored.readString("FONTCONFIG", "FontName", ""), "DejaVu Sans");
  EXPECT_EQ(stored.readInteger("FONTCONFIG", "FontSize", 0), 16);
  EXPECT_EQ(stored.readInteger("FONTCONFIG", "FontColor", -1), 255);
  EXPECT_EQ(stored.readString("FONTCONFIG", "FontStyles", ""), "fsBold,fsUnderline,fsStrikeOut");

  // Cancelling the dialog still writes the font the editor has.
  writeGbk(config, "[FONTCONFIG]\r\nFontSize=9\r\n");
  QTimer::singleShot(0, [&] {
    if (QFontDialog* d = waitForModal<QFontDialog>()) QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::mouseClick(room.frame->toolButton("设置字体"), Qt::LeftButton);
  EXPECT_EQ(base::IniFile(config.toStdString()).readInteger("FONTCONFIG", "FontSize", 0), 16);
}

TEST(ChatFrame, FloatingButtonsFollowTheMouseAndActOnTheirScreen) {
  FrameRoom room;
  room.receive(proto::build(chatRecord(7, 0, "first")));
  room.controller->showSystemLine({0, session::ChatScreen::Private, "private line"});
  gui::room::ChatScreen* pub = room.frame->publicScreen();
  gui::room::ChatScreen* pri = room.frame->privateScreen();
  ASSERT_TRUE(waitFor([&] { return lineCount(pub) == 1 && lineCount(pri) == 1; }));
  QToolButton* scroll = room.frame->scrollButton();
  QToolButton* clear = room.frame->clearButton();
  // The pointer starts outside the frame: no buttons.
  QCursor::setPos(room.frame->mapToGlobal(QPoint(-20, -20)));
  ASSERT_TRUE(waitFor([&] { return !scroll->isVisible(); }));

  // The pointer goes over the public screen: both buttons at its top right.
  QCursor::setPos(pub->mapToGlobal(QPoint(pub->width() / 2, pub->height() / 2)));
  ASSERT_TRUE(waitFor([&] { return room.frame->floatingTarget() == pub && scroll->isVisible(); }));
  const QPoint pubTopRight = pub->mapTo(room.frame.get(), QPoint(pub->width(), 0));
  EXPECT_EQ(scroll->geometry(), QRect(pubTopRight.x() - 50 - 20, pubTopRight.y() + 3, 50, 22));
  EXPECT_EQ(clear->geometry(), QRect(pubTopRight.x() - 50 - 20, pubTopRight.y() + 3 + 22 + 2, 50, 22));
  EXPECT_EQ(scroll->toolTip(), "停止自动滚屏");
  const QImage scrolling = scroll->icon().pixmap(50, 22).toImage();
  EXPECT_FALSE(scrolling.isNull());

  // Over the button itself the pointer is still over the screen: the buttons stay.
  QCursor::setPos(scroll->mapToGlobal(scroll->rect().center()));
  QTest::mouseClick(scroll, Qt::LeftButton);
  EXPECT_FALSE(pub->model().autoScroll);
  EXPECT_TRUE(pri->model().autoScroll);
  EXPECT_EQ(scroll->toolTip(), "启用自动滚屏");
  const QImage stopped = scroll->icon().pixmap(50, 22).toImage();
  EXPECT_FALSE(stopped.isNull());
  EXPECT_NE(stopped, scrolling);
  EXPECT_TRUE(scroll->isVisible());
  saveShot(room.frame.get(), "chat_floating_buttons.png");
  QTest::mouseClick(clear, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return lineCount(pub) == 0; }));
  EXPECT_EQ(lineCount(pri), 1);

  // Over the private screen they act on it.
  QCursor::setPos(pri->mapToGlobal(QPoint(pri->width() / 2, pri->height() / 2)));
  ASSERT_TRUE(waitFor([&] { return room.frame->floatingTarget() == pri; }));
  const QPoint priTopRight = pri->mapTo(room.frame.get(), QPoint(pri->width(), 0));
  EXPECT_EQ(scroll->pos(), QPoint(priTopRight.x() - 50 - 20, priTopRight.y() + 3));
  EXPECT_EQ(scroll->toolTip(), "停止自动滚屏");
  QTest::mouseClick(clear, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return lineCount(pri) == 0; }));

  // Over the editor, over neither screen: they hide.
  QCursor::setPos(room.frame->editor()->mapToGlobal(QPoint(5, 5)));
  ASSERT_TRUE(waitFor([&] { return !scroll->isVisible() && !clear->isVisible(); }));
  EXPECT_EQ(room.frame->floatingTarget(), nullptr);
}

// The shipped program folder has a picture for every toolbar button, so none shows a word,
// and the game's picture button sits at the toolbar's right end.
TEST(ChatFrame, TheToolbarShowsPictures) {
  FrameRoom room;
  for (const char* caption : {"设置字体", "设置颜色", "选择表情", "趣语", "献花", "房间广播", "设置", "等级说明",
                              "色子", "清屏", "强制清屏", "积分兑换", "充值", "礼品详情"}) {
    QToolButton* b = room.frame->toolButton(caption);
    ASSERT_NE(b, nullptr) << caption;
    EXPECT_FALSE(b->icon().isNull()) << caption;
    EXPECT_TRUE(b->text().isEmpty()) << caption;
    EXPECT_EQ(b->toolTip(), caption);
  }
  gui::room::PictureButton* game = room.frame->gameButton();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->size(), QSize(70, 20));
  EXPECT_FALSE(game->currentImage().isNull());
  EXPECT_EQ(game->geometry().right() + 1 + 3, game->parentWidget()->width());
  EXPECT_FALSE(room.frame->clearButton()->icon().isNull());
  saveShot(room.frame.get(), "chat_toolbar.png");
}

// A guest's hammer opens no game panel: the private screen says why.
TEST(ChatFrame, AGuestIsToldGamesAreNotForGuests) {
  FrameRoom room([](const QString&, gui::room::ChatFrame::Options& options) {
    options.guest = true;
    options.gamePanelAddress = "http://127.0.0.1:1/hall/egg/smashEgg_do.html?userName=0&userPwd=";
  });
  QTest::mouseClick(room.frame->gameButton(), Qt::LeftButton);
  ASSERT_TRUE(
      waitFor([&] { return bodyText(room.frame->privateScreen()).contains("游客不能进行游戏!"); }));
  EXPECT_EQ(room.frame->gamePanel(), nullptr);
}

TEST(ChatFrame, ThePhraseEditorAddsDeletesAndSavesAndTheMenuFollows) {
  FrameRoom room([](const QString& home, gui::room::ChatFrame::Options&) {
    writeGbk(home + "Shortcut.dat", "你好\r\n欢迎光临\r\n");
  });
  ASSERT_EQ(room.frame->phrases().phraseCount(), 2u);
  auto openEditor = [&] {
    QTest::mouseClick(room.frame->sendButton(), Qt::LeftButton);  // empty editor: the phrases
    clickMenuItem(shownMenu(room.frame.get(), "phraseMenu"), "快捷回复菜单设置");
    return waitForModal<gui::room::ChatShortcutEditor>();
  };
  auto* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), "编辑快捷回复内容");
  QTreeWidget* list = editor->list();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(0), "2");
  EXPECT_EQ(list->topLevelItem(1)->text(1), "欢迎光临");

  // "添加": the answer is trimmed and numbered with the new count.
  QTest::mouseClick(editor->findChild<QPushButton*>("添加"), Qt::LeftButton);
  auto* input = waitForModal<QInputDialog>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->windowTitle(), "添加自定义语句");
  EXPECT_EQ(input->labelText(), "请输入自定义语句:");
  QLineEdit* line = input->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  QTest::keyClicks(line, "  see you  ");
  QTest::keyClick(line, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return list->topLevelItemCount() == 3; }));
  EXPECT_EQ(list->topLevelItem(2)->text(0), "3");
  EXPECT_EQ(list->topLevelItem(2)->text(1), "see you");
  EXPECT_TRUE(editor->grab().save(QString(RC_GUI_ARTIFACTS) + "/chat_phrase_editor.png"));

  // "删除" of the first: the rest are numbered from 1 again.
  const QRect first = list->visualItemRect(list->topLevelItem(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseClick(editor->findChild<QPushButton*>("删除"), Qt::LeftButton);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "1");
  EXPECT_EQ(list->topLevelItem(0)->text(1), "欢迎光临");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "2");

  // Nothing is written before "保存".
  EXPECT_EQ(chat::readGbkLines((room.home + "Shortcut.dat").toStdString()),
            (std::vector<std::string>{"你好", "欢迎光临"}));
  QTest::mouseClick(editor->findChild<QPushButton*>("保存"), Qt::LeftButton);
  EXPECT_EQ(chat::readGbkLines((room.home + "Shortcut.dat").toStdString()),
            (std::vector<std::string>{"欢迎光临", "see you"}));
  ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  ASSERT_EQ(room.frame->phrases().phraseCount(), 2u);

  // The menu now offers the saved phrases; choosing one sends it.
  QTest::mouseClick(room.frame->sendButton(), Qt::LeftButton);
  clickMenuItem(shownMenu(room.frame.get(), "phraseMenu"), "see you");
  auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "see you");

  // Closed without "保存", the file stays as it is.
  editor = openEditor();
  ASSERT_NE(editor, nullptr);
  QTest::mouseClick(editor->findChild<QPushButton*>("删除"), Qt::LeftButton);
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(chat::readGbkLines((room.home + "Shortcut.dat").toStdString()),
            (std::vector<std::string>{"欢迎光临", "see you"}));
  EXPECT_EQ(room.frame->phrases().phraseCount(), 2u);
}

TEST(ChatFrame, TheRoleWindowShowsThePictureOnceAndAClickClosesIt) {
  FrameRoom room([](const QString& home, gui::room::ChatFrame::Options&) {
    QImage role(180, 120, QImage::Format_RGB32);
    role.fill(QColor("#2a7ab0"));
    ASSERT_TRUE(role.save(home + "Picture/Room/Role.png"));
  });
  QToolButton* button = room.frame->toolButton("等级说明");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return room.frame->roleWindow() && room.frame->roleWindow()->isVisible(); }));
  QPointer<gui::room::ChatRoleWindow> role = room.frame->roleWindow();
  EXPECT_EQ(role->windowTitle(), "等级说明");
  EXPECT_TRUE(role->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(role->size(), QSize(180, 120));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(role.data()));
  EXPECT_EQ(role->grab().toImage().pixelColor(90, 60), QColor("#2a7ab0"));
  EXPECT_TRUE(role->grab().save(QString(RC_GUI_ARTIFACTS) + "/chat_role_window.png"));
  // A second press shows the same window, not another.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(room.frame->roleWindow(), role.data());
  EXPECT_EQ(QApplication::topLevelWidgets().count(role.data()), 1);
  QTest::mouseClick(role.data(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(waitFor([&] { return role.isNull(); }));
  EXPECT_EQ(room.frame->roleWindow(), nullptr);
}

TEST(ChatFrame, WithoutTheRolePictureTheWindowSaysWhatIsMissing) {
  FrameRoom room;
  QFile::remove(room.home + "Picture/Room/Role.png");
  QTest::mouseClick(room.frame->toolButton("等级说明"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return room.frame->roleWindow() != nullptr; }));
  EXPECT_TRUE(room.frame->roleWindow()->text().contains("Picture/Room/Role.png"));
  room.frame->roleWindow()->close();
}

TEST(ChatFrame, ThePublicScreenShowsTheRoomsBackground) {
  FrameRoom room([](const QString& home, gui::room::ChatFrame::Options& options) {
    QDir().mkpath(home + "Picture/Room/Back");
    QImage back(64, 64, QImage::Format_RGB32);
    back.fill(QColor("#ffe0e0"));
    ASSERT_TRUE(back.save(home + "Picture/Room/Back/1003.jpg"));
    options.roomPictureBase = "Picture/Room/Back/";
  });
  gui::room::ChatScreen* pub = room.frame->publicScreen();
  room.frame->setRoomNumber(1003);
  const QString loaded =
      "(function(){var u=getComputedStyle(document.body).backgroundImage;"
      "var m=/url\\(\"?([^\")]*)\"?\\)/.exec(u);if(!m)return '';"
      "var i=new Image();i.src=m[1];return i.complete&&i.naturalWidth==64?m[1]:'loading';})()";
  ASSERT_TRUE(waitFor([&] { return evaluate(pub, loaded).toString().endsWith("/Picture/Room/Back/1003.jpg"); }))
      << evaluate(pub, loaded).toString().toStdString();
  EXPECT_EQ(evaluate(room.frame->privateScreen(), "getComputedStyle(document.body).backgroundImage").toString(),
            "none");
  // A room without a picture keeps the one it has rather than showing a broken one.
  room.frame->setRoomNumber(1004);
  room.frame->resize(room.frame->width() + 10, room.frame->height());
  EXPECT_EQ(pub->model().background(), (room.home + "Picture/Room/Back/1003.jpg").toStdString());
}

TEST(ChatFrame, ABackgroundOnAnotherMachineIsNotFetched) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  FrameRoom room([&](const QString&, gui::room::ChatFrame::Options& options) {
    options.roomPictureBase = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/room/";
  });
  room.frame->setRoomNumber(1003);
  room.frame->resize(room.frame->width() + 10, room.frame->height());
  // A line after the change has been drawn: the page has had every chance to ask.
  room.receive(proto::build(chatRecord(7, 0, "after")));
  ASSERT_TRUE(waitFor([&] { return bodyText(room.frame->publicScreen()).contains("after"); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(probe.hasPendingConnections());
  EXPECT_EQ(room.frame->publicScreen()->model().background(), "");
}

}  // namespace
