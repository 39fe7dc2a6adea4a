/*
 * Hands each navigation to the hall's mayLoad callback before the engine's own decision. The
 * callback gets the decoded address, the page being left, the frame kind, whether a link was
 * followed and the last input tick.
 */
#include "gui/hall_page.h"

#include <QUrl>

namespace gui {

HallPage::HallPage(QObject* parent, std::function<bool(const session::PageNavigation&)> mayLoad)
    : QWebEnginePage(parent), mayLoad_(std::move(mayLoad)) {}

bool HallPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  session::PageNavigation nav;
  // The page writes game names in its own text; links arrive percent-encoded.
  nav.url = QUrl::fromPercentEncoding(url.toEncoded()).toStdString();
  nav.fromUrl = this->url().toString().toStdString();
  nav.mainFrame = isMainFrame;
  nav.linkClicked = type == QWebEnginePage::NavigationTypeLinkClicked;
  nav.lastUserInput = lastUserInput_;
  // A refusal stops the navigation here; without a callback, every navigation goes on to the base
  // class.
  if (mayLoad_ && !mayLoad_(nav)) return false;
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

}  // namespace gui
