/*
 * Implements the session's AdminView for a room. Lines and welcome previews are forwarded to the
 * owner's sink functions, and message boxes are shown. One settings dialog is made on demand and
 * held through a QPointer, so the later calls skip it if Qt has already deleted it.
 */
#include "gui/room/admin_windows.h"

#include <QMessageBox>

#include "gui/room/room_settings_dialog.h"

namespace gui::room {

// Deleting a null pointer does nothing, so a dialog that is already gone is fine here.
AdminWindows::~AdminWindows() { delete dialog_.data(); }

RoomSettingsDialog* AdminWindows::settingsDialog() const { return dialog_.data(); }

void AdminWindows::showLine(const session::SystemLine& line) {
  if (sinks_.line) sinks_.line(line);
}

void AdminWindows::showSettings(const session::RoomSettingsModel& model) {
  // Without a desk, settings records are dropped; the dialog is built on the desk.
  if (!desk_) return;
  if (!dialog_) dialog_ = new RoomSettingsDialog(&parent_, *desk_);
  // The Window flag makes the parented dialog a separate top-level window.
  dialog_->setWindowFlag(Qt::Window);
  dialog_->load(model);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

// Lists that arrive before the first settings record are dropped.
void AdminWindows::listsChanged(const session::AdminLists& lists) {
  if (dialog_) dialog_->showLists(lists);
}

void AdminWindows::viceOwnersChanged(const std::vector<std::uint32_t>& viceOwners) {
  if (dialog_) dialog_->showViceOwners(viceOwners);
}

void AdminWindows::previewWelcome(const std::string& style, const std::string& text) {
  if (sinks_.welcomePreview) sinks_.welcomePreview(style, text);
}

// open() does not block. WA_DeleteOnClose frees the box when it closes.
void AdminWindows::showMessageBox(const std::string& caption, const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(caption),
                              QString::fromStdString(text), QMessageBox::Ok, &parent_);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace gui::room
