// The chat input's small windows on the display: the editor's own context menu, the emotion
// picker's tabs, pages and preview, and the welcome style's dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "chat/emotion_table.h"
#include "chat/welcome_style.h"
#include "gui/room/admin_dialogs.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_emotion_picker.h"
#include "gui_test_support.h"

namespace {

namespace fs = std::filesystem;
using gui_test::application;
using gui_test::waitFor;

// --- the editor's menu ---------------------------------------------------------------------

// The editor's menu once a right click has asked for it (the window system turns the click
// into this event; QTest's clicks on a widget do not pass through it).
QMenu* openEditMenu(gui::room::ChatEditor& editor) {
  const QPoint at(10, 10);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, editor.viewport()->mapToGlobal(at));
  QApplication::sendEvent(editor.viewport(), &request);
  QPointer<QMenu> found;
  waitFor([&] {
    for (QMenu* m : editor.findChildren<QMenu*>("editorMenu")) {
      if (m->isVisible()) found = m;
    }
    return !found.isNull();
  });
  return found.data();
}

struct ItemState {
  QString caption;
  bool enabled;
  bool operator==(const ItemState&) const = default;
};

std::vector<ItemState> states(QMenu* menu) {
  std::vector<ItemState> out;
  for (QAction* a : menu->actions()) out.push_back({a->isSeparator() ? "-" : a->text(), a->isEnabled()});
  return out;
}

void choose(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions()) {
    if (a->text() == caption) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      return;
    }
  }
  ADD_FAILURE() << "no item " << caption.toStdString();
}

TEST(ChatEditorMenu, ItsItemsActOnlyWhenTheyCan) {
  application();
  gui::room::ChatEditor editor(nullptr);
  editor.resize(300, 60);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QApplication::clipboard()->clear();
  ASSERT_TRUE(waitFor([] { return QApplication::clipboard()->text().isEmpty(); }));

  // Empty, nothing on the clipboard: every item is there and none can act.
  QMenu* menu = openEditMenu(editor);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(states(menu), (std::vector<ItemState>{{"剪切(&T)", false},
                                                  {"复制(&C)", false},
                                                  {"粘贴(&P)", false},
                                                  {"删除(&D)", false},
                                                  {"-", true},
                                                  {"全选(&A)", false}}));
  menu->close();

  // Text without a selection: select all only; with "world" selected: all but paste.
  editor.setFocus();
  QTest::keyClicks(&editor, "hello world");
  menu = openEditMenu(editor);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(states(menu)[0], (ItemState{"剪切(&T)", false}));
  EXPECT_EQ(states(menu)[5], (ItemState{"全选(&A)", true}));
  menu->close();
  for (int i = 0; i < 5; ++i) QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_EQ(editor.textCursor().selectedText(), "world");
  menu = openEditMenu(editor);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(states(menu), (std::vector<ItemState>{{"剪切(&T)", true},
                                                  {"复制(&C)", true},
                                                  {"粘贴(&P)", false},
                                                  {"删除(&D)", true},
                                                  {"-", true},
                                                  {"全选(&A)", true}}));
  choose(menu, "删除(&D)");
  EXPECT_EQ(editor.toPlainText(), "hello ");

  // "全选" then "剪切": the clipboard has the text and the editor is empty.
  choose(openEditMenu(editor), "全选(&A)");
  EXPECT_EQ(editor.textCursor().selectedText(), "hello ");
  choose(openEditMenu(editor), "剪切(&T)");
  ASSERT_TRUE(waitFor([] { return QApplication::clipboard()->text() == "hello "; }));
  EXPECT_TRUE(editor.toPlainText().isEmpty());

  // Something on the clipboard: "粘贴" acts, and markup arrives as text.
  QApplication::clipboard()->setText("<b>pasted</b>");
  ASSERT_TRUE(waitFor([] { return QApplication::clipboard()->text() == "<b>pasted</b>"; }));
  menu = openEditMenu(editor);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(states(menu)[2], (ItemState{"粘贴(&P)", true}));
  choose(menu, "粘贴(&P)");
  EXPECT_EQ(editor.toPlainText(), "<b>pasted</b>");
  EXPECT_EQ(editor.bodyHtml(), "<BODY>&lt;b&gt;pasted&lt;/b&gt;</BODY>");
}

// --- the emotion picker --------------------------------------------------------------------

// An emotion table over the shipped pictures: the groups named, each with its count of faces
// (pictures used over again), ids numbered from 1.
chat::EmotionTable emotionTable(const std::vector<std::pair<std::string, int>>& groups) {
  const fs::path folder = fs::path(RC_SOURCE_DIR) / "data" / "Picture" / "Emotion";
  std::vector<std::string> pictures;
  for (const auto& entry : fs::directory_iterator(folder / "Default" / "fixed")) {
    pictures.push_back(entry.path().stem().string());
  }
  std::sort(pictures.begin(), pictures.end());
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FACESETTING>";
  int id = 0;
  for (const auto& [name, count] : groups) {
    xml += "<CUSTOMFACEGROUP name=\"" + name + "\">";
    for (int k = 0; k < count; ++k) {
      const std::string& picture = pictures[static_cast<std::size_t>(id) % pictures.size()];
      ++id;
      xml += "<FACE id=\"" + QString::asprintf("%032d", id).toStdString() + "\" tip=\"表情" +
             std::to_string(id) + "\"><FILEORG>Default/" + picture + ".gif</FILEORG><FILEFIXED>Default/fixed/" +
             picture + ".png</FILEFIXED></FACE>";
    }
    xml += "</CUSTOMFACEGROUP>";
  }
  xml += "</FACESETTING>";
  std::string error;
  chat::EmotionTable table = chat::EmotionTable::fromXml(xml, folder.string() + "/", error, chat::diskFileCheck());
  EXPECT_EQ(error, "");
  return table;
}

// The middle of a cell of the grid.
QPoint cellCentre(int row, int column) {
  return QPoint(column * chat::kEmotionCellSize + 15, row * chat::kEmotionCellSize + 15);
}

TEST(EmotionPicker, GroupsPagesAndThePreview) {
  application();
  const chat::EmotionTable table = emotionTable({{"默认", 91}, {"暗号_interest", 3}, {"手势", 4}});
  QWidget owner;
  QPointer<gui::room::ChatEmotionPicker> picker = new gui::room::ChatEmotionPicker(&owner, table);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  QString chosen;
  QObject::connect(picker, &gui::room::ChatEmotionPicker::emotionChosen, [&](const QString& f) { chosen = f; });
  picker->popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.data()));
  EXPECT_EQ(picker->size(), QSize(456, 240));
  EXPECT_EQ(picker->windowTitle(), "选择表情");
  EXPECT_TRUE(picker->windowFlags() & Qt::FramelessWindowHint);

  // A tab per offered group; the "_interest" group is not among them.
  ASSERT_EQ(picker->tabs()->count(), 2);
  EXPECT_EQ(picker->tabs()->tabText(0), "默认");
  EXPECT_EQ(picker->tabs()->tabText(1), "手势");

  // 91 faces: two pages.
  EXPECT_EQ(picker->pageLabel()->text(), "1/2");
  EXPECT_FALSE(picker->previousButton()->isEnabled());
  EXPECT_TRUE(picker->nextButton()->isEnabled());
  EXPECT_EQ(picker->previousButton()->text(), "上页");
  EXPECT_EQ(picker->nextButton()->text(), "下页");
  EXPECT_EQ(picker->closeButton()->text(), "关闭");

  // Hovering shows the face's picture and tip away from the pointer, and outlines the cell.
  QWidget* grid = picker->grid();
  QWidget* preview = picker->preview();
  const struct {
    int row, column, face;
    QPoint previewAt;
  } hovers[] = {
      {0, 2, 2, {451 - 91, 0}},      // left columns: the top-right corner
      {1, 7, 22, {451 - 91, 0}},     // the middle: it stays
      {5, 12, 87, {0, 0}},           // right columns: the top-left corner
      {2, 7, 37, {0, 0}},            // the middle again: it stays there
  };
  for (const auto& h : hovers) {
    QTest::mouseMove(grid, cellCentre(h.row, h.column));
    ASSERT_TRUE(waitFor([&] { return picker->hovered() == h.face; })) << h.face;
    EXPECT_TRUE(preview->isVisible()) << h.face;
    EXPECT_EQ(preview->pos(), h.previewAt) << h.face;
    EXPECT_EQ(preview->size(), QSize(91, 91));
    EXPECT_EQ(picker->previewTip()->text(), "表情" + QString::number(h.face + 1));
  }
  const QImage drawn = grid->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(7 * 30, 2 * 30 + 15), QColor(0, 128, 255));  // the hovered outline
  EXPECT_EQ(drawn.pixelColor(3 * 30, 4 * 30 + 15), QColor(210, 210, 210));  // a grid line

  // The second page: its one face sits in the top-left cell; past it nothing is hovered.
  QTest::mouseClick(picker->nextButton(), Qt::LeftButton);
  EXPECT_EQ(picker->pageLabel()->text(), "2/2");
  EXPECT_TRUE(picker->previousButton()->isEnabled());
  EXPECT_FALSE(picker->nextButton()->isEnabled());
  QTest::mouseMove(grid, cellCentre(0, 1));
  ASSERT_TRUE(waitFor([&] { return picker->hovered() == -1 && !preview->isVisible(); }));
  QTest::mouseMove(grid, cellCentre(0, 0));
  ASSERT_TRUE(waitFor([&] { return picker->hovered() == 90; }));
  EXPECT_EQ(picker->previewTip()->text(), "表情91");

  // Another tab starts on its first page.
  picker->tabs()->setCurrentIndex(1);
  EXPECT_EQ(picker->pageLabel()->text(), "1/1");
  EXPECT_FALSE(picker->nextButton()->isEnabled());
  picker->tabs()->setCurrentIndex(0);
  QTest::mouseClick(picker->nextButton(), Qt::LeftButton);

  // A click on the face reports its full picture and closes the picker.
  const std::string expected = table.groups()[0].faces[90].fileOrg;
  QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(0, 0));
  EXPECT_EQ(chosen.toStdString(), expected);
  ASSERT_TRUE(waitFor([&] { return picker.isNull(); }));
}

TEST(EmotionPicker, AClickOutsideClosesItWithoutAChoice) {
  application();
  const chat::EmotionTable table = emotionTable({{"默认", 5}});
  QWidget owner;
  owner.resize(700, 500);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QPointer<gui::room::ChatEmotionPicker> picker = new gui::room::ChatEmotionPicker(&owner, table);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  bool chosen = false;
  QObject::connect(picker, &gui::room::ChatEmotionPicker::emotionChosen, [&] { chosen = true; });
  picker->popup(owner.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.data()));
  // A click on a cell past the last face chooses nothing and leaves it open.
  QTest::mouseClick(picker->grid(), Qt::LeftButton, {}, cellCentre(3, 3));
  EXPECT_FALSE(picker.isNull());
  QTest::mouseClick(picker.data(), Qt::LeftButton, {}, QPoint(picker->width() + 100, picker->height() + 100));
  ASSERT_TRUE(waitFor([&] { return picker.isNull(); }));
  EXPECT_FALSE(chosen);
}

TEST(EmotionPicker, PopsUpInsideTheScreen) {
  const QRect screen(0, 0, 1024, 768);
  const QSize size(456, 240);
  const struct {
    QPoint at, place;
  } cases[] = {
      {{100, 100}, {100, 100}},
      {{568, 528}, {568, 528}},  // exactly fits
      {{600, 100}, {144, 100}},  // would cross the right edge
      {{100, 600}, {100, 360}},  // would cross the bottom
      {{900, 700}, {444, 460}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gui::room::ChatEmotionPicker::popupPosition(c.at, size, screen), c.place) << c.at.x() << "," << c.at.y();
  }
}

// The second page of a big group with a face hovered, for the eye.
TEST(EmotionPicker, ScreenshotOfTheSecondPage) {
  application();
  const chat::EmotionTable table = emotionTable({{"默认", 130}, {"手势", 12}});
  QWidget owner;
  auto* picker = new gui::room::ChatEmotionPicker(&owner, table);
  picker->popup(QPoint(30, 30));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
  QTest::mouseClick(picker->nextButton(), Qt::LeftButton);
  ASSERT_EQ(picker->pageLabel()->text(), "2/2");
  QTest::mouseMove(picker->grid(), cellCentre(1, 2));
  ASSERT_TRUE(waitFor([&] { return picker->hovered() == 90 + 17 && picker->preview()->isVisible(); }));
  QTest::qWait(100);  // one frame of the moving picture
  const QPixmap shot = picker->grab();
  QDir().mkpath(RC_GUI_ARTIFACTS);
  EXPECT_TRUE(shot.save(QString(RC_GUI_ARTIFACTS) + "/emotion_picker_page2.png"));
  EXPECT_TRUE(shot.save("/tmp/emotion_picker_page2.png"));
  picker->close();
}

// --- the welcome style's dialog --------------------------------------------------------------

TEST(WelcomeStyleDialog, ShowsAStyleAndComposesItBack) {
  application();
  const QString bold12Red = QString::fromStdString(chat::composeWelcomeStyle({"黑体", 2, 12, 0x0000FF}));
  gui::room::WelcomeStyleDialog dialog(nullptr, bold12Red);
  EXPECT_EQ(dialog.windowTitle(), "字体设置");
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(dialog.fontList()->currentText(), "黑体");
  EXPECT_EQ(dialog.shapeList()->currentText(), "粗体");
  EXPECT_EQ(dialog.sizeList()->currentText(), "12");
  EXPECT_EQ(dialog.colourList()->currentText(), "红色");
  EXPECT_EQ(dialog.style(), bold12Red);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(dialog.grab().save(QString(RC_GUI_ARTIFACTS) + "/welcome_style_dialog.png"));

  // "预览" shows what the lists say now; "默认" goes back to 宋体 9pt blue and shows it.
  std::vector<QString> previews;
  QObject::connect(&dialog, &gui::room::WelcomeStyleDialog::previewed,
                   [&](const QString& style) { previews.push_back(style); });
  dialog.sizeList()->setCurrentIndex(dialog.sizeList()->findText("16"));
  EXPECT_TRUE(previews.empty());  // a change alone shows nothing
  QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(chat::parseWelcomeStyle(previews[0].toStdString()), (chat::WelcomeStyle{"黑体", 2, 16, 0x0000FF}));
  QTest::mouseClick(dialog.defaultButton(), Qt::LeftButton);
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_EQ(chat::parseWelcomeStyle(previews[1].toStdString()), chat::parseWelcomeStyle(chat::kDefaultWelcomeStyle));
  EXPECT_EQ(dialog.fontList()->currentText(), "宋体");
  EXPECT_EQ(dialog.shapeList()->currentIndex(), 0);
  EXPECT_EQ(dialog.sizeList()->currentText(), "9");
  EXPECT_EQ(dialog.colourList()->currentText(), "蓝色");
}

TEST(WelcomeStyleDialog, AFontOrColourItDoesNotListIsKept) {
  application();
  const QString style = "font:italic 14pt Comic Neue;color:#123456";
  gui::room::WelcomeStyleDialog dialog(nullptr, style);
  EXPECT_EQ(dialog.fontList()->currentIndex(), -1);
  EXPECT_EQ(dialog.colourList()->currentText(), "#123456");
  const chat::WelcomeStyle kept = chat::parseWelcomeStyle(dialog.style().toStdString());
  EXPECT_EQ(kept, chat::parseWelcomeStyle(style.toStdString()));
  EXPECT_EQ(kept.fontName, "Comic Neue");
  // Choosing a listed font replaces it.
  dialog.fontList()->setCurrentIndex(dialog.fontList()->findText("隶书"));
  EXPECT_EQ(chat::parseWelcomeStyle(dialog.style().toStdString()).fontName, "隶书");
}

}  // namespace
