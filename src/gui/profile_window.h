#pragma once
// ProfileWindow (object name "frmProfile"): the personal-details window. It shows the
// operator's details page and remembers what the user sent with its form (the page's form
// "profile" with the fields "nick" and "password"), because the hall's answer to the save
// (19022) says only whether it worked: the own record then takes the sent values. The page
// may load only addresses of its own origin; it opens no other window.

#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>
#include <optional>

#include "session/hall/profile_edit.h"

class QWebEngineView;

namespace gui {

class ProfilePage : public QWebEnginePage {
  Q_OBJECT
 public:
  ProfilePage(const QUrl& home, QObject* parent);
  const std::optional<session::ProfileTyped>& typed() const { return typed_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  QString origin_;
  std::optional<session::ProfileTyped> typed_;
  // The form was read and is sent again by the window itself.
  bool resending_ = false;
};

class ProfileWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kObjectName = "frmProfile";
  ProfileWindow(const QString& url, QWidget* parent);

  const std::optional<session::ProfileTyped>& typed() const { return page_->typed(); }
  QWebEngineView* view() const { return view_; }

 private:
  QWebEngineView* view_ = nullptr;
  ProfilePage* page_ = nullptr;
};

}  // namespace gui
