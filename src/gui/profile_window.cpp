/*
 * Hosts the personal-details page in a web view whose page allows only http and https loads of the
 * start address's origin, and captures what the user submits through the page's profile form. A
 * main-frame form submission is first refused. A script then reads the nick and password, and the
 * form is sent again with a flag that lets that one navigation through.
 */
#include "gui/profile_window.h"

#include <QVBoxLayout>
#include <QVariant>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace gui {

namespace {

QString originOf(const QUrl& url) {
  return url.scheme().toLower() + "://" + url.host().toLower() + ":" + QString::number(url.port(-1));
}

// Read in a world of the window's own, so the page's scripts (it runs none) could neither
// see nor replace it.
constexpr const char* kReadForm =
    "(function(){var f=document.forms.profile;"
    "if(!f||!f.elements.nick)return null;"
    "return [String(f.elements.nick.value),"
    "f.elements.password?String(f.elements.password.value):''];})()";
constexpr const char* kSendForm = "document.forms.profile.submit();";

}  // namespace

ProfilePage::ProfilePage(const QUrl& home, QObject* parent)
    : QWebEnginePage(parent), origin_(originOf(home)) {}

bool ProfilePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  const QString scheme = url.scheme().toLower();
  if ((scheme != "http" && scheme != "https") || originOf(url) != origin_) return false;
  if (!isMainFrame) return true;
  // The flag lets exactly one main-frame navigation through: the resubmission started below.
  if (resending_) {
    resending_ = false;
    return true;
  }
  if (type != NavigationTypeFormSubmitted) return true;
  // Hold the post until the fields are read, then send the same form again.
  runJavaScript(kReadForm, QWebEngineScript::ApplicationWorld, [this](const QVariant& result) {
    const QVariantList fields = result.toList();
    // Anything but a two-element list, such as null when the form or its nick field is missing,
    // leaves the post unsent and typed_ unchanged.
    if (fields.size() != 2) return;
    typed_ = session::ProfileTyped{fields[0].toString().toStdString(), fields[1].toString().toStdString()};
    resending_ = true;
    runJavaScript(kSendForm, QWebEngineScript::ApplicationWorld);
  });
  return false;
}

ProfileWindow::ProfileWindow(const QString& url, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(kObjectName);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("个人资料");
  resize(420, 360);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new QWebEngineView(this);
  page_ = new ProfilePage(QUrl(url), view_);
  view_->setPage(page_);
  column->addWidget(view_);
  view_->load(QUrl(url));
}

}  // namespace gui
