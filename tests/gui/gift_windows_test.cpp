// The gift windows on a real display (Xvfb from the CTest fixture), over the shipped program
// folder: the gift panel's clicks and count box, the batch dialog's groups and total, the
// horn composer's live preview, and a luxury strip whose lines carry every vector of the
// hostile-chat corpus without running or fetching anything.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QInputMethodEvent>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QPointer>

#include "chat/chat_lines.h"
#include "chat/emotion_table.h"
#include "chat/html_sanitizer.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_detail.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_screen.h"
#include "gui/room/gifts/batch_gift_dialog.h"
#include "gui/room/gifts/exchange_dialog.h"
#include "gui/room/gifts/gift_history_window.h"
#include "gui/room/gifts/gift_words_dialog.h"
#include "gui/room/gifts/quick_gift_window.h"
#include "gui/timed_message.h"
#include "gui/room/gifts/gift_panel.h"
#include "gui/room/gifts/gift_tip_window.h"
#include "gui/room/gifts/horn_composer.h"
#include "gui/room/gifts/horn_frame.h"
#include "gui/room/gifts/luxury_strip_frame.h"
#include "session/gifts/gift_show.h"
#include "gui_test_support.h"
#include "hostile_html.h"

namespace {

using gui_test::application;
using gui_test::waitFor;

// The shipped program folder under the source tree, ending in a slash so that relative paths such
// as "Picture/Gift/Gift.dat" can be appended directly; every window under test gets it as its
// home.
const QString kHome = QString(RC_SOURCE_DIR) + "/data/";

// The catalogue is loaded from the shipped Gift.dat once per test program, in a function-local
// static, and every test shares that one instance. A load error fails only the test that calls
// this first, as a non-fatal expectation, and whatever was loaded is still returned.
const gifts::GiftCatalogue& catalogue() {
  static const gifts::GiftCatalogue c = [] {
    std::string error;
    auto loaded = gifts::GiftCatalogue::fromFile((kHome + "Picture/Gift/Gift.dat").toStdString(), error);
    EXPECT_EQ(error, "");
    return loaded;
  }();
  return c;
}

// Runs `script` in the screen's own world and waits for its answer.
QVariant evaluate(gui::room::ChatScreen* screen, const QString& script) {
  // The callback writes into these locals by reference, and waitFor keeps the event loop turning
  // until it fires, up to its 30 s default. If no answer comes in time, the expectation fails and
  // an invalid QVariant is returned, so the caller's own comparison fails as well.
  QVariant answer;
  bool done = false;
  screen->runOwnScript(script, [&](const QVariant& v) {
    answer = v;
    done = true;
  });
  EXPECT_TRUE(waitFor([&] { return done; }));
  return answer;
}

// The list shows only the current tab's gifts, so the tabs are switched one by one and searched by
// exact name. The panel is left on the tab where the gift was found, and the click that follows
// depends on that. Returns nullptr if no tab has the name.
QListWidgetItem* giftItem(gui::room::GiftPanel& panel, const QString& name) {
  for (int tab = 0; tab < panel.tabs()->count(); ++tab) {
    panel.tabs()->setCurrentIndex(tab);
    const auto found = panel.giftList()->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) return found.front();
  }
  return nullptr;
}

// visualItemRect only places an item that is in view, so the list is scrolled to it first; the
// click lands on the rectangle's centre in viewport coordinates.
void clickItem(QListWidget* list, QListWidgetItem* item) {
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

TEST(GiftPanel, AClickSendsTheGiftToTheReceiverWithTheCountAndTheBoxReturnsToOne) {
  application();
  gui::room::GiftPanel panel(nullptr, catalogue(), kHome);
  panel.resize(520, gui::room::GiftPanel::kUnfoldedHeight);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // One tab per category in catalogue order.
  ASSERT_EQ(panel.tabs()->count(), 5);
  EXPECT_EQ(panel.tabs()->tabText(0), "普通");
  EXPECT_EQ(panel.tabs()->tabText(4), "攻城");
  // Each emission is recorded with its arguments. Below, index 0 is compared as the receiver id,
  // index 1 as the count, and index 2 as a per-gift number (1 for the rose, 12 for the castle).
  QSignalSpy sent(&panel, &gui::room::GiftPanel::sendGiftRequested);

  // No receiver: an ordinary gift goes nowhere.
  QListWidgetItem* rose = giftItem(panel, "玫瑰");
  ASSERT_NE(rose, nullptr);
  clickItem(panel.giftList(), rose);
  EXPECT_EQ(sent.count(), 0);

  // Choosing a receiver who is already in the box does not add a second entry: three calls leave
  // two entries, and 20002 is the receiver in effect after the third.
  panel.selectGiftTarget(20002, "Bob");
  panel.selectGiftTarget(20003, "Carol");
  panel.selectGiftTarget(20002, "Bob again");  // chosen again, not added twice
  EXPECT_EQ(panel.recipientBox()->count(), 2);
  EXPECT_EQ(panel.recipient(), 20002u);
  // The typed count travels with the click (38), after which the box is reset to "1" and the
  // list's selection is cleared, so the next click starts fresh.
  panel.countBox()->setEditText("38");
  clickItem(panel.giftList(), giftItem(panel, "玫瑰"));
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent[0][0].toUInt(), 20002u);
  EXPECT_EQ(sent[0][1].toInt(), 38);
  EXPECT_EQ(sent[0][2].toInt(), 1);
  EXPECT_EQ(panel.countBox()->currentText(), "1");
  EXPECT_TRUE(panel.giftList()->selectedItems().isEmpty());

  // Locked, the count stays and cannot be edited.
  panel.countBox()->setEditText("520");
  // With the lock checked, the count box is disabled and keeps its value after a send instead of
  // returning to 1.
  panel.lockBox()->setChecked(true);
  EXPECT_FALSE(panel.countBox()->isEnabled());
  clickItem(panel.giftList(), giftItem(panel, "钻戒"));
  ASSERT_EQ(sent.count(), 2);
  EXPECT_EQ(sent[1][1].toInt(), 520);
  EXPECT_EQ(panel.countBox()->currentText(), "520");

  // A site-wide gift and a fireworks gift go to nobody in particular.
  clickItem(panel.giftList(), giftItem(panel, "城堡"));
  clickItem(panel.giftList(), giftItem(panel, "礼花"));
  ASSERT_EQ(sent.count(), 4);
  EXPECT_EQ(sent[2][0].toUInt(), 0u);
  // The castle's third argument is 12, where the rose's was 1.
  EXPECT_EQ(sent[2][2].toInt(), 12);
  EXPECT_EQ(sent[3][0].toUInt(), 0u);

  // The labels show the numbers as plain text, so a value can never be read as markup.
  panel.setCoins(4321);
  panel.setPoints(17);
  EXPECT_EQ(panel.coinsLabel()->text(), "4321");
  EXPECT_EQ(panel.pointsLabel()->text(), "17");
  EXPECT_EQ(panel.coinsLabel()->textFormat(), Qt::PlainText);
}

TEST(GiftPanel, CountBoxTakesDigitsOnlyAndNeverMoreThanTheHighestCount) {
  application();
  gui::room::GiftPanel panel(nullptr, catalogue(), kHome);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QLineEdit* edit = panel.countBox()->lineEdit();
  edit->setFocus();
  edit->selectAll();
  // Non-digit keys are dropped as they are typed, so "1a2-3" leaves "123".
  QTest::keyClicks(edit, "1a2-3");
  EXPECT_EQ(panel.countBox()->currentText(), "123");
  edit->selectAll();
  QTest::keyClicks(edit, "12345678");
  // Eight digits can be typed; the next key first sets the highest count.
  EXPECT_EQ(panel.countBox()->currentText(), "12345678");
  // end(false) moves the cursor to the end without selecting anything, so the next key would
  // become a ninth digit; the box answers by filling itself with the highest count, eight nines.
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_9);
  EXPECT_EQ(panel.countBox()->currentText(), "99999999");
  // The box was put back to the highest count before the backspace took its last digit.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(panel.countBox()->currentText(), "999999");
  // Clearing the box and then pressing Backspace on the empty text leaves it empty only until the
  // key is released, when it becomes "1".
  edit->clear();
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(panel.countBox()->currentText(), "1") << "an empty box becomes 1 when the key is let go";
}

TEST(GiftPanel, TheTipShowsTheGiftUnderTheMouseAndFoldingShrinksThePanel) {
  application();
  gui::room::GiftPanel panel(nullptr, catalogue(), kHome);
  panel.resize(520, gui::room::GiftPanel::kUnfoldedHeight);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QListWidgetItem* star = giftItem(panel, "幸运星");
  ASSERT_NE(star, nullptr);
  // Hovering over the item's centre is what brings up the tip. It appears asynchronously, hence
  // the wait, and shownGiftId tells which gift it describes.
  QTest::mouseMove(panel.giftList()->viewport(), panel.giftList()->visualItemRect(star).center());
  ASSERT_TRUE(waitFor([&] { return panel.tipWindow()->isVisible(); }));
  EXPECT_EQ(panel.tipWindow()->shownGiftId(), 15);
  EXPECT_EQ(panel.tipWindow()->messageLabel()->text(), "送出后有机会获赠最高500倍奖金");
  // geometry().right() is inclusive, so right()+1 is the first pixel past the tip. Equality with
  // the panel's global x means the tip sits flush against the panel's left edge.
  EXPECT_EQ(panel.tipWindow()->geometry().right() + 1, panel.mapToGlobal(QPoint(0, 0)).x());

  // Each setFolded call emits foldChanging before the change and foldChanged after it, one of
  // each, so folding and then unfolding gives two of each.
  QSignalSpy before(&panel, &gui::room::GiftPanel::foldChanging);
  QSignalSpy after(&panel, &gui::room::GiftPanel::foldChanged);
  panel.setFolded(true);
  EXPECT_EQ(panel.height(), gui::room::GiftPanel::kFoldedHeight);
  EXPECT_FALSE(panel.giftList()->isVisible());
  panel.setFolded(false);
  EXPECT_EQ(panel.height(), gui::room::GiftPanel::kUnfoldedHeight);
  EXPECT_EQ(before.count(), 2);
  EXPECT_EQ(after.count(), 2);
}

TEST(BatchGiftDialog, GroupsMarkUsersAndTheTotalIsCountTimesUsersTimesPrice) {
  application();
  // Besides the id and nick, the last field marks a hidden user (20004 here). The own user, 10001,
  // is passed to BatchGiftList as well, so that both are left out of the list.
  std::vector<gifts::BatchUser> users{{10001, "me", 0, 0, 15, false},  {20001, "guest", 2, 0, 10, false},
                                      {20002, "member", 1, 0, 10, false}, {20003, "manager", 0, 3, 15, false},
                                      {20004, "hidden", 0, 0, 15, true}};
  gui::room::BatchGiftDialog dialog(nullptr, catalogue(), gifts::BatchGiftList(users, 10001, false), kHome);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Five users minus the own one and the hidden one leaves three rows, in the order given: 20001,
  // 20002, 20003.
  ASSERT_EQ(dialog.userList()->count(), 3) << "neither the own user nor a hidden one";
  EXPECT_EQ(dialog.windowTitle(), "批量送礼");

  // The "all" group marks every listed user, and the label counts the marked users with the suffix
  // 人.
  dialog.groupBox(gifts::BatchGroup::kAll)->setChecked(true);
  EXPECT_EQ(dialog.checkedLabel()->text(), "3人");
  // Gift 4 (蛋糕) costs 10: five each for three users is 150.
  dialog.typeBox()->setCurrentText("普通");
  // The gift is chosen by its item data (gift id 4), not by its position in the box.
  dialog.giftBox()->setCurrentIndex(dialog.giftBox()->findData(4));
  dialog.countBox()->setValue(5);
  // The total is count × marked users × price: 5 × 3 × 10 = 150.
  EXPECT_EQ(dialog.totalLabel()->text(), "150");
  // Checking and then unchecking the managers group unmarks the manager (20003, row 2), even
  // though the "all" group had marked that user, so two remain and the total falls with them.
  dialog.groupBox(gifts::BatchGroup::kManagers)->setChecked(true);
  dialog.groupBox(gifts::BatchGroup::kManagers)->setChecked(false);
  EXPECT_EQ(dialog.checkedLabel()->text(), "2人");
  EXPECT_EQ(dialog.userList()->item(2)->checkState(), Qt::Unchecked);
  // A mark by hand counts too.
  dialog.userList()->item(2)->setCheckState(Qt::Checked);
  EXPECT_EQ(dialog.totalLabel()->text(), "150");

  std::vector<gui::room::BatchGiftDialog::Choice> sent;
  // Choice carries the marked receivers in list order, the gift id and the count. A single click
  // on send must emit it exactly once and then hide the dialog.
  QObject::connect(&dialog, &gui::room::BatchGiftDialog::sendRequested,
                   [&](const gui::room::BatchGiftDialog::Choice& c) { sent.push_back(c); });
  QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1u);
  const auto& choice = sent[0];
  EXPECT_EQ(choice.receivers, (std::vector<std::uint32_t>{20001, 20002, 20003}));
  EXPECT_EQ(choice.giftId, 4);
  EXPECT_EQ(choice.count, 5);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(HornComposer, ThePreviewFollowsTheTextTheTypeAndTheBackground) {
  application();
  chat::EmotionTable emotions;
  chat::ChatLines lines(kHome.toStdString(), emotions);
  std::vector<std::pair<proto::HornParams, std::string>> sent;
  // The struct gives the sender's id, nick and room number, as the checks on senderId and
  // roomNumber show. The callback stands in for the sender and records each horn's parameters and
  // message.
  gui::room::HornComposer composer(nullptr, lines, emotions, kHome, {10001, "Ann", 1001},
                                   [&](const proto::HornParams& p, const std::string& m) { sent.emplace_back(p, m); });
  composer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer));
  EXPECT_EQ(composer.windowTitle(), "小喇叭");
  ASSERT_EQ(composer.backgroundList()->count(), 4);
  EXPECT_EQ(composer.backgroundList()->itemText(3), "背景动画3");
  gui::room::ChatScreen* preview = composer.preview()->screen();
  // The preview is a web page, so scripts can only be evaluated against it once it has loaded.
  ASSERT_TRUE(waitFor([&] { return preview->pageLoaded(); }));

  composer.editor()->setFocus();
  // The text includes tag-like markup, to show that the preview and the sent message treat it as
  // plain text.
  QTest::keyClicks(composer.editor(), "hello <b>all</b>");
  const QString body = "document.body.innerText";
  // The preview updates asynchronously after typing, so innerText is polled until the typed text
  // appears with its angle brackets shown literally.
  ASSERT_TRUE(waitFor([&] { return evaluate(preview, body).toString().contains("hello <b>all</b>"); }));
  const QString text = evaluate(preview, body).toString();
  EXPECT_TRUE(text.startsWith("Ann(10001):")) << text.toStdString();
  EXPECT_TRUE(text.contains("【1001房间】")) << text.toStdString();
  // One line at a time.
  EXPECT_EQ(evaluate(preview, "document.querySelectorAll('.LabaMsg').length").toInt(), 1);
  // No <b> element exists, so the typed tag was escaped rather than parsed.
  EXPECT_EQ(evaluate(preview, "document.querySelectorAll('b').length").toInt(), 0) << "typed markup is text";

  const QString background = "document.body.style.backgroundImage";
  // A background chosen for the small horn changes nothing.
  composer.backgroundList()->setCurrentIndex(2);
  // Without this pause the negative check below could pass just because the preview had not
  // updated yet.
  QTest::qWait(200);
  EXPECT_FALSE(evaluate(preview, background).toString().contains("LabaBk_"));
  // Switching to the big horn makes the already chosen background 2 appear as LabaBk_2.gif, and
  // the preview still holds a single line.
  composer.bigHornButton()->setChecked(true);
  ASSERT_TRUE(waitFor([&] { return evaluate(preview, background).toString().contains("LabaBk_2.gif"); }));
  EXPECT_EQ(evaluate(preview, "document.querySelectorAll('.LabaMsg').length").toInt(), 1);

  // OK sends through the callback with hornType 1 for the big horn, the chosen background 2 and a
  // repeat of 1, then closes the composer.
  QTest::mouseClick(composer.okButton(), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first.senderId, 10001u);
  EXPECT_EQ(sent[0].first.roomNumber, 1001u);
  EXPECT_EQ(sent[0].first.hornType, 1);
  EXPECT_EQ(sent[0].first.background, 2);
  EXPECT_EQ(sent[0].first.repeat, 1);
  // The message that is sent carries the typed markup as HTML entities, matching what the preview
  // showed.
  EXPECT_NE(sent[0].second.find("hello &lt;b&gt;all&lt;/b&gt;"), std::string::npos) << sent[0].second;
  EXPECT_FALSE(composer.isVisible());
}

TEST(HornComposer, AnEmptyHornIsNotSentButTheComposerCloses) {
  application();
  chat::EmotionTable emotions;
  chat::ChatLines lines(kHome.toStdString(), emotions);
  int sent = 0;
  gui::room::HornComposer composer(nullptr, lines, emotions, kHome, {10001, "Ann", 1001},
                                   [&](const proto::HornParams&, const std::string&) { ++sent; });
  composer.show();
  // Pressing OK with nothing typed closes the composer without calling the send callback.
  QTest::mouseClick(composer.okButton(), Qt::LeftButton);
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(composer.isVisible());
}

TEST(LuxuryStrip, HostileNamesAndWordsRunNothingAndFetchNothing) {
  application();
  // The sanitizer is rooted at the program folder and lent to the frame, which uses it on the HTML
  // it is given.
  chat::HtmlSanitizer sanitizer(kHome.toStdString());
  gui::room::LuxuryStripFrame strip(nullptr, catalogue(), sanitizer, kHome);
  strip.resize(700, gui::room::LuxuryStripFrame::kHeight);
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  gui::room::ChatScreen* screen = strip.screen();
  ASSERT_TRUE(waitFor([&] { return screen->pageLoaded(); }));

  // The room's gift desk makes the strip's table from the luxury list; the frame shows it.
  std::vector<proto::GiftShow> shows;
  // Every hostile vector is placed in the giver's nick, the receiver's nick and the words at once,
  // giving one show per vector. The known gift 10 and room 1002 keep each entry valid, so that the
  // strip actually renders it.
  for (const char* vector : chat_test::kHostile) {
    proto::GiftShow s;
    s.giverId = 20001;
    s.giverNick = vector;
    s.receiverId = 20002;
    s.receiverNick = vector;
    s.giftId = 10;
    s.count = 1;
    s.words = vector;
    s.roomNumber = 1002;
    shows.push_back(s);
  }
  // luxuryStrip returns an empty result when there is nothing to show; otherwise its html is the
  // table the frame displays.
  const auto table = session::luxuryStrip(shows, catalogue(), kHome.toStdString());
  ASSERT_TRUE(table);
  // showStripTable reports whether it took the table; here a non-empty one must be accepted.
  ASSERT_TRUE(strip.showStripTable(table->html));
  const int entries = static_cast<int>(std::size(chat_test::kHostile));
  // Rendering is asynchronous, so the test waits until there is exactly one .giftname per vector,
  // which proves no entry was dropped or duplicated.
  ASSERT_TRUE(waitFor([&] {
    return evaluate(screen, "document.querySelectorAll('.giftname').length").toInt() == entries;
  }));
  // Nothing that runs or loads, and no handler on any element.
  EXPECT_EQ(evaluate(screen,
                     "document.body.querySelectorAll('script,iframe,frame,object,embed,svg,math,style,link,meta,base,"
                     "form,input,video,audio,marquee,template,details').length")
                .toInt(),
            0);
  // The script walks every element and counts each attribute whose name starts with "on", in any
  // case, which would be an event handler.
  EXPECT_EQ(evaluate(screen,
                     "(function(){var n=0;document.querySelectorAll('*').forEach(function(e){"
                     "for(var i=0;i<e.attributes.length;i++){if(/^on/i.test(e.attributes[i].name))n++;}});"
                     "return n;})()")
                .toInt(),
            0);
  // Every picture is one of the program folder's, through the page's own scheme.
  EXPECT_EQ(evaluate(screen,
                     "(function(){var bad=0;document.querySelectorAll('img').forEach(function(i){"
                     "if(i.src.indexOf('rcchat://app/')!==0)bad++;});return bad;})()")
                .toInt(),
            0);
  // The only links are the strip's own room links.
  EXPECT_EQ(evaluate(screen, "document.querySelectorAll('a').length").toInt(), entries);
  // Each link's href must be exactly "link[RoomID:1002]", built from the show's room number, so no
  // vector could have redirected a link.
  EXPECT_EQ(evaluate(screen, "document.querySelectorAll('a[href=\"link[RoomID:1002]\"]').length").toInt(), entries);
  // The page asked for nothing outside the program folder.
  QTest::qWait(500);
  EXPECT_EQ(screen->refusedRequests(), 0);

  // It scrolls by the style sheet's animation, 4 pixels every 50 ms of its width.
  EXPECT_EQ(evaluate(screen, "getComputedStyle(document.querySelector('.LuxuryTrack')).animationName").toString(),
            "luxury-scroll");
  // The duration is set on the track's inline style after layout, so the test waits until it is
  // non-empty before reading it.
  ASSERT_TRUE(waitFor([&] {
    return evaluate(screen, "document.querySelector('.LuxuryTrack').style.animationDuration").toString() != "";
  }));
  const double width = evaluate(screen, "document.querySelector('.LuxuryTrack').scrollWidth").toDouble();
  const QString duration = evaluate(screen, "document.querySelector('.LuxuryTrack').style.animationDuration").toString();
  // The duration reads like "12.5s": chopped(1) drops the trailing "s", and the number must match
  // luxuryScrollSeconds for the measured width to within 0.01 s.
  EXPECT_NEAR(duration.chopped(1).toDouble(), chat::luxuryScrollSeconds(static_cast<int>(width)), 0.01);

  // A list whose gifts are all unknown makes no table, and an empty one leaves the strip as it was.
  proto::GiftShow unknown = shows.front();
  // With gift 999, absent from the catalogue, the only entry is unknown, so no table is made.
  unknown.giftId = 999;
  EXPECT_FALSE(session::luxuryStrip({unknown}, catalogue(), kHome.toStdString()));
  // An empty table is refused, and the earlier entries stay on screen.
  EXPECT_FALSE(strip.showStripTable(""));
  EXPECT_EQ(evaluate(screen, "document.querySelectorAll('.giftname').length").toInt(), entries);
}

}  // namespace

namespace {

// The room's gift desk hands over its own table of entries (with a width of 100%): it takes
// the same track and scrolls whole, not squeezed into the strip's width.
TEST(LuxuryStrip, ATableMadeElsewhereScrollsTheSameWay) {
  application();
  chat::HtmlSanitizer sanitizer(kHome.toStdString());
  gui::room::LuxuryStripFrame strip(nullptr, catalogue(), sanitizer, kHome);
  strip.resize(400, gui::room::LuxuryStripFrame::kHeight);
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  gui::room::ChatScreen* screen = strip.screen();
  ASSERT_TRUE(waitFor([&] { return screen->pageLoaded(); }));
  // Before any table has been shown, an empty one is already refused.
  EXPECT_FALSE(strip.showStripTable(""));
  std::string cells;
  // Six entries with a 300 px nowrap gap cell between each pair: every entry after the first first
  // closes the previous cell, inserts the gap and opens its own. That is five gaps, more than 1500
  // px in all, far wider than the 400 px strip, which the width check relies on.
  for (int i = 0; i < 6; ++i) {
    if (i > 0) cells += "</td><td width=\"300px\" nowrap></td><td>";
    cells += "<span class=\"giver\">演示" + std::to_string(i) + "</span>给<span class=\"recipient\">某人</span>送"
             "<span class=\"count\">1</span><span class=\"giftname\">跑车</span>";
  }
  ASSERT_TRUE(strip.showStripTable("<table class=\"Luxury\" width=\"100%\" height=\"100%\" border=\"0\"><tr><td>" +
                                   cells + "</td></tr></table>"));
  ASSERT_TRUE(waitFor([&] { return evaluate(screen, "document.querySelectorAll('.giftname').length").toInt() == 6; }));
  EXPECT_EQ(evaluate(screen, "getComputedStyle(document.querySelector('.LuxuryTrack')).animationName").toString(),
            "luxury-scroll");
  // Six entries and their gaps are far wider than the strip: the table is not squeezed.
  EXPECT_GT(evaluate(screen, "document.querySelector('table.Luxury').offsetWidth").toInt(), 5 * 300);
  // One line: every entry on the same row.
  EXPECT_LT(evaluate(screen, "document.querySelector('table.Luxury').offsetHeight").toInt(),
            gui::room::LuxuryStripFrame::kHeight + 1);

  // Under the mouse the strip stops; away from it, it goes on.
  const QString state = "getComputedStyle(document.querySelector('.LuxuryTrack')).animationPlayState";
  EXPECT_EQ(evaluate(screen, state).toString(), "running");
  // The web view may draw into a focus-proxy child, and mouse events have to go to the widget that
  // actually receives them.
  QWidget* surface = screen->focusProxy() ? screen->focusProxy() : screen;
  // (200, 15) lies inside the 400 px wide strip, so the page should pause the track's animation.
  QTest::mouseMove(surface, QPoint(200, 15));
  EXPECT_TRUE(waitFor([&] { return evaluate(screen, state).toString() == "paused"; }, 5000));
  // The mouse moves 100 px lower, outside the strip's height, and a Leave event is then delivered
  // directly to the surface so that the page sees the mouse go and resumes the animation.
  QTest::mouseMove(surface, QPoint(200, 15) + QPoint(0, 100));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(surface, &leave);
  EXPECT_TRUE(waitFor([&] { return evaluate(screen, state).toString() == "running"; }, 5000));
}

}  // namespace

namespace {

TEST(GiftDialogs, DedicationKeepsFortyBytesAndAsksTheReceiverOnlyForTheSiteWideForm) {
  application();
  // Without the receiver form the dialog is titled 赠言, and its receiver edit stays hidden.
  gui::room::GiftWordsDialog words(nullptr, false);
  EXPECT_EQ(words.windowTitle(), "赠言");
  EXPECT_TRUE(words.receiverEdit()->isHidden());
  words.show();
  words.wordsEdit()->setFocus();
  // Chinese arrives as an input method's commit, as it does from a user.
  QInputMethodEvent typed;
  // Twenty-one characters are committed and only the first twenty are kept, both in the edit and
  // in the words() result; by the test's name, this is the forty-byte limit.
  typed.setCommitString("一二三四五六七八九十一二三四五六七八九十多");
  QApplication::sendEvent(words.wordsEdit(), &typed);
  EXPECT_EQ(words.wordsEdit()->text(), "一二三四五六七八九十一二三四五六七八九十");
  EXPECT_EQ(words.words().words, "一二三四五六七八九十一二三四五六七八九十");
  // With the receiver form, the dialog is titled 送礼 and shows the receiver edit, which starts at
  // "0"; words().receiver is parsed from that edit's text.
  gui::room::GiftWordsDialog both(nullptr, true);
  EXPECT_EQ(both.windowTitle(), "送礼");
  EXPECT_FALSE(both.receiverEdit()->isHidden());
  EXPECT_EQ(both.receiverEdit()->text(), "0");
  both.receiverEdit()->setText("20002");
  EXPECT_EQ(both.words().receiver, 20002u);
}

TEST(GiftDialogs, ExchangeRefusesAnAmountOverThePointsAndSendsAFittingOne) {
  application();
  gui::room::ExchangeDialog dialog(nullptr, 500);
  EXPECT_EQ(dialog.windowTitle(), "兑礼");
  std::vector<std::pair<std::int64_t, std::string>> asked;
  QObject::connect(&dialog, &gui::room::ExchangeDialog::exchangeRequested,
                   [&](std::int64_t amount, const std::string& password) { asked.emplace_back(amount, password); });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Non-digit keys are ignored, so "5x01" leaves "501", one more than the 500 points the dialog
  // was given.
  QTest::keyClicks(dialog.amountEdit(), "5x01");
  EXPECT_EQ(dialog.amountEdit()->text(), "501") << "digits only";
  // An amount above the points is refused with a message: the dialog stays open and no request is
  // emitted.
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.refusal(), "兑换积分数大于拥有积分数！");
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(dialog.isVisible());
  // An empty amount is refused as well, with its own message about needing more than 0.
  dialog.amountEdit()->setText("");
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.refusal(), "兑换积分数要大于0！");
  // An amount equal to the points is accepted; the request carries the amount and the password,
  // and the dialog closes.
  dialog.amountEdit()->setText("500");
  dialog.passwordEdit()->setText("secret");
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, 500);
  EXPECT_EQ(asked[0].second, "secret");
  EXPECT_FALSE(dialog.isVisible());
  // Any TimedMessage windows still open are closed here so that none stays on screen into the next
  // test.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<gui::TimedMessage*>(w)) w->close();
  }
}

TEST(GiftDialogs, QuickGiftPreselectsTheKeptGiftAndReportsTheChoice) {
  application();
  // The short gifts of the shipped catalogue: 1, 2, 3, 4, 7, 15, 27.
  auto* window = new gui::room::QuickGiftWindow(nullptr, catalogue(), kHome, 4, 38);
  // The window is created on the heap with kept gift 4 and count 38, because it closes and deletes
  // itself; the QPointer below is what detects that.
  std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
  QObject::connect(window, &gui::room::QuickGiftWindow::chosen,
                   [&](std::int32_t id, std::int32_t count) { chosen.emplace_back(id, count); });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->size(), QSize(250, 150));
  // Gift 4 is the fourth short gift, so radio(3) starts checked, and the count box starts at the
  // kept count of 38.
  EXPECT_TRUE(window->radio(3)->isChecked());
  EXPECT_TRUE(window->radio(6)->isVisible());
  EXPECT_FALSE(window->radio(7)->isVisible()) << "seven short gifts, seven choices";
  EXPECT_EQ(window->countBox()->currentText(), "38");
  // The picture labels are found by object name, and clicking the second gift's picture checks the
  // second radio button.
  auto* picture = window->findChild<QLabel*>("imgGift2");
  ASSERT_NE(picture, nullptr);
  QTest::mouseClick(picture, Qt::LeftButton);
  EXPECT_TRUE(window->radio(1)->isChecked());
  window->countBox()->setEditText("99");
  // A QPointer turns null once the window is deleted, so the wait below can detect that it freed
  // itself.
  const QPointer<QWidget> alive = window;
  QTest::mouseClick(window->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  ASSERT_EQ(chosen.size(), 1u);
  // The chosen signal reports gift 2, picked through its picture, and the count typed over the
  // kept one.
  EXPECT_EQ(chosen[0], std::make_pair(2, 99));
  EXPECT_TRUE(waitFor([&] { return alive.isNull(); })) << "it closes and frees itself";
}

TEST(GiftDialogs, HistoryListsBothWaysAndEmptiesThePageShown) {
  application();
  gifts::GiftDetail history;
  // Only some fields are checked below: column 1 of a received row shows the nick with the id in
  // brackets, and a sent row shows the gift name in column 0 and the count in column 2.
  history.addReceived({20002, "Bob", 10001, "Ann", 1, "玫瑰", 3, 0, 0});
  history.addSent({10001, "Ann", 20003, "Carol", 10, "跑车", 1, 0, 0});
  history.addSent({10001, "Ann", 20004, "Dan", 4, "蛋糕", 9, 0, 0});
  auto* window = new gui::room::GiftHistoryWindow(nullptr, history);
  window->show();
  EXPECT_EQ(window->windowTitle(), "收礼详情");
  ASSERT_EQ(window->receivedList()->topLevelItemCount(), 1);
  EXPECT_EQ(window->receivedList()->topLevelItem(0)->text(1), "Bob(20002)");
  ASSERT_EQ(window->sentList()->topLevelItemCount(), 2);
  EXPECT_EQ(window->sentList()->topLevelItem(1)->text(0), "蛋糕");
  EXPECT_EQ(window->sentList()->topLevelItem(1)->text(2), "9");
  // The title follows the page shown: switching to page 1 (sent) changes it to 送礼详情.
  window->pages()->setCurrentIndex(1);
  EXPECT_EQ(window->windowTitle(), "送礼详情");
  // Clear empties only the list of the page shown, both in the GiftDetail and in the widget;
  // received gifts stay.
  QTest::mouseClick(window->findChild<QPushButton*>("btnClear"), Qt::LeftButton);
  EXPECT_TRUE(history.sent().empty());
  EXPECT_EQ(history.received().size(), 1u) << "only the page shown";
  EXPECT_EQ(window->sentList()->topLevelItemCount(), 0);
  window->close();
}

}  // namespace
