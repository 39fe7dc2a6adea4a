/*
 * Shows a chat screen model's HTML lines in a web view that loads nothing but files from the
 * program folder. Each ChatScreen owns its own profile. The profile's scheme handler serves only
 * files under Picture or the one style sheet, and its interceptor blocks every other scheme and
 * counts the refusals. The screen becomes the model's sink and loads a fixed, empty page once;
 * until that load finishes the sink calls do nothing, and onLoadFinished then replays the model's
 * rows and background. Link clicks never navigate: ChatPage turns them into link values, which
 * ChatScreen dispatches into its user, room, private-mic and welcome signals.
 */
#include "gui/room/chat_screen.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <atomic>

#include "chat/chat_line.h"

namespace gui::room {

namespace {

// The only host the scheme handler answers; the page's base address and every pageUrlOf address
// use it.
constexpr const char* kHost = "app";
// A picture or style sheet larger than this is not one of ours.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

// default-src 'none' refuses everything not named; pictures and the style sheet come only
// from our scheme, and no script of any kind runs.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'none'; object-src 'none'; frame-src 'none'; "
    "img-src rcchat:; style-src rcchat: 'unsafe-inline'; font-src 'none'; media-src 'none'; "
    "connect-src 'none'; base-uri 'none'; form-action 'none'";

// JSON escapes quotes, backslashes and control characters, so text such as a'b"c becomes
// ["a'b\"c"][0], which the script reads back unchanged.
QString jsString(const QString& text) {
  // A JSON array of one string is a valid script literal; [0] takes the string out.
  return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)) + "[0]";
}

// Serves the style sheet and the pictures below the program folder, nothing else.
class ChatSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  // If the Picture folder does not exist, canonicalPath is empty and pictures_ is just "/"; the
  // size check in requestStarted keeps that from admitting the whole file system. A missing style
  // sheet leaves styleSheet_ empty, which matches nothing.
  ChatSchemeHandler(const QString& programFolder, const QString& styleSheet, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent),
        pictures_(QDir(programFolder + "Picture").canonicalPath() + "/"),
        styleSheet_(QFileInfo(programFolder + styleSheet).canonicalFilePath()) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    // Any host other than "app" is refused before the path is looked at.
    if (url.host() != kHost) return job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    // The real path behind links and "..", so nothing outside the two places is served.
    const QFileInfo info(url.path(QUrl::FullyDecoded));
    const QString real = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a missing file fails here as
    // not found.
    const bool allowed = !real.isEmpty() && info.isFile() &&
                         ((pictures_.size() > 1 && real.startsWith(pictures_)) ||
                          (!styleSheet_.isEmpty() && real == styleSheet_));
    // Files over 8 MiB are refused with the same not-found error as files outside the two allowed
    // places.
    if (!allowed || info.size() > kMaxFileBytes) {
      return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    auto* buffer = new QBuffer(job);  // owned by the job
    buffer->setData(file.readAll());
    // The MIME type is chosen from the real file, so the page gets a picture or CSS type it can
    // use.
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(real).name().toUtf8();
    job->reply(mime, buffer);
  }

 private:
  QString pictures_;
  QString styleSheet_;
};

// Refuses every request that is not for our scheme (or the page itself).
class ChatInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    // The page's own scheme passes, as do data and about addresses; every other scheme, including
    // http and file, is blocked and counted.
    if (scheme == kChatScheme || scheme == "data" || scheme == "about") return;
    info.block(true);
    refused.fetch_add(1);
  }
  // Atomic, so refusedRequests can read the count while requests are being intercepted.
  std::atomic<int> refused{0};
};

}  // namespace

// An off-the-record profile per screen: no cache, no cookies, our scheme and our gatekeeper.
class ChatProfile : public QWebEngineProfile {
 public:
  // Made with no storage name, the profile is off the record; the scheme handler and the
  // interceptor are its children and go with it.
  ChatProfile(const QString& programFolder, const QString& styleSheet, QObject* parent)
      : QWebEngineProfile(parent) {
    setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    installUrlSchemeHandler(kChatScheme, new ChatSchemeHandler(programFolder, styleSheet, this));
    interceptor_ = new ChatInterceptor(this);
    setUrlRequestInterceptor(interceptor_);
  }
  int refused() const { return interceptor_->refused.load(); }

 private:
  ChatInterceptor* interceptor_ = nullptr;
};

void registerChatScheme() {
  // An unknown scheme name gives back a scheme with an empty name, so this returns early only when
  // "rcchat" is already registered, and a second call does nothing.
  if (QWebEngineUrlScheme::schemeByName(kChatScheme).name() == kChatScheme) return;
  QWebEngineUrlScheme scheme(kChatScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

ChatPage::ChatPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool ChatPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // The flag is used up by the first main-frame navigation that is not a link click, which is the
  // setHtml load; any later load falls through and is refused.
  if (isMainFrame && ownLoadPending_ && type != NavigationTypeLinkClicked) {
    ownLoadPending_ = false;
    return true;
  }
  // A link is read for its value and never followed; nothing else navigates either, so
  // the screen can never be led away from its page.
  const QString text = QUrl::fromPercentEncoding(url.toEncoded()).trimmed();
  const std::string value = chat::linkValueOf(text.toStdString());
  if (!value.empty()) Q_EMIT linkValueClicked(QString::fromStdString(value));
  return false;
}

ChatScreen::ChatScreen(QWidget* parent, chat::ScreenModel& model, const QString& programFolder,
                       const QString& styleSheet)
    : QWebEngineView(parent), model_(model), programFolder_(programFolder) {
  // Neither the profile nor the page has a Qt parent; the unique_ptr members own them, and their
  // declaration order deletes the page first.
  profile_ = std::make_unique<ChatProfile>(programFolder, styleSheet, nullptr);
  page_ = std::make_unique<ChatPage>(profile_.get(), nullptr);
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  setPage(page_.get());
  connect(page_.get(), &QWebEnginePage::loadFinished, this, &ChatScreen::onLoadFinished);
  connect(page_.get(), &ChatPage::linkValueClicked, this, &ChatScreen::onLinkValue);
  // Becoming the sink before the page loads is harmless: the sink methods return early until
  // loaded_ is set, and the rows stay in the model for the replay.
  model_.setSink(this);

  // With a style sheet, the body margin is 0px and the sheet is linked through pageUrlOf; without
  // one, the page uses a 2px margin and no link.
  const bool haveStyle = QFileInfo(programFolder + styleSheet).isFile();
  const QString html =
      QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                     "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">%2</head>"
                     "<body style=\"border-style:none;margin:%3;word-break:break-all;"
                     "word-wrap:break-word;background-color:#FFFFFF;overflow:auto\"></body></html>")
          .arg(QString::fromLatin1(kPolicy),
               haveStyle ? "<link rel=\"stylesheet\" href=\"" +
                               pageUrlOf((programFolder + styleSheet).toStdString()) + "\">"
                         : QString(),
               haveStyle ? "0px" : "2px");
  // Must come before setHtml, or acceptNavigationRequest would refuse the screen's own page.
  page_->expectOwnLoad();
  page_->setHtml(html, QUrl(QString(kChatScheme) + "://" + kHost + "/"));
}

ChatScreen::~ChatScreen() {
  // Unhooks from the model first, so no sink call reaches a screen that is being destroyed; then
  // the view lets go of the page.
  model_.setSink(nullptr);
  setPage(nullptr);
}

int ChatScreen::refusedRequests() const { return profile_->refused(); }

QString ChatScreen::pageUrlOf(const std::string& file) const {
  const QString path = QDir::cleanPath(QString::fromStdString(file));
  return QString(kChatScheme) + "://" + kHost +
         QString::fromLatin1(QUrl::toPercentEncoding(path.startsWith('/') ? path : "/" + path, "/"));
}

// Scripts run in the application world, apart from the page's content, so page scripts can stay
// switched off.
void ChatScreen::run(const QString& script) {
  page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void ChatScreen::runOwnScript(const QString& script, const std::function<void(const QVariant&)>& done) {
  page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, done);
}

void ChatScreen::onLoadFinished(bool ok) {
  // Failed loads and any second finished load are ignored, so the replay happens only once.
  if (!ok || loaded_) return;
  loaded_ = true;
  // Lines that came before the page show now, in one insertion.
  QString all;
  for (const std::string& row : model_.rows()) all += QString::fromStdString(row);
  // Three rows already in the model go in as one insertAdjacentHTML call, not three, and the
  // model's autoScroll decides whether the view jumps to the bottom.
  if (!all.isEmpty()) lineAppended(all.toStdString(), model_.autoScroll);
  if (!model_.background().empty()) backgroundChanged(model_.background());
  Q_EMIT pageReady();
}

void ChatScreen::screenCleared() {
  // Only the body's content is emptied; the background is a body style, so it stays.
  if (loaded_) run("document.body.innerHTML='';");
}

void ChatScreen::lineAppended(const std::string& html, bool scroll) {
  if (!loaded_) return;
  // With scroll set, the view moves to the bottom after the insert; without it, the reader's
  // position is kept.
  run("(function(){var b=document.body;b.insertAdjacentHTML('beforeend'," +
      jsString(QString::fromStdString(html)) + ");" +
      (scroll ? "window.scrollTo(0,b.scrollHeight);" : "") + "})();");
}

void ChatScreen::backgroundChanged(const std::string& file) {
  if (!loaded_) return;
  // The address is percent-encoded, so it holds no quote.
  const QString image = file.empty() ? QString("none") : "url(\"" + pageUrlOf(file) + "\")";
  run("document.body.style.backgroundImage=" + jsString(image) + ";");
}

void ChatScreen::onLinkValue(const QString& value) {
  // Without an own-id source, 0 is passed as the user's own id.
  const chat::LinkAction action = chat::dispatchLink(value.toStdString(), ownUserId_ ? ownUserId_() : 0);
  switch (action.kind) {
    case chat::LinkAction::Kind::kSelectUser: Q_EMIT userLinkClicked(action.id, action.openUserMenu); break;
    case chat::LinkAction::Kind::kEnterRoom: Q_EMIT roomLinkClicked(action.id); break;
    case chat::LinkAction::Kind::kRequestVideo: Q_EMIT privateMicLinkClicked(action.id); break;
    case chat::LinkAction::Kind::kWelcome: Q_EMIT welcomeLinkClicked(action.id); break;
    // A value that dispatches to nothing is dropped without a signal.
    case chat::LinkAction::Kind::kNone: break;
  }
}

void ChatScreen::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction("复制(&C)", this, [this] { page_->triggerAction(QWebEnginePage::Copy); });
  menu.addAction("全选(&A)", this, [this] { page_->triggerAction(QWebEnginePage::SelectAll); });
  menu.addSeparator();
  // Clearing goes through the model, not the page, so the model decides what the screens show
  // next.
  menu.addAction("清屏(&L)", this, [this] { model_.clearAll(); });
  menu.exec(event->globalPos());
}

void ChatScreen::enterEvent(QEnterEvent* event) {
  QWebEngineView::enterEvent(event);
  // The owner learns which screen the mouse is over from this and from mouseLeft.
  Q_EMIT mouseEntered();
}

void ChatScreen::leaveEvent(QEvent* event) {
  QWebEngineView::leaveEvent(event);
  Q_EMIT mouseLeft();
}

}  // namespace gui::room
