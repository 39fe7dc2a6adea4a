#pragma once
// The room's chat frame: the public screen over the private one, the toolbar (recipient
// list with "大家", "悄悄", font, colour, emotions, fun words, flowers, room notice, settings,
// dice, clearing), the editor and the send button. It draws the chat controller's screen
// models and sends through the controller; what only the room can do is reported through
// the signals.
//
// How the window sets it up:
//   session::ChatController chat(clock, setup);      // made before the RoomSession
//   session::RoomSession room(clock, send, view, session::RoomHooks{&chat, ...});
//   chat.attach(room);
//   auto* frame = new gui::room::ChatFrame(parent, chat, options);
//   RoomView::showSystemLine / showHtmlLine / userEntered / userLeft / clearChatScreens
//     -> chat.showSystemLine(...) and so on; a user chosen in a list -> frame->selectRecipient.
//   frame->setRoomNumber(n).

#include <QPointer>
#include <QWidget>
#include <memory>

#include "session/room/chat_controller.h"
#include "gui/room/chat_role_window.h"
#include "proto/room_id.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace config {
class ChatCfg;
}
namespace chat {
class ChatSettings;
class Shortcut;
}  // namespace chat

namespace gui::room {

class ChatEditor;
class ChatGamePanel;
class ChatScreen;
class PictureButton;

class ChatFrame : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString programFolder;                // ends with '/'
    config::ChatCfg* settings = nullptr;  // the settings menu's switches; none: menu off
    chat::Shortcut* phrases = nullptr;    // the quick phrases; none: the frame's own
    bool guest = false;                   // level 16: no game panel
    QString gamePanelAddress;             // the egg page with the user's identity; empty: none
    QString userConfigPath;               // the user's Config.ini ([FONTCONFIG]); empty: not kept
    std::string roomPictureBase;          // prefix of the public screen's background
  };

  ChatFrame(QWidget* parent, session::ChatController& chat, Options options);
  ~ChatFrame() override;

  ChatScreen* publicScreen() const { return public_; }
  ChatScreen* privateScreen() const { return private_; }
  ChatEditor* editor() const { return editor_; }
  QComboBox* recipientBox() const { return recipients_; }
  QCheckBox* whisperBox() const { return whisper_; }
  QPushButton* sendButton() const { return send_; }
  // The toolbar button with this caption (its tool tip), or nullptr.
  QToolButton* toolButton(const QString& caption) const;
  // The picture button at the toolbar's right end that opens the game.
  PictureButton* gameButton() const { return game_; }
  // The game panel while it is open, or nullptr.
  ChatGamePanel* gamePanel() const;
  // The game button's click: a guest is told no, otherwise the panel opens or closes.
  void toggleGamePanel();

  // The floating "滚屏" and "清屏" buttons over the screen under the mouse.
  QToolButton* scrollButton() const { return floatScroll_; }
  QToolButton* clearButton() const { return floatClear_; }
  // The screen the floating buttons act on, or nullptr while they are hidden.
  ChatScreen* floatingTarget() const { return floatTarget_; }
  // The open "等级说明" window, or nullptr.
  ChatRoleWindow* roleWindow() const { return roleWindow_; }
  chat::Shortcut& phrases() { return *phrases_; }

  // A user chosen elsewhere (user list, video panel) becomes the recipient.
  void selectRecipient(std::int32_t userId, const QString& nick);
  // The room number names the public screen's background picture.
  void setRoomNumber(std::int32_t number);
  // The hidden buttons "积分兑换", "充值" and "礼品详情" appear when the user's rights allow.
  void setButtonShown(const QString& caption, bool shown);
  void showRightsButtons(const chat::RightsButtons& shown);
  void focusEditor();

  bool giftSoundEnabled() const;
  bool flashEnabled() const;
  bool hornEnabled() const;

 Q_SIGNALS:
  void userMenuRequested(int userId, const QPoint& globalPos);
  void enterRoomRequested(proto::RoomId roomId);
  void privateMicRequested(int userId);
  void welcomeRequested(int userId);
  void roomNoticeRequested(const QString& text);
  void allClearRequested(int userId);
  void showGiftListRequested();
  void exchangeRequested();
  void rechargeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makeToolbar();
  void makeFloatingButtons();
  // Shows the floating buttons over the screen under `globalPos`, or hides them.
  void placeFloatingButtons(const QPoint& globalPos);
  void showScrollState();
  void showRoleWindow();
  void openPhraseEditor();
  void loadFontConfig();
  void saveFontConfig();
  void applyPublicBackground();
  void placeGamePanel();
  QToolButton* addTool(QWidget* bar, const QString& caption, const QString& picture);
  void wireScreen(ChatScreen* screen);
  void sendFromEditor();
  void refreshRecipients();
  void chooseFont();
  void chooseColour();
  void showEmotionPicker(const QPoint& at);
  void showWordMenu(bool flowers, const QPoint& at);
  void showSettingsMenu(const QPoint& at);
  void showPhraseMenu(const QPoint& at);
  void openRoomNotice();

  session::ChatController& chat_;
  Options options_;
  std::unique_ptr<chat::ChatSettings> settings_;
  ChatScreen* public_ = nullptr;
  ChatScreen* private_ = nullptr;
  ChatEditor* editor_ = nullptr;
  QComboBox* recipients_ = nullptr;
  QCheckBox* whisper_ = nullptr;
  QPushButton* send_ = nullptr;
  std::vector<QToolButton*> tools_;
  PictureButton* game_ = nullptr;
  QPointer<ChatGamePanel> gamePanel_;
  QWidget* input_ = nullptr;
  QToolButton* floatScroll_ = nullptr;
  QToolButton* floatClear_ = nullptr;
  ChatScreen* floatTarget_ = nullptr;
  QTimer* floatTimer_ = nullptr;
  QPointer<ChatRoleWindow> roleWindow_;
  std::unique_ptr<chat::Shortcut> ownPhrases_;
  chat::Shortcut* phrases_ = nullptr;
  std::int32_t roomNumber_ = 0;
};

}  // namespace gui::room
