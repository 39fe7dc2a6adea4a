#pragma once
// The administration desk's windows in a room: the settings dialog (made on the first
// settings record, refilled by every later one, kept until the room closes), the lines and
// the welcome preview that go to the chat frame, and the message boxes. The room window owns
// it and hands its lines and HTML to the chat frame through the two functions.

#include <QPointer>
#include <functional>
#include <string>

#include "session/admin/admin_desk.h"
#include "session/admin/admin_view.h"

class QWidget;

namespace gui::room {

class RoomSettingsDialog;

class AdminWindows : public session::AdminView {
 public:
  struct Sinks {
    std::function<void(const session::SystemLine&)> line;
    // The owner's welcome line in a style, as the chat shows it.
    std::function<void(const std::string& style, const std::string& text)> welcomePreview;
  };
  AdminWindows(QWidget& parent, Sinks sinks) : parent_(parent), sinks_(std::move(sinks)) {}
  ~AdminWindows() override;
  // The desk the dialog's buttons call; set once, before any record arrives.
  void setDesk(session::AdminDesk& desk) { desk_ = &desk; }
  RoomSettingsDialog* settingsDialog() const;

  void showLine(const session::SystemLine& line) override;
  void showSettings(const session::RoomSettingsModel& model) override;
  void listsChanged(const session::AdminLists& lists) override;
  void viceOwnersChanged(const std::vector<std::uint32_t>& viceOwners) override;
  void previewWelcome(const std::string& style, const std::string& text) override;
  void showMessageBox(const std::string& caption, const std::string& text) override;

 private:
  QWidget& parent_;
  Sinks sinks_;
  session::AdminDesk* desk_ = nullptr;
  QPointer<RoomSettingsDialog> dialog_;
};

}  // namespace gui::room
