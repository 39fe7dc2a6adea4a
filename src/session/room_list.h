#pragma once
// The rooms the user has open, each with its own endpoint. The hall steps them all from one
// timer and forwards its castle notices to each. A room that ended (forced exit, time-out or
// closing) is destroyed only after the call that ended it has returned, and from then on gets
// no tick and no datagram.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "session/room_driver.h"

namespace session {

class RoomList {
 public:
  // Takes an entered room; a room id already open is replaced only after it ended.
  // Returns false (and drops `room`) when the id is still open.
  bool add(std::uint32_t roomId, std::unique_ptr<RoomDriver> room);
  RoomDriver* find(std::uint32_t roomId);
  std::size_t size() const { return rooms_.size(); }
  std::vector<std::uint32_t> ids() const;

  // One tick of every open room, then the ended ones are destroyed.
  void stepAll();
  // The user closes one room, or the hall closes them all.
  void close(std::uint32_t roomId);
  void closeAll();
  void castleNotice(const CastleNotice& notice,
                    const proto::HallKingQueenRights* castleRights = nullptr);

 private:
  void removeEnded();

  std::map<std::uint32_t, std::unique_ptr<RoomDriver>> rooms_;
};

}  // namespace session
