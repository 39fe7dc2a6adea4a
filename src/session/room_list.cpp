/*
 * Owns the open rooms in a map keyed by room id. add, stepAll, close and closeAll each erase the
 * rooms whose ended() is true, and they do it only outside the call that ended them.
 */
#include "session/room_list.h"

namespace session {

bool RoomList::add(std::uint32_t roomId, std::unique_ptr<RoomDriver> room) {
  // Clearing ended rooms first lets an id whose room has ended be added again.
  removeEnded();
  if (!room || rooms_.contains(roomId)) return false;
  rooms_.emplace(roomId, std::move(room));
  return true;
}

RoomDriver* RoomList::find(std::uint32_t roomId) {
  auto it = rooms_.find(roomId);
  return it == rooms_.end() ? nullptr : it->second.get();
}

std::vector<std::uint32_t> RoomList::ids() const {
  std::vector<std::uint32_t> out;
  for (const auto& [id, room] : rooms_) out.push_back(id);
  return out;
}

void RoomList::stepAll() {
  // Removal waits until the loop is done, so no iterator is invalidated and a room is never
  // destroyed inside its own step().
  for (auto& [id, room] : rooms_) room->step();
  removeEnded();
}

void RoomList::close(std::uint32_t roomId) {
  if (RoomDriver* room = find(roomId)) room->close();
  removeEnded();
}

void RoomList::closeAll() {
  for (auto& [id, room] : rooms_) room->close();
  removeEnded();
}

void RoomList::castleNotice(const CastleNotice& notice,
                            const proto::HallKingQueenRights* castleRights) {
  // No removal here; a room ended by a notice goes at the next add, step or close.
  for (auto& [id, room] : rooms_) room->session().castleNotice(notice, castleRights);
}

void RoomList::removeEnded() {
  std::erase_if(rooms_, [](const auto& entry) { return entry.second->ended(); });
}

}  // namespace session
