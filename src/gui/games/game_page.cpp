#include "gui/games/game_page.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "base/clock.h"

namespace gui::games {
namespace {

// Runs in a world of its own: the page shares the DOM and its events with it, never its
// variables. Only a string the page's own window posts becomes a command, and only the
// panel's gate decides what the command does.
constexpr char kMessageBridge[] = R"js(
window.addEventListener("message", function (event) {
  if (event.source !== window || typeof event.data !== "string" || event.data.length > 32) return;
  location.href = "rcgame:" + encodeURIComponent(event.data);
});
)js";

}  // namespace

std::unique_ptr<QWebEngineProfile> makeGameProfile() {
  auto profile = std::make_unique<QWebEngineProfile>();
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  // A download a page starts is never accepted, so it never starts.
  return profile;
}

GamePage::GamePage(QWebEngineProfile* profile, Host host, std::int32_t ownUserId, QObject* parent)
    : QWebEnginePage(profile, parent), gate_(host, ownUserId) {
  QWebEngineSettings* s = settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
  s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
  s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  // The window says itself that a game did not load.
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  // Camera, microphone, location, notifications: a game gets none of them.
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, QWebEnginePage::Feature feature) {
            setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
          });
  if (host == Host::GamePanel) installMessageBridge();
}

void GamePage::installMessageBridge() {
  QWebEngineScript script;
  script.setName("rcgame-message-bridge");
  script.setSourceCode(QString::fromLatin1(kMessageBridge));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(false);
  scripts().insert(script);
}

bool GamePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // Game names are written in the page's own text; links arrive percent-encoded.
  const std::string target = QUrl::fromPercentEncoding(url.toEncoded()).toStdString();
  using V = session::games::GamePageGate::Verdict;
  switch (gate_.decide(base::SystemClock::instance().now(), target)) {
    case V::Load:
      return true;
    case V::Report: {
      const session::PageLink& r = gate_.report();
      Q_EMIT reported(QString::fromStdString(r.gameName), r.gameValueA, r.gameValueB);
      return false;
    }
    case V::Quit:
      Q_EMIT quitRequested();
      return false;
    case V::Refuse:
    case V::Invalid:
      break;
  }
  return false;
}

}  // namespace gui::games
