/*
 * Tracks outstanding find and enter requests, at most one per room and eight in all, so that only
 * answers that were asked for are acted on.
 */
#include "session/hall/room_requests.h"

#include <algorithm>

namespace session {

void RoomRequests::put(Pending p) {
  // One request per room: a new one replaces what was out for it.
  std::erase_if(pending_, [&](const Pending& q) { return q.roomId == p.roomId; });
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
  pending_.push_back(p);
}

bool RoomRequests::take(Step step, proto::RoomId roomId) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const Pending& p) { return p.step == step && p.roomId == roomId; });
  if (it == pending_.end()) {
    // Each answer that matches nothing raises the unsolicited count.
    ++unsolicited_;
    return false;
  }
  pending_.erase(it);
  return true;
}

void RoomRequests::findSent(proto::RoomId roomId) {
  // A find carries no address; the room id alone matches its answer.
  put({Step::Finding, roomId, 0, 0});
}

bool RoomRequests::takeFindAnswer(proto::RoomId roomId) {
  return take(Step::Finding, roomId);
}

void RoomRequests::enterSent(proto::RoomId roomId, std::uint32_t ip, std::uint16_t port) {
  put({Step::Entering, roomId, ip, port});
}

bool RoomRequests::awaitsEnterAnswer(proto::RoomId roomId, std::uint32_t ip,
                                     std::uint16_t port) const {
  // This check leaves the entry in place; ip and port must match exactly.
  return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
    return p.step == Step::Entering && p.roomId == roomId && p.ip == ip && p.port == port;
  });
}

bool RoomRequests::takeEnterAnswer(proto::RoomId roomId) {
  // Taking matches on the room alone, without ip or port, so the sender should be checked first
  // with awaitsEnterAnswer.
  return take(Step::Entering, roomId);
}

}  // namespace session
