#pragma once
// What the administration desk tells its window: chat lines, the settings dialog (created on
// the first settings record, refilled by every later one), the user-management lists, the
// welcome preview and the message boxes. Every member has a do-nothing default.

#include <string>

#include "session/admin/admin_lists.h"
#include "session/admin/admin_settings.h"
#include "session/room/system_line.h"

namespace session {

class AdminView {
 public:
  virtual ~AdminView() = default;
  virtual void showLine(const SystemLine& line) { (void)line; }
  // Opens (or refills) the settings dialog on its first page.
  virtual void showSettings(const RoomSettingsModel& model) { (void)model; }
  // The dialog's lists or its vice owners changed.
  virtual void listsChanged(const AdminLists& lists) { (void)lists; }
  virtual void viceOwnersChanged(const std::vector<std::uint32_t>& viceOwners) {
    (void)viceOwners;
  }
  // `PreviewCallBack`: the owner's welcome line in the given style, shown in the chat.
  virtual void previewWelcome(const std::string& style, const std::string& text) {
    (void)style;
    (void)text;
  }
  virtual void showMessageBox(const std::string& caption, const std::string& text) {
    (void)caption;
    (void)text;
  }
};

}  // namespace session
