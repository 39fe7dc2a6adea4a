#pragma once
// One chat screen (public or private) on a web view. The window does not build these itself:
// ChatFrame makes both over the chat controller's screen models. Before the QApplication
// exists, main() calls registerChatScheme() once.
//
// The page runs nothing of the lines it shows. Scripts of the page are off and a
// Content-Security-Policy forbids them again; our own updates run in an isolated world
// (insertAdjacentHTML of sanitized HTML). Nothing leaves the machine: the page, its style
// sheet and its pictures come from the program folder through the "rcchat" scheme, and a
// request interceptor refuses every other address. No navigation ever happens: a click on
// a link is read as a link value and reported through the signals below.

#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chat/screen_model.h"
#include "proto/room_id.h"

class QWebEngineProfile;

namespace gui::room {

inline constexpr const char* kChatScheme = "rcchat";

// Makes the "rcchat" scheme known to the web engine; call before the QApplication is made.
void registerChatScheme();

class ChatProfile;

class ChatPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ChatPage(QWebEngineProfile* profile, QObject* parent);
  // The next main-frame load is our own page; every other navigation is refused.
  void expectOwnLoad() { ownLoadPending_ = true; }

 Q_SIGNALS:
  void linkValueClicked(const QString& value);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  bool ownLoadPending_ = false;
};

class ChatScreen : public QWebEngineView, public chat::ScreenSink {
  Q_OBJECT
 public:
  // `programFolder` ends with '/'. The model must outlive the screen; the screen becomes its
  // sink and shows what it already holds once the page has loaded. `styleSheet` names the
  // page's style sheet below the program folder (the luxury strip has its own).
  ChatScreen(QWidget* parent, chat::ScreenModel& model, const QString& programFolder,
             const QString& styleSheet = QStringLiteral("CSS/Style.css"));
  ~ChatScreen() override;

  chat::ScreenModel& model() { return model_; }
  bool pageLoaded() const { return loaded_; }
  // Where the own user id is held: clicks on the own name do nothing.
  void readOwnUserIdFrom(std::function<std::int32_t()> source) { ownUserId_ = std::move(source); }
  // Requests the interceptor refused since the screen was made.
  int refusedRequests() const;

  // chat::ScreenSink
  void screenCleared() override;
  void lineAppended(const std::string& html, bool scroll) override;
  void backgroundChanged(const std::string& file) override;

  // Runs our own script on the page (isolated from the page's content); tests read the DOM
  // back through it.
  void runOwnScript(const QString& script, const std::function<void(const QVariant&)>& done);

 Q_SIGNALS:
  void pageReady();
  // A user's name: select him; `openMenu` for anybody but everybody.
  void userLinkClicked(int userId, bool openMenu);
  void roomLinkClicked(proto::RoomId roomId);
  void privateMicLinkClicked(int userId);
  void welcomeLinkClicked(int userId);
  void mouseEntered();
  void mouseLeft();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void onLoadFinished(bool ok);
  void onLinkValue(const QString& value);
  void run(const QString& script);
  QString pageUrlOf(const std::string& file) const;

  chat::ScreenModel& model_;
  QString programFolder_;
  // The page goes before its profile: members are destroyed in reverse order.
  std::unique_ptr<ChatProfile> profile_;
  std::unique_ptr<ChatPage> page_;
  bool loaded_ = false;
  std::function<std::int32_t()> ownUserId_;
};

}  // namespace gui::room
