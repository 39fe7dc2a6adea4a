/*
 * Fills and edits the user-management rows and formats black-IP entries: whole lists come from
 * answers through namedRows, and single rows change through addRow and removeRow after
 * acknowledgements.
 */
#include "session/admin/admin_lists.h"

#include <algorithm>

#include "base/text.h"

namespace session {

void AdminLists::clear() {
  managers.clear();
  tempManagers.clear();
  blackUsers.clear();
  blackIPs.clear();
}

std::vector<proto::NamedUser> namedRows(const std::vector<proto::NamedUser>& received) {
  std::vector<proto::NamedUser> rows;
  rows.reserve(received.size());
  for (const proto::NamedUser& u : received) {
    rows.push_back({u.userId, base::stripAngleBrackets(u.nick)});
  }
  return rows;
}

void addRow(std::vector<proto::NamedUser>& rows, std::uint32_t userId) {
  const bool listed = std::any_of(rows.begin(), rows.end(),
                                  [&](const proto::NamedUser& u) { return u.userId == userId; });
  // A row added from an acknowledgement has no nickname, because the answer carries only the id.
  if (!listed) rows.push_back({userId, {}});
}

void removeRow(std::vector<proto::NamedUser>& rows, std::uint32_t userId) {
  std::erase_if(rows, [&](const proto::NamedUser& u) { return u.userId == userId; });
}

std::string hostOrderIPText(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string blackIPText(const proto::BlackIPEntry& entry) {
  // A single address prints without a dash.
  if (entry.first == entry.last) return hostOrderIPText(entry.first);
  return hostOrderIPText(entry.first) + "-" + hostOrderIPText(entry.last);
}

}  // namespace session
