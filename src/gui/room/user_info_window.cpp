/*
 * Builds the profile dialog from a session::ProfileSheet and keeps at most one such dialog per
 * user. The constructor turns the sheet's basic and contact rows into two tab pages of label/value
 * form rows, naming each value label after its row label so valueOf() can find it.
 * UserInfoWindows::show() asks open_ whether the user's dialog may open; when it may not and a
 * live window for that user is in the map, that window is raised instead. Each new window reports
 * its destruction back, which clears both open_ and the map entry; the destructor cuts that report
 * before deleting what is left.
 */
#include "gui/room/user_info_window.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/plain_label.h"

namespace gui::room {

namespace {

constexpr int kWidth = 340;
constexpr int kLabelColumn = 72;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Each value label takes its row label as object name, which valueOf() later looks up with
// findChild across both pages.
QWidget* page(const std::vector<session::ProfileRow>& rows, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* form = new QFormLayout(w);
  form->setLabelAlignment(Qt::AlignRight);
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  for (const session::ProfileRow& row : rows) {
    QLabel* label = plainLabel(q(row.label), w);
    label->setMinimumWidth(kLabelColumn);
    // Another user's words: plain text, selectable, wrapped inside the page.
    QLabel* value = plainLabel(q(row.value), w);
    value->setObjectName(q(row.label));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, value);
  }
  return w;
}

}  // namespace

UserInfoWindow::UserInfoWindow(QWidget* parent, const session::ProfileSheet& sheet)
    : QDialog(parent), userId_(sheet.userId) {
  setObjectName("frmUserInfo");
  // Closing deletes the dialog, and its destroyed signal then removes it from UserInfoWindows.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(session::kProfileCaption));
  setMinimumWidth(kWidth);
  pages_ = new QTabWidget(this);
  pages_->addTab(page(sheet.basic, pages_), QString::fromUtf8(session::kProfileBasicTab));
  pages_->addTab(page(sheet.contact, pages_), QString::fromUtf8(session::kProfileContactTab));
  auto* close = new QPushButton(tr("关闭"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto* column = new QVBoxLayout(this);
  column->addWidget(pages_);
  column->addWidget(close, 0, Qt::AlignRight);
}

QString UserInfoWindow::valueOf(const QString& label) const {
  const auto* value = pages_->findChild<QLabel*>(label);
  return value ? value->text() : QString();
}

UserInfoWindows::~UserInfoWindows() {
  // Their end must not reach back into this object as it goes.
  const auto windows = std::move(windows_);
  windows_.clear();
  for (const auto& [id, window] : windows) {
    // A QPointer is null once its dialog has already freed itself, so such entries are skipped.
    if (!window) continue;
    QObject::disconnect(window, nullptr, &owner_, nullptr);
    delete window.data();
  }
}

UserInfoWindow* UserInfoWindows::show(const proto::UserProfile& profile) {
  // When open_.open() returns false but no live window is found for the user, a new dialog is
  // still built below.
  if (!open_.open(profile.userId)) {
    UserInfoWindow* open = find(profile.userId);
    if (open) {
      open->raise();
      open->activateWindow();
      return open;
    }
  }
  auto* window = new UserInfoWindow(&owner_, session::profileSheet(profile));
  // The flag makes the dialog a top-level window of its own while owner_ stays its QObject parent.
  window->setWindowFlag(Qt::Window);
  const std::uint32_t id = profile.userId;
  // Connected with owner_ as context, which is what the destructor disconnects before deleting the
  // remaining windows.
  QObject::connect(window, &QObject::destroyed, &owner_, [this, id] {
    open_.closed(id);
    windows_.erase(id);
  });
  windows_[id] = window;
  window->show();
  return window;
}

UserInfoWindow* UserInfoWindows::find(std::uint32_t userId) const {
  const auto it = windows_.find(userId);
  return it == windows_.end() ? nullptr : it->second.data();
}

}  // namespace gui::room
