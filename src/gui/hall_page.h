#pragma once
// The hall page's web page: every navigation is first offered to the hall, which takes the
// room, web-game and games-centre links and lets every other address load.

#include <QWebEnginePage>
#include <functional>

namespace gui {

class HallPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // `takeLink(url)` returns true when the hall handled the address.
  HallPage(QObject* parent, std::function<bool(const QString&)> takeLink);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  std::function<bool(const QString&)> takeLink_;
};

}  // namespace gui
