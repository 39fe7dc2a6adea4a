#pragma once
// The user-management page's lists as the settings dialog draws them: managers, temporary
// managers, black-listed users (id and nickname) and black IP ranges. Each is emptied when
// the page opens and refilled from the server's answers; the answers to adding and removing
// change one row. Vice owners live in the settings model, whose first page shows them.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/room_admin_records.h"

namespace session {

struct AdminLists {
  std::vector<proto::NamedUser> managers;
  std::vector<proto::NamedUser> tempManagers;
  std::vector<proto::NamedUser> blackUsers;
  std::vector<proto::BlackIPEntry> blackIPs;

  void clear();
  bool operator==(const AdminLists&) const = default;
};

// A list's rows from an answer: nicknames lose their angle brackets (they are drawn as text
// but came from other users).
std::vector<proto::NamedUser> namedRows(const std::vector<proto::NamedUser>& received);
// Adds the id (nickname unknown) unless listed; removes every row of the id.
void addRow(std::vector<proto::NamedUser>& rows, std::uint32_t userId);
void removeRow(std::vector<proto::NamedUser>& rows, std::uint32_t userId);

// "a.b.c.d" for a host-order address.
std::string hostOrderIPText(std::uint32_t address);
// A black-IP row: the first address, or first "-" last when they differ.
std::string blackIPText(const proto::BlackIPEntry& entry);

}  // namespace session
