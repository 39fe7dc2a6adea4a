#pragma once
// ChatGamePanel: the chat frame's game panel (object name "pnlGame"), the egg game's web page
// laid over the chat screens. The page may only ask to close ("quit" by its command link or
// by posting the message); see GamePage.

#include <QWebEngineView>
#include <cstdint>
#include <memory>

class QWebEngineProfile;

namespace gui::games {
class GamePage;
}  // namespace gui::games

namespace gui::room {

class ChatGamePanel : public QWebEngineView {
  Q_OBJECT
 public:
  // Opens `address` (the egg page with the user's identity) at once.
  ChatGamePanel(QWidget* parent, std::int32_t ownUserId, const QUrl& address);
  ~ChatGamePanel() override;

  games::GamePage* gamePage() const { return page_.get(); }

 Q_SIGNALS:
  void quitRequested();

 private:
  // The page goes before its profile.
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<games::GamePage> page_;
};

}  // namespace gui::room
