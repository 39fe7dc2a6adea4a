/*
 * Carries out room administration for one room session. Each request first checks that a room is
 * attached, not ended and has its user list, then checks the own rights, refusing with a private
 * line, and posts a built record through the room. Answer and broadcast handlers turn server
 * records into chat lines through admin_text. They also keep the settings model (settings_) and
 * the four user-management lists (lists_) in step with acknowledged changes. List answers are kept
 * only after a settings record has arrived, and role broadcasts go through applyRoleChange, which
 * may make the room refresh its control rights.
 */
#include "session/admin/admin_desk.h"

#include <algorithm>

#include "base/gbk.h"
#include "base/text.h"
#include "proto/record.h"
#include "proto/rights_rules.h"
#include "session/admin/admin_texts.h"
#include "session/admin/role_change.h"
#include "session/room/room_session.h"

namespace session {

namespace {

// Operation codes sent in RoomSetViceOwner and compared with the acknowledgement's operation
// field.
constexpr std::int16_t kViceOwnerAdd = 1;
constexpr std::int16_t kViceOwnerDelete = 2;

// Ids from the dialog must be positive and fit the 32-bit user id the records carry, so 0,
// negatives and values above 0xFFFFFFFF are dropped before the narrowing casts below.
bool validId(std::int64_t userId) { return userId > 0 && userId <= 0xFFFFFFFFll; }

// A settings text as the dialog takes it: tags removed, cut to the field's GBK bytes.
std::string settingsText(const std::string& text, std::size_t maxBytes) {
  // The text goes to GBK before cutting so the limit counts the field's bytes rather than UTF-8
  // bytes; a 60-character Chinese name is 120 GBK bytes and is cut for a 50-byte field, then
  // turned back to UTF-8 for display.
  return base::gbkToUtf8(base::gbkCut(base::utf8ToGbk(base::stripTags(text)), maxBytes));
}

}  // namespace

// --- helpers

bool AdminDesk::ready() const { return room_ && !room_->ended() && room_->users(); }

// Called only after ready() has passed, because it dereferences the room and its user list without
// checking.
proto::Rights AdminDesk::rights() const { return room_->users()->effectiveRights(); }

// Takes the 64-bit dialog id so it can be compared before narrowing; false when no room or user
// list exists.
bool AdminDesk::isOwn(std::int64_t userId) const {
  return room_ && room_->users() && room_->users()->ownId() == userId;
}

// Null when the id is not in the room's user store or there is no room; handlers use this both for
// nicknames and to skip records about unlisted users.
const proto::RoomUser* AdminDesk::listed(std::uint32_t userId) const {
  return room_ && room_->users() ? room_->users()->store().listedUser(userId) : nullptr;
}

std::string AdminDesk::person(std::uint32_t userId) const {
  const proto::RoomUser* user = listed(userId);
  // An unlisted id 0 gets the store's everyone nickname, and any other unlisted id gets an empty
  // nickname.
  const std::string nick = user ? user->nick : userId == 0 ? UserStore::kEveryoneNick : "";
  return admin_text::person(nick, userId);
}

void AdminDesk::line(int kind, ChatScreen screen, const std::string& text) {
  view_.showLine(SystemLine{kind, screen, text});
}

// With no room attached the record is dropped without a line.
void AdminDesk::send(const proto::Bytes& record) {
  if (room_) room_->post(record);
}

// --- the settings dialog

void AdminDesk::openSettings() {
  if (!ready()) return;
  if (!rights().roomSettings) return refuse(admin_text::kNoSettingsRight);
  // Nothing changes locally here; the answer arrives as onRoomSettings, which creates settings_.
  send(proto::build(proto::RoomGetSettings{room_->prefix()}));
}

void AdminDesk::saveSettings(const RoomSettingsModel& model) {
  if (!ready()) return;
  // Works on a copy so the caller's model stays as edited, while fitFields cuts texts and clamps
  // numbers before the record is built.
  RoomSettingsModel fitted = model;
  fitted.fitFields();
  send(proto::build(proto::RoomSaveSettings{room_->prefix(), recordFromSettings(fitted)}));
}

void AdminDesk::previewWelcomeStyle(const std::string& style, const std::string& welcomeText) {
  view_.previewWelcome(style, welcomeText);
}

void AdminDesk::setWelcomeStyle(const std::string& style) {
  if (!ready()) return;
  // The local model takes the style without waiting for an answer, so the font dialog starts from
  // it next time.
  if (settings_) settings_->welcomeStyle = style;
  // The field holds 100 GBK bytes; the record's writer cuts at a character boundary.
  send(proto::build(proto::RoomSetWelcomeStyle{room_->prefix(), style}));
}

void AdminDesk::loadLists() {
  if (!ready()) return;
  // Emptying and redrawing first keeps rows from an earlier opening from mixing with the four
  // answers, each of which replaces its own list.
  lists_.clear();
  listsChanged();
  const proto::RoomPrefix p = room_->prefix();
  send(proto::build(proto::RoomGetTempManagers{p}));
  send(proto::build(proto::RoomGetManagers{p}));
  send(proto::build(proto::RoomGetBlackIPs{p}));
  send(proto::build(proto::RoomGetBlackUsers{p}));
}

// --- the dialog's user operations

void AdminDesk::addManager(std::int64_t userId) {
  if (!ready() || !validId(userId)) return;
  // Manager changes go through the room's user-command path, the same one the user menu uses, with
  // 0 as the second argument.
  room_->sendUserCommand(UserCommand{proto::cmdRoomAddManager, static_cast<std::uint32_t>(userId)}, 0);
}

void AdminDesk::removeManager(std::int64_t userId) {
  if (!ready() || !validId(userId)) return;
  room_->sendUserCommand(UserCommand{proto::cmdRoomDelManager, static_cast<std::uint32_t>(userId)}, 0);
}

void AdminDesk::removeTempManager(std::int64_t userId) {
  if (!ready() || !validId(userId)) return;
  room_->sendUserCommand(
      UserCommand{proto::cmdRoomDelTempManager, static_cast<std::uint32_t>(userId)}, 0);
}

// Shared by add and remove. The own id is ignored without a line, and both the settings right and
// the level/role rule must hold; otherwise the caller's refusal text is shown.
void AdminDesk::setViceOwner(std::int64_t userId, std::int16_t operation, const char* refusal) {
  if (!ready() || !validId(userId) || isOwn(userId)) return;
  const proto::SelfInfo& self = room_->users()->self();
  if (!rights().roomSettings || !mayManageViceOwners(self.level, self.roomRole)) {
    return refuse(refusal);
  }
  send(proto::build(
      proto::RoomSetViceOwner{room_->prefix(), operation, static_cast<std::uint32_t>(userId)}));
}

void AdminDesk::addViceOwner(std::int64_t userId) {
  // The dialog lists at most three, each once.
  if (settings_) {
    const auto& vices = settings_->viceOwners;
    // These limits apply only once a settings record exists. With three vice owners listed, a
    // fourth add, or a repeat of a listed id, returns without a line.
    if (vices.size() >= kMaxViceOwners) return;
    if (std::find(vices.begin(), vices.end(), userId) != vices.end()) return;
  }
  setViceOwner(userId, kViceOwnerAdd, admin_text::kNoAddViceOwnerRight);
}

void AdminDesk::removeViceOwner(std::int64_t userId) {
  setViceOwner(userId, kViceOwnerDelete, admin_text::kNoDelViceOwnerRight);
}

void AdminDesk::addBlackUser(std::int64_t userId) {
  if (!ready() || !validId(userId) || isOwn(userId)) return;
  const auto id = static_cast<std::uint32_t>(userId);
  // The guest check runs before the rights check, so a guest id gets the guest refusal even from
  // someone without the black-list right.
  if (room_->users()->store().isGuest(id)) return refuse(admin_text::kGuestNoBlackList);
  if (!proto::grants(rights().blackUsers)) return refuse(admin_text::kNoBlackListRight);
  send(proto::build(proto::RoomAddBlackUser{room_->prefix(), id}));
}

void AdminDesk::removeBlackUser(std::int64_t userId) {
  if (!ready() || !validId(userId) || isOwn(userId)) return;
  if (!proto::grants(rights().blackUsers)) return refuse(admin_text::kNoBlackListRight);
  send(proto::build(proto::RoomDelBlackUser{room_->prefix(), static_cast<std::uint32_t>(userId)}));
}

void AdminDesk::addBlackIP(std::uint32_t first, std::uint32_t last) {
  // Entry id 0 marks an add, with host-order addresses as acceptBlackIP returns them; a missing
  // right returns silently, unlike the user operations.
  if (!ready() || !proto::grants(rights().blackIPs)) return;
  send(proto::build(
      proto::RoomEditBlackIP{room_->prefix(), proto::ModifyType::Add, 0, first, last}));
}

void AdminDesk::removeBlackIP(std::uint32_t entryId) {
  if (!ready() || !proto::grants(rights().blackIPs)) return;
  // A delete names only the entry id, and the range fields go out as zero.
  send(proto::build(
      proto::RoomEditBlackIP{room_->prefix(), proto::ModifyType::Delete, entryId, 0, 0}));
}

// --- the chat frame's administration

void AdminDesk::postNotice(const std::string& text) {
  if (!ready()) return;
  if (!rights().postNotice) return refuse(admin_text::kNoNoticeRight);
  send(proto::build(proto::RoomPostNotice{room_->prefix(), text}));
}

// Only returns the question for the window; nothing is sent until confirmForceClear.
std::optional<std::string> AdminDesk::askForceClear(std::uint32_t userId) {
  if (!ready()) return std::nullopt;
  if (!rights().roomSettings) {
    refuse(admin_text::kNotEnoughRight);
    return std::nullopt;
  }
  const proto::RoomUser* user = listed(userId);
  return admin_text::forceClearQuestion(user ? user->nick : std::string(), userId);
}

void AdminDesk::confirmForceClear(std::uint32_t userId) {
  // Checks readiness and the right again, this time without a refusal line.
  if (!ready() || !rights().roomSettings) return;
  const proto::RoomPrefix p = room_->prefix();
  // The record takes the prefix's user id, room id and session value separately, then the target
  // user.
  send(proto::build(proto::RoomForceClear{p.userId, p.roomId, userId, p.sessionValue, true}));
}

// --- answers and broadcasts

void AdminDesk::onRoomChatBanned(const proto::RoomChatBanned& m) {
  // The room session has set the flags already; here only the lines.
  if (!listed(m.user) || (m.operatorId != 0 && !listed(m.operatorId))) return;
  const admin_text::BanLines lines =
      admin_text::banLines(m, person(m.user), person(m.operatorId));
  // There are three audiences: the banned user sees toUser privately; an own operator other than 0
  // sees toOperator privately, or nothing when it is absent; everyone else sees toOthers publicly.
  if (isOwn(m.user)) return line(1, ChatScreen::Private, lines.toUser);
  if (isOwn(m.operatorId) && m.operatorId != 0) {
    if (lines.toOperator) line(1, ChatScreen::Private, *lines.toOperator);
    return;
  }
  line(1, ChatScreen::Public, lines.toOthers);
}

void AdminDesk::onRoomBanChatAck(const proto::RoomBanChatAck& m) {
  // The answer to an own ban request is shown privately whatever its result; banAnswer picks the
  // text from result and lifted.
  line(2, ChatScreen::Private, admin_text::banAnswer(m.result, m.lifted));
}

void AdminDesk::roleChanged(std::uint32_t command, std::uint32_t operatorId, std::uint32_t userId,
                            const proto::RoleBlock& role, std::int16_t roleExtra,
                            const proto::Rights& roleRights) {
  if (!room_ || !room_->users()) return;
  // All four role broadcasts come through here; applyRoleChange updates the user store and reports
  // the line to show and what else to do, and nothing happens when it did not apply.
  const RoleChangeOutcome out = applyRoleChange(
      *room_->users(), RoleChange{command, operatorId, userId, role, roleExtra, roleRights});
  if (!out.applied) return;
  if (out.line) view_.showLine(*out.line);
  if (out.ownChanged) room_->refreshControlRights();
  // When the outcome asks for it, the user's row leaves the temporary-manager list and the lists
  // are redrawn.
  if (out.dropFromTempManagerList) {
    removeRow(lists_.tempManagers, userId);
    listsChanged();
  }
}

void AdminDesk::onRoomManagerAdded(const proto::RoomManagerAdded& m) {
  roleChanged(proto::cmdRoomManagerAdded, m.operatorId, m.user, m.role, m.roleExtra, m.rights);
}

void AdminDesk::onRoomTempManagerAdded(const proto::RoomTempManagerAdded& m) {
  roleChanged(proto::cmdRoomTempManagerAdded, m.operatorId, m.user, m.role, m.roleExtra, m.rights);
}

void AdminDesk::onRoomManagerRemoved(const proto::RoomManagerRemoved& m) {
  roleChanged(proto::cmdRoomManagerRemoved, m.operatorId, m.user, m.role, m.roleExtra, m.rights);
}

void AdminDesk::onRoomTempManagerRemoved(const proto::RoomTempManagerRemoved& m) {
  // This broadcast carries the user in a nested block and no rights, so empty rights are passed
  // on.
  roleChanged(proto::cmdRoomTempManagerRemoved, m.operatorId, m.user.userId, m.user.role,
              m.user.roleExtra, {});
}

void AdminDesk::onRoomKicked(const proto::RoomKicked& m) {
  // Only a put-out by a listed user is told; the system's own go without a line.
  if (m.operatorId <= 0) return;
  // The signed operator id is narrowed only after non-positive ids have returned.
  const auto op = static_cast<std::uint32_t>(m.operatorId);
  if (!listed(op)) return;
  // An own put-out goes privately without the operator's name, and anyone else's goes publicly
  // naming the operator.
  const bool byMe = isOwn(op);
  line(2, byMe ? ChatScreen::Private : ChatScreen::Public,
       admin_text::putOutLine(m.kind, person(m.user), byMe ? std::string() : person(op)));
}

void AdminDesk::onRoomSettings(const proto::RoomSettings& m) {
  if (!room_ || !room_->users()) return;
  const proto::SelfInfo& self = room_->users()->self();
  // The name, the description and the welcome style are shown and previewed as the room's
  // own words: whatever markup came with them stays out.
  proto::RoomInfo room = m.room;
  // 50, 250 and 100 are the GBK byte sizes of the name, description and welcome-style fields.
  room.name = settingsText(room.name, 50);
  room.description = settingsText(room.description, 250);
  room.welcomeStyle = settingsText(room.welcomeStyle, 100);
  // Each record replaces the whole model, vice owners included, and enables the vice-owner buttons
  // from the current level and room role.
  settings_ = settingsFromRecord(room, self.level, self.roomRole);
  view_.showSettings(*settings_);
}

void AdminDesk::onRoomBlackUsers(const proto::RoomBlackUsers& m) {
  // List answers are ignored until a settings record has arrived, because the lists are drawn only
  // while the dialog's model exists.
  if (!settings_) return;
  lists_.blackUsers = namedRows(m.users);
  listsChanged();
}

void AdminDesk::onRoomManagers(const proto::RoomManagers& m) {
  if (!settings_) return;
  lists_.managers = namedRows(m.users);
  listsChanged();
}

void AdminDesk::onRoomTempManagers(const proto::RoomTempManagers& m) {
  if (!settings_) return;
  lists_.tempManagers = namedRows(m.users);
  listsChanged();
}

void AdminDesk::onRoomBlackIPs(const proto::RoomBlackIPs& m) {
  if (!settings_) return;
  // IP entries are kept as received; only user rows have nicknames to clean.
  lists_.blackIPs = m.entries;
  listsChanged();
}

void AdminDesk::onRoomSetViceOwnerAck(const proto::RoomSetViceOwnerAck& m) {
  // A non-empty server message is shown in place of any model change.
  if (!m.message.empty()) return line(1, ChatScreen::Private, m.message);
  if (!settings_ || m.user == 0) return;
  auto& vices = settings_->viceOwners;
  // An add keeps the same limits as addViceOwner, so a repeated acknowledgement adds nothing; a
  // delete removes every entry of the id. The view is told in both cases, even when nothing
  // changed.
  if (m.operation == kViceOwnerAdd) {
    if (vices.size() < kMaxViceOwners && std::find(vices.begin(), vices.end(), m.user) == vices.end()) {
      vices.push_back(m.user);
    }
  } else if (m.operation == kViceOwnerDelete) {
    std::erase(vices, m.user);
  }
  view_.viceOwnersChanged(vices);
}

void AdminDesk::onRoomEditBlackIPAck(const proto::RoomEditBlackIPAck& m) {
  // When blackIPAnswer gives a text, the answer is only shown and the list stays as it is.
  if (auto text = admin_text::blackIPAnswer(m.type, m.result)) {
    return line(2, ChatScreen::Private, *text);
  }
  if (m.result != 0 || !settings_) return;
  auto& rows = lists_.blackIPs;
  // An add is kept once per entry id, so a repeated answer makes no second row; any other type
  // removes by entry id.
  if (m.type == proto::ModifyType::Add) {
    const bool listedEntry = std::any_of(rows.begin(), rows.end(), [&](const proto::BlackIPEntry& e) {
      return e.entryId == m.entry.entryId;
    });
    if (!listedEntry) rows.push_back(m.entry);
  } else {
    std::erase_if(rows, [&](const proto::BlackIPEntry& e) { return e.entryId == m.entry.entryId; });
  }
  listsChanged();
}

void AdminDesk::onRoomCloseRoomAck(const proto::RoomCloseRoomAck& m) {
  // This answer is shown as a message box rather than a chat line.
  view_.showMessageBox(admin_text::kCloseRoomCaption, admin_text::closeRoomAnswer(m.result));
}

void AdminDesk::onRoomAddManagerAck(const proto::RoomAddManagerAck& m) {
  const proto::RoomUser* user = listed(m.user);
  line(2, ChatScreen::Private,
       admin_text::managerAddedAnswer(user ? user->nick : std::string(), m.user, m.result));
  // The answer line is shown either way, but the row, added with an empty nickname, appears only
  // on result 0 while the dialog's model exists.
  if (m.result == 0 && settings_) {
    addRow(lists_.managers, m.user);
    listsChanged();
  }
}

void AdminDesk::onRoomDelManagerAck(const proto::RoomDelManagerAck& m) {
  const proto::RoomUser* user = listed(m.user);
  line(2, ChatScreen::Private,
       admin_text::managerRemovedAnswer(user ? user->nick : std::string(), m.user, m.result));
  if (m.result == 0 && settings_) {
    removeRow(lists_.managers, m.user);
    listsChanged();
  }
}

void AdminDesk::onRoomAddBlackUserAck(const proto::RoomAddBlackUserAck& m) {
  line(2, ChatScreen::Private, admin_text::blackUserAddedAnswer(m.user, m.result));
  // Black-user answers follow the same rule: the line always, the row only on result 0 with a
  // model.
  if (m.result == 0 && settings_) {
    addRow(lists_.blackUsers, m.user);
    listsChanged();
  }
}

void AdminDesk::onRoomDelBlackUserAck(const proto::RoomDelBlackUserAck& m) {
  line(2, ChatScreen::Private, admin_text::blackUserRemovedAnswer(m.user, m.result));
  if (m.result == 0 && settings_) {
    removeRow(lists_.blackUsers, m.user);
    listsChanged();
  }
}

}  // namespace session
