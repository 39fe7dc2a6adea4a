#pragma once
// HallPage: the hall's web page. Every navigation is first offered to the hall with what the
// engine knows of it (main frame or not, a followed link or not, the page it leaves) and when
// the user last clicked or typed into the view; the hall takes or refuses its own link
// schemes and lets ordinary addresses load.

#include <QWebEnginePage>
#include <functional>
#include <optional>

#include "session/hall/hall_link_gate.h"

namespace gui {

class HallPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // `mayLoad(navigation)` returns whether the page may load the address.
  HallPage(QObject* parent, std::function<bool(const session::PageNavigation&)> mayLoad);

  // The user clicked or typed into the view (the tick of the last time).
  void userInput(base::TickMs now) { lastUserInput_ = now; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  std::function<bool(const session::PageNavigation&)> mayLoad_;
  std::optional<base::TickMs> lastUserInput_;
};

}  // namespace gui
