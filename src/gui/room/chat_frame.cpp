/*
 * Assembles the room chat area. Two ChatScreen views of the router's public and private screens
 * sit in a vertical splitter, and under them is an 88-pixel input block with a toolbar, a
 * ChatEditor and a send button. Most actions go to the session::ChatController held by reference
 * in chat_. The editor's font is copied into chat_.replyFont on each change and written to the
 * user config file. Pop-ups such as the emotion picker, the word, settings and phrase menus and
 * the phrase editor are made for each use and deleted on close. The game panel, the role window
 * and the floating scroll and clear buttons are kept in members, and several toolbar buttons only
 * emit signals for the owner to handle.
 */
#include "gui/room/chat_frame.h"

#include <algorithm>
#include <stdexcept>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/ini_file.h"
#include "chat/chat_frame_state.h"
#include "chat/phrase_list.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_emotion_picker.h"
#include "gui/room/chat_game_panel.h"
#include "gui/room/chat_notice_dialog.h"
#include "gui/room/chat_role_window.h"
#include "gui/room/chat_screen.h"
#include "gui/room/chat_shortcut_editor.h"
#include "gui/room/picture_button.h"
#include "proto/room_chat_records.h"
#include "session/games/game_addresses.h"
#include "session/room/room_buttons.h"

namespace gui::room {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr QSize kFloatingButtonSize(50, 22);
constexpr QSize kToolPictureSize(20, 20);
constexpr QSize kGameButtonSize(70, 20);
constexpr int kGameButtonRightGap = 3;
constexpr int kFloatingRightGap = 20;
constexpr int kFloatingTopGap = 3;
// The buttons follow the cursor also when no enter or leave event comes (a page under the
// mouse that scrolls, a window moved over the frame).
constexpr int kFloatingCheckMs = 500;

}  // namespace

// The splitter starts with 535 - 180 - 88 = 267 pixels for the public screen and 180 for the
// private one. Only the public screen stretches when the frame grows.
ChatFrame::ChatFrame(QWidget* parent, session::ChatController& chat, Options options)
    : QWidget(parent), chat_(chat), options_(std::move(options)) {
  resize(651, 535);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setHandleWidth(10);
  public_ = new ChatScreen(splitter, chat_.router().publicScreen(), options_.programFolder);
  public_->setObjectName("publicScreen");
  private_ = new ChatScreen(splitter, chat_.router().privateScreen(), options_.programFolder);
  // The lambda asks the controller each time, so the screens always see the current own user id.
  for (ChatScreen* screen : {public_, private_}) screen->readOwnUserIdFrom([this] { return chat_.ownUserId(); });
  private_->setObjectName("privateScreen");
  public_->setMinimumHeight(100);
  private_->setMinimumHeight(60);
  splitter->addWidget(public_);
  splitter->addWidget(private_);
  splitter->setStretchFactor(0, 1);
  splitter->setSizes({535 - 180 - 88, 180});
  layout->addWidget(splitter, 1);
  wireScreen(public_);
  wireScreen(private_);

  auto* input = new QWidget(this);
  input_ = input;
  input->setFixedHeight(88);
  auto* inputLayout = new QVBoxLayout(input);
  inputLayout->setContentsMargins(0, 0, 0, 0);
  inputLayout->setSpacing(0);
  inputLayout->addWidget(makeToolbar());
  auto* row = new QHBoxLayout;
  editor_ = new ChatEditor(input);
  editor_->setObjectName("chatEditor");
  editor_->setFontDesc(chat_.replyFont);
  // Runs after the reply font has been applied, so a font stored in the user config replaces it
  // whenever a config path is set.
  loadFontConfig();
  send_ = new QPushButton("发送", input);
  send_->setObjectName("send");
  send_->setFixedSize(80, 43);
  row->addWidget(editor_, 1);
  row->addWidget(send_, 0, Qt::AlignTop);
  inputLayout->addLayout(row, 1);
  layout->addWidget(input);

  connect(editor_, &ChatEditor::sendRequested, this, &ChatFrame::sendFromEditor);
  // A blank editor turns the send button into the phrase menu at the cursor instead of sending an
  // empty message.
  connect(send_, &QPushButton::clicked, this, [this] {
    if (editor_->isBlank()) {
      showPhraseMenu(QCursor::pos());
    } else {
      sendFromEditor();
    }
  });

  // Without settings, settings_ stays null. The three *Enabled getters then return true and the
  // settings menu does not open.
  if (options_.settings) {
    settings_ = std::make_unique<chat::ChatSettings>(*options_.settings, chat_.router());
    settings_->applyFromConfig();
  }
  // phrases_ points either at the list the owner passes in or at a list this frame loads itself
  // from Shortcut.dat in the program folder.
  if (options_.phrases) {
    phrases_ = options_.phrases;
  } else {
    ownPhrases_ = std::make_unique<chat::Shortcut>((options_.programFolder + "Shortcut.dat").toStdString());
    ownPhrases_->loadPhrases();
    phrases_ = ownPhrases_.get();
  }
  makeFloatingButtons();
  // The callback captures this, which is why the destructor clears it before the frame goes away.
  chat_.onNotice = [this](const std::string& caption, const std::string& text) {
    QMessageBox::information(this, qs(caption), qs(text));
  };
  refreshRecipients();
}

ChatFrame::~ChatFrame() { chat_.onNotice = nullptr; }

// The caption is both the tooltip and the object name, and toolButton looks buttons up by that
// tooltip. When the picture file is absent, the caption text is shown instead. The bar must
// already have its layout.
QToolButton* ChatFrame::addTool(QWidget* bar, const QString& caption, const QString& picture) {
  auto* button = new QToolButton(bar);
  button->setToolTip(caption);
  button->setObjectName(caption);
  button->setAutoRaise(true);
  button->setIconSize(kToolPictureSize);
  const QString file = options_.programFolder + "Picture/Room/" + picture;
  if (QFileInfo(file).isFile()) {
    button->setIcon(QIcon(file));
  } else {
    button->setText(caption);
  }
  bar->layout()->addWidget(button);
  tools_.push_back(button);
  return button;
}

QWidget* ChatFrame::makeToolbar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(24);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  recipients_ = new QComboBox(bar);
  recipients_->setObjectName("recipients");
  recipients_->setFixedWidth(100);
  layout->addWidget(recipients_);
  whisper_ = new QCheckBox("悄悄", bar);
  whisper_->setObjectName("whisper");
  layout->addWidget(whisper_);
  // A negative index means no item, and it is ignored.
  connect(recipients_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) chat_.recipients().selectIndex(static_cast<std::size_t>(index));
  });

  connect(addTool(bar, "设置字体", "Font.png"), &QToolButton::clicked, this, &ChatFrame::chooseFont);
  connect(addTool(bar, "设置颜色", "Color.png"), &QToolButton::clicked, this, &ChatFrame::chooseColour);
  connect(addTool(bar, "选择表情", "Emotion.png"), &QToolButton::clicked, this,
          [this] { showEmotionPicker(QCursor::pos()); });
  connect(addTool(bar, "趣语", "Funword.png"), &QToolButton::clicked, this,
          [this] { showWordMenu(false, QCursor::pos()); });
  connect(addTool(bar, "献花", "Flower.png"), &QToolButton::clicked, this,
          [this] { showWordMenu(true, QCursor::pos()); });
  connect(addTool(bar, "房间广播", "RoomNotify.png"), &QToolButton::clicked, this, &ChatFrame::openRoomNotice);
  connect(addTool(bar, "设置", "Set.png"), &QToolButton::clicked, this,
          [this] { showSettingsMenu(QCursor::pos()); });
  connect(addTool(bar, "等级说明", "Readme.png"), &QToolButton::clicked, this, &ChatFrame::showRoleWindow);
  connect(addTool(bar, "色子", "Game.png"), &QToolButton::clicked, this, [this] { chat_.throwDice(); });
  connect(addTool(bar, "清屏", "Clear.png"), &QToolButton::clicked, this, [this] { chat_.clearChatScreens(); });
  connect(addTool(bar, "强制清屏", "AllClear.png"), &QToolButton::clicked, this,
          [this] { Q_EMIT allClearRequested(0); });
  // These three stay hidden until showRightsButtons turns them on.
  auto* exchange = addTool(bar, "积分兑换", "Exchange.png");
  auto* recharge = addTool(bar, "充值", "Recharge.png");
  auto* gifts = addTool(bar, "礼品详情", "Readme.png");
  exchange->hide();
  recharge->hide();
  gifts->hide();
  connect(exchange, &QToolButton::clicked, this, &ChatFrame::exchangeRequested);
  connect(recharge, &QToolButton::clicked, this, &ChatFrame::rechargeRequested);
  connect(gifts, &QToolButton::clicked, this, &ChatFrame::showGiftListRequested);
  layout->addStretch(1);
  game_ = new PictureButton(bar);
  game_->setObjectName("btnGame");
  game_->setToolTip("游戏");
  game_->setFixedSize(kGameButtonSize);
  game_->setButtonStyle(PictureButton::Style::NoFrame);
  game_->setDrawOptions(PictureButton::DrawOptions{false, {}, false, {}, false, {}, false, {}, false});
  const QString hammer = options_.programFolder + "Picture/Room/hammer.png";
  game_->loadImages(hammer, hammer);
  // Without its picture the button says what it is.
  game_->setCaption("游戏");
  // The caption is shown only when hammer.png is absent.
  game_->setShowCaption(!QFileInfo(hammer).isFile());
  layout->addWidget(game_);
  layout->addSpacing(kGameButtonRightGap);
  connect(game_, &PictureButton::clicked, this, &ChatFrame::toggleGamePanel);
  return bar;
}

// Returns the first tool whose tooltip equals the caption, or null when there is none.
QToolButton* ChatFrame::toolButton(const QString& caption) const {
  for (QToolButton* b : tools_) {
    if (b->toolTip() == caption) return b;
  }
  return nullptr;
}

// Captions that match no tool are ignored.
void ChatFrame::setButtonShown(const QString& caption, bool shown) {
  if (QToolButton* b = toolButton(caption)) b->setVisible(shown);
}

void ChatFrame::showRightsButtons(const chat::RightsButtons& shown) {
  setButtonShown("积分兑换", shown.exchange);
  setButtonShown("充值", shown.recharge);
  setButtonShown("礼品详情", shown.giftList);
}

void ChatFrame::wireScreen(ChatScreen* screen) {
  // Id 0 selects the first list entry. Any other id is selected with the nick the controller knows
  // for it. The combo box is rebuilt before the optional user menu request goes out at the cursor.
  connect(screen, &ChatScreen::userLinkClicked, this, [this](int id, bool openMenu) {
    chat::RecipientList& list = chat_.recipients();
    if (id == 0) {
      list.selectIndex(0);
    } else {
      list.selectRecipient(id, chat_.nickOf(id));
    }
    refreshRecipients();
    if (openMenu) Q_EMIT userMenuRequested(id, QCursor::pos());
  });
  connect(screen, &ChatScreen::roomLinkClicked, this, &ChatFrame::enterRoomRequested);
  connect(screen, &ChatScreen::privateMicLinkClicked, this, &ChatFrame::privateMicRequested);
  connect(screen, &ChatScreen::welcomeLinkClicked, this, &ChatFrame::welcomeRequested);
}

// Rebuilds the whole combo box from the controller's list, storing each user id as the item data,
// and mirrors the list's selection.
void ChatFrame::refreshRecipients() {
  const chat::RecipientList& list = chat_.recipients();
  recipients_->clear();
  for (const auto& item : list.items()) recipients_->addItem(qs(item.nick), item.userId);
  recipients_->setCurrentIndex(static_cast<int>(list.selectedIndex()));
}

void ChatFrame::selectRecipient(std::int32_t userId, const QString& nick) {
  chat_.recipients().selectRecipient(userId, nick.toStdString());
  refreshRecipients();
}


void ChatFrame::setRoomNumber(std::int32_t number) {
  roomNumber_ = number;
  applyPublicBackground();
}

ChatGamePanel* ChatFrame::gamePanel() const { return gamePanel_; }

// Guests get a system line instead of a panel. A second click removes the open panel, and an empty
// panel address makes the button do nothing.
void ChatFrame::toggleGamePanel() {
  if (options_.guest) {
    chat_.showSystemLine(*session::gamePanelRefusal(session::kGuestLevel));
    return;
  }
  if (gamePanel_) {
    gamePanel_->deleteLater();
    gamePanel_ = nullptr;
    return;
  }
  if (options_.gamePanelAddress.isEmpty()) return;
  gamePanel_ = new ChatGamePanel(this, chat_.ownUserId(), QUrl(options_.gamePanelAddress));
  // The page asks from inside its own navigation: the panel goes once that has returned.
  connect(gamePanel_, &ChatGamePanel::quitRequested, this, [this] {
    if (gamePanel_) gamePanel_->deleteLater();
    gamePanel_ = nullptr;
  });
  placeGamePanel();
  gamePanel_->show();
  gamePanel_->raise();
}

// The geometry comes from session::games::gamePanelPlace, using the frame size and the input
// block's height. It is called again on every resize.
void ChatFrame::placeGamePanel() {
  if (!gamePanel_) return;
  const session::games::PanelPlace p =
      session::games::gamePanelPlace(width(), height(), input_->height());
  gamePanel_->setGeometry(p.x, p.y, p.width, p.height);
}

void ChatFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeGamePanel();
  applyPublicBackground();
}

// Called on room number changes and on resizes. The file name depends on the picture base, the
// room number and the program folder.
void ChatFrame::applyPublicBackground() {
  const std::string file =
      chat::publicBackgroundFile(options_.roomPictureBase, roomNumber_, options_.programFolder.toStdString());
  // A picture that is not there leaves the screen white.
  if (file.empty() || !QFileInfo(qs(file)).isFile()) return;
  chat_.router().publicScreen().setBackground(file);
}

// Both buttons start hidden and are placed over whichever screen the pointer is on. The scroll
// button's text shows only when its picture is missing.
void ChatFrame::makeFloatingButtons() {
  auto make = [this](const QString& caption, const char* name) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setFixedSize(kFloatingButtonSize);
    b->setIconSize(kFloatingButtonSize);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->hide();
    return b;
  };
  floatScroll_ = make("滚屏", "floatScroll");
  floatClear_ = make("清屏", "floatClear");
  floatClear_->setToolTip("清屏");
  const QString clearPicture = options_.programFolder + "Picture/Room/Clear_1.png";
  if (QFileInfo(clearPicture).isFile()) floatClear_->setIcon(QIcon(clearPicture));
  // Without a target screen, neither button acts.
  connect(floatScroll_, &QToolButton::clicked, this, [this] {
    if (!floatTarget_) return;
    // Only the screen changes; the stored setting stays as it was.
    floatTarget_->model().autoScroll = !floatTarget_->model().autoScroll;
    showScrollState();
  });
  connect(floatClear_, &QToolButton::clicked, this, [this] {
    if (floatTarget_) floatTarget_->model().clearAll();
  });
  for (ChatScreen* screen : {public_, private_}) {
    // Enter and leave both run the same test on the current cursor position, so which event fired
    // does not matter.
    connect(screen, &ChatScreen::mouseEntered, this, [this] { placeFloatingButtons(QCursor::pos()); });
    connect(screen, &ChatScreen::mouseLeft, this, [this] { placeFloatingButtons(QCursor::pos()); });
  }
  // The timer is started by placeFloatingButtons while the pointer is over a screen, and stopped
  // once it is over neither.
  floatTimer_ = new QTimer(this);
  floatTimer_->setInterval(kFloatingCheckMs);
  connect(floatTimer_, &QTimer::timeout, this, [this] { placeFloatingButtons(QCursor::pos()); });
}

// The visible screen that contains the point becomes the target. The buttons sit 20 pixels in from
// its right edge and 3 from its top, with the clear button 22 + 2 = 24 below. For example, a
// screen at x 0 that is 651 wide puts them at x 651 - 50 - 20 = 581.
void ChatFrame::placeFloatingButtons(const QPoint& globalPos) {
  ChatScreen* target = nullptr;
  // The buttons lie over the screen: being over them still counts as being over it.
  for (ChatScreen* screen : {public_, private_}) {
    const QRect area(screen->mapTo(this, QPoint(0, 0)), screen->size());
    if (screen->isVisible() && area.contains(mapFromGlobal(globalPos))) target = screen;
  }
  floatTarget_ = target;
  if (!target) {
    floatScroll_->hide();
    floatClear_->hide();
    floatTimer_->stop();
    return;
  }
  const QPoint topLeft = target->mapTo(this, QPoint(0, 0));
  const int left = topLeft.x() + target->width() - kFloatingButtonSize.width() - kFloatingRightGap;
  const int top = topLeft.y() + kFloatingTopGap;
  floatScroll_->move(left, top);
  floatClear_->move(left, top + kFloatingButtonSize.height() + 2);
  showScrollState();
  floatScroll_->show();
  floatClear_->show();
  floatScroll_->raise();
  floatClear_->raise();
  if (!floatTimer_->isActive()) floatTimer_->start();
}

// The picture follows the target screen's autoScroll state. When that picture file is missing, the
// button falls back to its text.
void ChatFrame::showScrollState() {
  if (!floatTarget_) return;
  const bool scrolling = floatTarget_->model().autoScroll;
  floatScroll_->setToolTip(scrolling ? "停止自动滚屏" : "启用自动滚屏");
  const QString picture = options_.programFolder + "Picture/Room/" + (scrolling ? "Scroll.png" : "Lock.png");
  floatScroll_->setIcon(QFileInfo(picture).isFile() ? QIcon(picture) : QIcon());
  floatScroll_->setToolButtonStyle(QFileInfo(picture).isFile() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
}

// An existing role window is raised rather than a second one being made.
void ChatFrame::showRoleWindow() {
  if (roleWindow_) {
    roleWindow_->raise();
    return;
  }
  roleWindow_ = new ChatRoleWindow(this, options_.programFolder);
  roleWindow_->show();
}

// Without a config path, the editor keeps the font it already has.
void ChatFrame::loadFontConfig() {
  if (options_.userConfigPath.isEmpty()) return;
  const chat::FontDesc font = chat::loadFontConfig(base::IniFile(options_.userConfigPath.toStdString()));
  editor_->setFontDesc(font);
  chat_.replyFont = font;
}

// Creates the config folder if needed. A std::runtime_error from either step is shown as a private
// system line instead of being passed on.
void ChatFrame::saveFontConfig() {
  if (options_.userConfigPath.isEmpty()) return;
  base::IniFile ini(options_.userConfigPath.toStdString());
  chat::saveFontConfig(ini, editor_->fontDesc());
  try {
    QDir().mkpath(QFileInfo(options_.userConfigPath).path());
    ini.save();
  } catch (const std::runtime_error& e) {
    chat_.showSystemLine({0, session::ChatScreen::Private,
                          std::string("字体设置没有保存：") + e.what() + "。请检查用户目录是否可写。"});
  }
}

void ChatFrame::focusEditor() { editor_->setFocus(); }

bool ChatFrame::giftSoundEnabled() const { return !settings_ || settings_->giftSoundEnabled(); }
bool ChatFrame::flashEnabled() const { return !settings_ || settings_->flashEnabled(); }
bool ChatFrame::hornEnabled() const { return !settings_ || settings_->hornEnabled(); }

void ChatFrame::sendFromEditor() {
  // The editor is cleared whatever became of the message; a refusal shows its own line.
  chat_.replyFont = editor_->fontDesc();
  chat_.sendEditorHtml(editor_->bodyHtml(), editor_->fontDesc(), whisper_->isChecked());
  editor_->clear();
  // Applies the stored font again to the now-empty document, so the next text typed uses it.
  editor_->setFontDesc(editor_->fontDesc());
  focusEditor();
}

void ChatFrame::chooseFont() {
  const chat::FontDesc current = editor_->fontDesc();
  // A size that is not positive opens the dialog at 12 points. Each style bit maps to the matching
  // QFont flag.
  QFont start(qs(current.name), current.size > 0 ? current.size : 12);
  start.setBold(current.styles & chat::kFontBold);
  start.setItalic(current.styles & chat::kFontItalic);
  start.setUnderline(current.styles & chat::kFontUnderline);
  start.setStrikeOut(current.styles & chat::kFontStrikeOut);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, start, this, "设置字体");
  // Kept whether or not the user confirmed, as the font button always did.
  if (!ok) return saveFontConfig();
  chat::FontDesc font = current;
  font.name = f.family().toStdString();
  // The point size is passed through proto::clampChatFontSize. The colour is carried over from the
  // current description.
  font.size = proto::clampChatFontSize(f.pointSize());
  font.styles = static_cast<std::uint8_t>((f.bold() ? chat::kFontBold : 0) | (f.italic() ? chat::kFontItalic : 0) |
                                          (f.underline() ? chat::kFontUnderline : 0) |
                                          (f.strikeOut() ? chat::kFontStrikeOut : 0));
  editor_->setFontDesc(font);
  chat_.replyFont = font;
  saveFontConfig();
}

void ChatFrame::chooseColour() {
  chat::FontDesc font = editor_->fontDesc();
  const QColor c = QColorDialog::getColor(colorOf(font.color), this, "设置颜色");
  // A cancelled dialog gives an invalid colour, and then nothing changes and nothing is saved.
  if (!c.isValid()) return;
  font.color = bgrOf(c);
  editor_->setFontDesc(font);
  chat_.replyFont = font;
  saveFontConfig();
}

// A new picker is made for each click and deleted when it closes. A chosen picture is inserted at
// the editor's caret, and the editor gets the focus back.
void ChatFrame::showEmotionPicker(const QPoint& at) {
  auto* picker = new ChatEmotionPicker(this, chat_.emotions());
  picker->setObjectName("emotionPicker");
  picker->setAttribute(Qt::WA_DeleteOnClose);
  connect(picker, &ChatEmotionPicker::emotionChosen, this, [this](const QString& file) {
    editor_->insertPicture(file);
    focusEditor();
  });
  picker->popup(at);
}

void ChatFrame::showWordMenu(bool flowers, const QPoint& at) {
  const chat::CustomWord& words = flowers ? chat_.flowerWords() : chat_.funWords();
  auto* menu = new QMenu(this);
  menu->setObjectName(flowers ? "flowerMenu" : "funWordMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (std::size_t i = 0; i < words.wordCount(); ++i) {
    // The number sent depends on the list and the item's position, as given by
    // chat::flowerWordNumber or chat::funWordNumber. Choosing an item sends at once instead of
    // filling the editor.
    const std::int32_t number = flowers ? chat::flowerWordNumber(i) : chat::funWordNumber(i);
    menu->addAction(qs(words.wordName(i)), this, [this, number] { chat_.sendFunWord(number); });
  }
  menu->popup(at);
}

// A separator comes before kHideGifts. After each toggle, showScrollState brings the floating
// scroll button in line with any screen whose autoScroll the setting changed.
void ChatFrame::showSettingsMenu(const QPoint& at) {
  if (!settings_) return;
  auto* menu = new QMenu(this);
  menu->setObjectName("settingsMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (chat::ChatSetting s : chat::kAllChatSettings) {
    if (s == chat::ChatSetting::kHideGifts) menu->addSeparator();
    QAction* item = menu->addAction(chat::chatSettingCaption(s));
    item->setCheckable(true);
    // A floating scroll button may have stopped a screen without storing it.
    if (s == chat::ChatSetting::kNoScrollPublic) {
      item->setChecked(!public_->model().autoScroll);
    } else if (s == chat::ChatSetting::kNoScrollPrivate) {
      item->setChecked(!private_->model().autoScroll);
    } else {
      item->setChecked(settings_->isChecked(s));
    }
    connect(item, &QAction::triggered, this, [this, s](bool checked) {
      settings_->setChecked(s, checked);
      showScrollState();
    });
  }
  menu->popup(at);
}

// Each phrase is copied into its action. When chosen, it is sent at once to the recipient selected
// at that moment, with the whisper box and the editor font as they are then.
void ChatFrame::showPhraseMenu(const QPoint& at) {
  auto* menu = new QMenu(this);
  menu->setObjectName("phraseMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (std::size_t i = 0; i < phrases_->phraseCount(); ++i) {
    const std::string phrase = phrases_->phrase(i);
    menu->addAction(qs(phrases_->phraseCaption(i)), this, [this, phrase] {
      chat_.sendChatText(phrase, chat_.recipients().recipientId(), whisper_->isChecked(),
                         editor_->fontDesc(), false);
    });
  }
  menu->addSeparator();
  auto* replies = menu->addMenu("自动回复");
  QAction* on = replies->addAction("开启自动回复");
  on->setCheckable(true);
  on->setChecked(chat_.autoReply().enabled);
  // The toggle writes straight to the controller's auto-reply state.
  connect(on, &QAction::toggled, this, [this](bool checked) { chat_.autoReply().enabled = checked; });
  replies->addSeparator();
  replies->addAction("设置回复内容", this, [this] {
    bool ok = false;
    const QString text = QInputDialog::getText(this, "自动回复", "输入自动回复内容", QLineEdit::Normal,
                                               qs(chat_.autoReply().text()), &ok);
    // A cancelled dialog leaves the reply text unchanged.
    if (ok) chat_.autoReply().setText(text.toStdString());
  });
  menu->addAction("快捷回复菜单设置", this, &ChatFrame::openPhraseEditor);
  menu->popup(at);
}

void ChatFrame::openPhraseEditor() {
  // The editor works on Shortcut.dat in the program folder and is deleted when it closes.
  auto* editor = new ChatShortcutEditor(this, (options_.programFolder + "Shortcut.dat").toStdString());
  editor->setObjectName("phraseEditor");
  editor->setAttribute(Qt::WA_DeleteOnClose);
  // The menu is built from the list each time it opens, so reloading is all it takes.
  connect(editor, &QDialog::accepted, this, [this] { phrases_->loadPhrases(); });
  editor->open();
}

// The dialog's accepted notice is passed on unchanged through roomNoticeRequested.
void ChatFrame::openRoomNotice() {
  auto* dialog = new ChatNoticeDialog(this, chat_.emotions());
  dialog->setObjectName("roomNotice");
  connect(dialog, &ChatNoticeDialog::noticeAccepted, this, &ChatFrame::roomNoticeRequested);
  dialog->show();
}

}  // namespace gui::room
