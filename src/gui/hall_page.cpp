#include "gui/hall_page.h"

#include <QUrl>

namespace gui {

HallPage::HallPage(QObject* parent, std::function<bool(const QString&)> takeLink)
    : QWebEnginePage(parent), takeLink_(std::move(takeLink)) {}

bool HallPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // The page writes game names in its own text; links arrive percent-encoded.
  const QString address = QUrl::fromPercentEncoding(url.toEncoded());
  if (takeLink_ && takeLink_(address)) return false;
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

}  // namespace gui
