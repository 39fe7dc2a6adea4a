#pragma once
// GameCentreWindow (form TfrmGameCentre, object name "frmGameCentre"): the games window, one
// per process, a tab per game of the operator's games list over one web view of the chosen
// game. Every showing fetches the list again and starts at the first game; closing hides the
// window and leaves the game for "about:blank". A game's "webgame:" report goes to the
// callback its creator gives (the hall's, which sends it to the hall server); nothing else
// of a game page reaches the program (GamePage).

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "session/games/game_config.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTabBar;
class QWebEngineProfile;
class QWebEngineView;

namespace session {
struct HallShared;
}  // namespace session

namespace gui::games {

class GamePage;

class GameCentreWindow : public QWidget {
  Q_OBJECT
 public:
  // The hall's web-game callback: game name and the page's two numbers.
  using WebGame =
      std::function<void(const std::string& gameName, std::int32_t valueA, std::int32_t valueB)>;
  static constexpr const char* kLoadFailedText = "游戏页面加载失败，请稍后再试。";

  // `shared` gives the own user and the games list address at every showing.
  GameCentreWindow(const session::HallShared& shared, WebGame webGame);
  ~GameCentreWindow() override;

  // FormShow: caption, the list fetched again, one tab per game, the first game opened. A
  // window already shown is only raised.
  void showCentre();

  QTabBar* tabs() const { return tabGame_; }
  QWebEngineView* view() const { return wbGame_; }
  GamePage* page() const { return page_.get(); }
  QLabel* loadFailedLabel() const { return lblFailed_; }
  const session::games::GameConfig& config() const { return config_; }

 Q_SIGNALS:
  // The list was fetched and its tabs made (none when it could not be read).
  void listShown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fetchList();
  void listArrived(QNetworkReply* reply);
  void tabGameChange(int index);
  void placeFailedLabel();

  const session::HallShared& shared_;
  WebGame webGame_;
  session::games::GameConfig config_;
  std::string listUrl_;  // the address the shown list came from
  QTabBar* tabGame_ = nullptr;
  QWebEngineView* wbGame_ = nullptr;
  QLabel* lblFailed_ = nullptr;
  QNetworkAccessManager* network_ = nullptr;
  QNetworkReply* pending_ = nullptr;
  // The page goes before its profile.
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<GamePage> page_;
};

}  // namespace gui::games
