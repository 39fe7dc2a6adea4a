#pragma once
// Room administration without a window: the settings dialog's model and its requests, the
// user-management lists, vice owners, black users and black IPs, notices and force clear,
// with the check each request passes first and the line each refusal shows; and every
// answer and broadcast of the room server about them (managers, bans, put-outs, role
// changes). It is the room's administration hook; the window (or a tool) owns it and draws
// what AdminView is told. Requests about a user from the user menu (put out, ban, managers)
// go through RoomSession::sendUserCommand, which this desk uses for the dialog's managers too.

#include <cstdint>
#include <optional>
#include <string>

#include "session/admin/admin_lists.h"
#include "session/admin/admin_settings.h"
#include "session/admin/admin_view.h"
#include "session/room/room_hooks.h"

namespace session {

class RoomSession;

class AdminDesk : public RoomAdminHooks {
 public:
  explicit AdminDesk(AdminView& view) : view_(view) {}
  // The room this desk serves; it is created with the desk as its administration hook.
  void attach(RoomSession& room) { room_ = &room; }

  // --- the settings dialog
  // `btnSetRoom`: asks for the settings when the own rights allow it.
  void openSettings();
  // "确定" / "应用": saves the record built from the dialog's fields.
  void saveSettings(const RoomSettingsModel& model);
  // "字体": each preview shows the owner's welcome line in the style tried; OK sets it.
  void previewWelcomeStyle(const std::string& style, const std::string& welcomeText);
  void setWelcomeStyle(const std::string& style);
  // Opening the page "用户管理": the four lists are emptied and asked for again.
  void loadLists();
  // The dialog exists from the first settings record until the room ends.
  const std::optional<RoomSettingsModel>& settings() const { return settings_; }
  const AdminLists& lists() const { return lists_; }

  // --- the dialog's user operations (ids from TfrmAddUser or a selected row; ≤ 0 ignored)
  void addManager(std::int64_t userId);
  void removeManager(std::int64_t userId);
  void removeTempManager(std::int64_t userId);
  void addViceOwner(std::int64_t userId);
  void removeViceOwner(std::int64_t userId);
  void addBlackUser(std::int64_t userId);
  void removeBlackUser(std::int64_t userId);
  // `OnBlackIP_Modify`: add a range (entry id 0) or delete an entry by its id.
  void addBlackIP(std::uint32_t first, std::uint32_t last);
  void removeBlackIP(std::uint32_t entryId);

  // --- the chat frame's administration
  void postNotice(const std::string& text);
  // The clear-all button: the question TfrmReqAllclear asks, or nothing when refused.
  std::optional<std::string> askForceClear(std::uint32_t userId);
  // "确认" of that question.
  void confirmForceClear(std::uint32_t userId);

  // --- the room's records
  RC_ROOM_ADMIN_RECORDS(RC_ROOM_HANDLER)

 private:
  bool ready() const;
  proto::Rights rights() const;
  bool isOwn(std::int64_t userId) const;
  const proto::RoomUser* listed(std::uint32_t userId) const;
  // "nick(id" of a listed user; the operator 0 is the system, "大家".
  std::string person(std::uint32_t userId) const;
  void line(int kind, ChatScreen screen, const std::string& text);
  void refuse(const char* text) { line(1, ChatScreen::Private, text); }
  void send(const proto::Bytes& record);
  void roleChanged(std::uint32_t command, std::uint32_t operatorId, std::uint32_t userId,
                   const proto::RoleBlock& role, std::int16_t roleExtra,
                   const proto::Rights& roleRights);
  void setViceOwner(std::int64_t userId, std::int16_t operation, const char* refusal);
  void listsChanged() { if (settings_) view_.listsChanged(lists_); }

  AdminView& view_;
  RoomSession* room_ = nullptr;
  std::optional<RoomSettingsModel> settings_;
  AdminLists lists_;
};

}  // namespace session
