// The room's mic dialogs on a real display (Xvfb from the CTest fixture), driven by mouse
// and keyboard: the paid mic's price, the confirm-first request to the owner, the friend
// request with its countdown and the private-mic manager. Screenshots go to the build tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <string>

#include "gifts/gift_catalogue.h"
#include "gui/room/mic_fee_gift_dialog.h"
#include "gui/room/mic_private_manager.h"
#include "gui/room/mic_prompts.h"
#include "gui_test_support.h"

namespace gui::room {
namespace {

using gui_test::application;
using gui_test::waitFor;

// The artifacts folder is created if it is missing before the grabbed image is saved there. A
// failed save fails the test as a non-fatal expectation.
void screenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  EXPECT_TRUE(widget->grab().save(QString(RC_GUI_ARTIFACTS) + "/" + name));
}

// Ends in a slash, so relative resource paths can be appended directly.
QString programFolder() { return QString(RC_SOURCE_DIR) + "/data/"; }

// A new catalogue is loaded on each call and returned by value, so every test owns its own. A load
// error fails only that test, and the catalogue is still returned.
gifts::GiftCatalogue shippedGifts() {
  std::string error;
  auto catalogue = gifts::GiftCatalogue::fromFile(std::string(RC_SOURCE_DIR) + "/data/Picture/Gift/Gift.dat", error);
  EXPECT_TRUE(error.empty()) << error;
  return catalogue;
}

TEST(MicFeeGiftDialog, PicksTypeGiftAndCountWithMouseAndKeys) {
  application();
  const gifts::GiftCatalogue catalogue = shippedGifts();
  // The keyboard steps below need a second category with at least two gifts.
  ASSERT_GE(catalogue.categoryCount(), 2u) << "the shipped catalogue should have two gift types";
  const auto second = catalogue.giftsInCategory(catalogue.categoryName(1));
  ASSERT_GE(second.size(), 2u);

  MicFeeGiftDialog dialog(nullptr, catalogue, programFolder());
  EXPECT_EQ(dialog.windowTitle(), "设置密麦条件");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.countBox()->value(), 1);

  // The second type, then its second gift, with the keyboard on the two boxes.
  dialog.typeBox()->setFocus();
  // Down on the type box moves to the second category and refills the gift box with exactly that
  // category's gifts.
  QTest::keyClick(dialog.typeBox(), Qt::Key_Down);
  ASSERT_EQ(dialog.typeBox()->currentIndex(), 1);
  ASSERT_EQ(dialog.giftBox()->count(), static_cast<int>(second.size()));
  dialog.giftBox()->setFocus();
  // Down on the gift box picks the second gift, and the name, price and picture labels update from
  // that catalogue entry.
  QTest::keyClick(dialog.giftBox(), Qt::Key_Down);
  const gifts::GiftItem& chosen = *second[1];
  EXPECT_EQ(dialog.nameLabel()->text(), "名称：" + QString::fromStdString(chosen.giftName));
  EXPECT_EQ(dialog.priceLabel()->text(), "价格：" + QString::number(chosen.price));
  EXPECT_FALSE(dialog.pictureLabel()->pixmap().isNull()) << "the gift's picture should show";

  // A count beyond the limit stops at 9999; then 12 is typed.
  QLineEdit* count = dialog.countBox()->findChild<QLineEdit*>();
  // The spin box's own line edit is typed into directly, so the limit is enforced on typed input
  // and not only on set values.
  ASSERT_NE(count, nullptr);
  count->selectAll();
  QTest::keyClicks(count, "99999");
  EXPECT_LE(dialog.countBox()->value(), MicFeeGiftDialog::kMaxCount);
  // After the capped attempt, selecting all and typing "12" replaces the value; clicking OK then
  // accepts with that count and the gift chosen above.
  count->selectAll();
  QTest::keyClicks(count, "12");
  screenshot(&dialog, "mic-fee-gift.png");
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.price().giftId, chosen.giftId);
  EXPECT_EQ(dialog.price().count, 12u);
}

TEST(MicFeeGiftDialog, CancelAsksNothing) {
  application();
  const gifts::GiftCatalogue catalogue = shippedGifts();
  // ask() runs a modal loop and does not return until the dialog closes. The zero-delay timer
  // therefore fires inside that loop, waits until the dialog is the active modal widget, and
  // presses Cancel; a failed ASSERT there ends only the lambda.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(waitFor([] { return qobject_cast<MicFeeGiftDialog*>(QApplication::activeModalWidget()); }));
    auto* open = qobject_cast<MicFeeGiftDialog*>(QApplication::activeModalWidget());
    QTest::mouseClick(open->cancelButton(), Qt::LeftButton);
  });
  EXPECT_FALSE(MicFeeGiftDialog::ask(nullptr, catalogue, programFolder()).has_value());

  // Confirming without changing anything returns the first gift of the first category with the
  // starting count of 1.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(waitFor([] { return qobject_cast<MicFeeGiftDialog*>(QApplication::activeModalWidget()); }));
    auto* open = qobject_cast<MicFeeGiftDialog*>(QApplication::activeModalWidget());
    QTest::mouseClick(open->okButton(), Qt::LeftButton);
  });
  const auto price = MicFeeGiftDialog::ask(nullptr, catalogue, programFolder());
  ASSERT_TRUE(price.has_value());
  EXPECT_EQ(price->giftId, catalogue.giftsInCategory(catalogue.categoryName(0)).front()->giftId);
  EXPECT_EQ(price->count, 1u);
}

TEST(MicFeeGiftDialog, AnEmptyCatalogueCannotBeConfirmed) {
  application();
  // With no categories there is no gift to choose, so OK stays disabled and price() reports gift
  // id 0.
  const gifts::GiftCatalogue empty;
  MicFeeGiftDialog dialog(nullptr, empty, programFolder());
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  EXPECT_EQ(dialog.price().giftId, 0);
}

TEST(MicWatchRequestDialog, AnswersOnceWhicheverWayItCloses) {
  application();
  struct Case {
    const char* how;
    bool accepted;
  };
  // The three cases close the dialog by accept, by refuse, and by close() as the title bar does;
  // each must answer exactly once, and only the first counts as an acceptance.
  for (const Case c : {Case{"确认", true}, Case{"取消", false}, Case{"title bar", false}}) {
    // Created on the heap and watched through a QPointer, because the dialog deletes itself once
    // it is closed.
    QPointer<MicWatchRequestDialog> dialog = new MicWatchRequestDialog(nullptr, 10008, "演示8");
    QSignalSpy answered(dialog.data(), &MicWatchRequestDialog::answered);
    EXPECT_EQ(dialog->windowTitle(), "提示");
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->textLabel()->text(), "演示8(10008)请求连接你的视频");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    if (c.accepted) screenshot(dialog.data(), "mic-watch-request.png");
    const std::string how = c.how;
    if (how == "确认") QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    if (how == "取消") QTest::mouseClick(dialog->refuseButton(), Qt::LeftButton);
    // close() stands for the title bar's close button and must be reported as a refusal.
    if (how == "title bar") dialog->close();
    ASSERT_EQ(answered.count(), 1) << c.how;
    EXPECT_EQ(answered.at(0).at(0).toUInt(), 10008u);
    EXPECT_EQ(answered.at(0).at(1).toBool(), c.accepted) << c.how;
    // It frees itself once closed.
    EXPECT_TRUE(waitFor([&] { return dialog.isNull(); })) << c.how;
  }
}

TEST(MicFriendRequestDialog, AgreeingAnswersYes) {
  application();
  QPointer<MicFriendRequestDialog> dialog = new MicFriendRequestDialog(nullptr, 10009, "演示9");
  // answered carries the requester's id, nick and whether the request was accepted.
  QSignalSpy answered(dialog.data(), &MicFriendRequestDialog::answered);
  EXPECT_EQ(dialog->windowTitle(), "提示");
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->textLabel()->text(), "演示9(10009)请求添加您为好友");
  EXPECT_EQ(dialog->countdownLabel()->text(), "剩余时间:20秒");
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
  screenshot(dialog.data(), "mic-friend-request.png");
  QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
  ASSERT_EQ(answered.count(), 1);
  EXPECT_EQ(answered.at(0).at(0).toUInt(), 10009u);
  EXPECT_EQ(answered.at(0).at(1).toString(), "演示9");
  EXPECT_TRUE(answered.at(0).at(2).toBool());
  EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
}

TEST(MicFriendRequestDialog, TheCountdownRunsOutAsARefusal) {
  application();
  QPointer<MicFriendRequestDialog> dialog = new MicFriendRequestDialog(nullptr, 10009, "演示9");
  int answers = 0;
  bool accepted = true;
  int leftWhenAnswered = -1;
  QObject::connect(dialog.data(), &MicFriendRequestDialog::answered,
                   [&](std::uint32_t, const QString&, bool yes) {
                     ++answers;
                     accepted = yes;
                     leftWhenAnswered = dialog->secondsLeft();
                   });
  // A 5 ms tick lets the 20-second countdown run out in about 100 ms of real time. secondsLeft is
  // read inside the handler while the dialog still exists and must already be 0.
  dialog->setTickIntervalMs(5);
  dialog->show();
  ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(accepted);
  // Every second was counted down before the refusal.
  EXPECT_EQ(leftWhenAnswered, 0);
}

// The flag marks a user who is already a friend (10008). Id 0 and the own id 10001 are included so
// the dialog can be seen to leave them out.
std::vector<MicPrivateManagerDialog::Person> roomUsers() {
  return {{0, "nobody", false}, {10001, "我自己", false}, {10007, "演示7", false}, {10008, "演示8", true}};
}

TEST(MicPrivateManagerDialog, FriendsGroupOnlyOnAFriendsOnlyMic) {
  application();
  // Only kind 3 shows the friends group, and its dialog is twice as wide: 430 instead of 215.
  for (int kind : {2, 3, 4, 5}) {
    MicPrivateManagerDialog dialog(nullptr, kind, 10001, {}, roomUsers());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "私麦管理");
    EXPECT_EQ(dialog.friendGroup()->isVisible(), kind == 3) << kind;
    EXPECT_EQ(dialog.width(), kind == 3 ? 430 : 215) << kind;
  }
}

TEST(MicPrivateManagerDialog, DeleteForbidsTheLastSelectedViewer) {
  application();
  // Kind 2 with two viewers and no room users; each row shows the id, a space and the nick.
  MicPrivateManagerDialog dialog(nullptr, 2, 10001, {{10007, "演示7"}, {10008, "演示8"}}, {});
  QSignalSpy forbidden(&dialog, &MicPrivateManagerDialog::forbidViewer);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.viewerList();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "10007 演示7");

  // Nothing chosen: nothing forbidden.
  QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(forbidden.count(), 0);
  // Clicking row 1 selects 10008. Delete then emits forbidViewer for that id and removes the row,
  // leaving only 10007 in viewerIds.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  screenshot(&dialog, "mic-private-manager.png");
  QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
  ASSERT_EQ(forbidden.count(), 1);
  EXPECT_EQ(forbidden.at(0).at(0).toUInt(), 10008u);
  EXPECT_EQ(dialog.viewerIds(), std::vector<std::uint32_t>{10007});
  // The same click again has no row left to forbid.
  QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(forbidden.count(), 1);
}

TEST(MicPrivateManagerDialog, CheckingAUserAsksForAFriendAndAnswersFollowQuietly) {
  application();
  MicPrivateManagerDialog dialog(nullptr, 3, 10001, {}, roomUsers());
  QSignalSpy toggled(&dialog, &MicPrivateManagerDialog::friendToggled);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.friendList();
  // Neither the own user nor id 0 is offered.
  ASSERT_EQ(list->count(), 2);
  EXPECT_FALSE(dialog.friendChecked(10007));
  EXPECT_TRUE(dialog.friendChecked(10008));
  // Rows are drawn at the dialog's fixed row height.
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), MicPrivateManagerDialog::kRowHeight);

  // The click selects row 0 (10007) and Space toggles its check box, which asks for a friend with
  // friendToggled(10007, true) exactly once.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  QTest::keyClick(list, Qt::Key_Space);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.at(0).at(0).toUInt(), 10007u);
  EXPECT_TRUE(toggled.at(0).at(1).toBool());
  screenshot(&dialog, "mic-private-manager-friends.png");

  // The other user refused: the box is unchecked without asking again.
  dialog.setFriend(10007, false);
  // setFriend changes the box without emitting friendToggled, so an answer from the other user is
  // not sent back as a new request.
  EXPECT_FALSE(dialog.friendChecked(10007));
  EXPECT_EQ(toggled.count(), 1);
}

}  // namespace
}  // namespace gui::room
