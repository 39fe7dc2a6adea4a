#pragma once
// GamePage: a game's web page, in the games window or the chat frame's game panel. The page
// runs its own scripts but reaches the program only through navigations, which its
// GamePageGate judges: a "webgame:" report (games window), "quit" (game panel), ordinary web
// addresses. It has no script bridge of its own; in the panel one script in a world of its
// own, which the page cannot reach, turns the page's window.postMessage("quit") into the
// panel's command link. No pop-ups, permissions, downloads or local files.

#include <QWebEnginePage>
#include <cstdint>
#include <memory>

#include "session/games/game_page_gate.h"

class QWebEngineProfile;

namespace gui::games {

// An off-the-record profile for game pages: nothing a game stores outlives the process, and
// nothing of the hall's or the chat's pages is shared with it.
std::unique_ptr<QWebEngineProfile> makeGameProfile();

class GamePage : public QWebEnginePage {
  Q_OBJECT
 public:
  using Host = session::games::GamePageGate::Host;

  GamePage(QWebEngineProfile* profile, Host host, std::int32_t ownUserId,
           QObject* parent = nullptr);

  // Navigations the gate refused so far (tests read it).
  int refused() const { return gate_.refused(); }

 Q_SIGNALS:
  // The page reported a result for the own user (games window).
  void reported(const QString& gameName, int valueA, int valueB);
  // The page asked to close (game panel).
  void quitRequested();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  void installMessageBridge();

  session::games::GamePageGate gate_;
};

}  // namespace gui::games
