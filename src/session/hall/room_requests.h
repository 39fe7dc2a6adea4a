#pragma once
// The room requests the hall has sent and not yet seen answered: which rooms it asked the hall
// server to find, and where each enter request went. An answer nobody asked for opens nothing
// and asks for no password.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "proto/room_id.h"

namespace session {

class RoomRequests {
 public:
  // Requests still waiting; the oldest is forgotten beyond this (a lost answer never comes).
  static constexpr std::size_t kMaxPending = 8;

  void findSent(proto::RoomId roomId);
  // A find answer for the room: true when a find for it was out, which is then forgotten.
  bool takeFindAnswer(proto::RoomId roomId);

  void enterSent(proto::RoomId roomId, std::uint32_t ip, std::uint16_t port);
  // Whether an enter request for the room went to ip:port and is not answered yet.
  bool awaitsEnterAnswer(proto::RoomId roomId, std::uint32_t ip, std::uint16_t port) const;
  // An enter answer for the room: true when an enter request for it was out, which is then
  // forgotten.
  bool takeEnterAnswer(proto::RoomId roomId);

  void clear() { pending_.clear(); }
  std::size_t pending() const { return pending_.size(); }
  // Answers dropped because nothing of theirs was asked.
  int unsolicited() const { return unsolicited_; }

 private:
  enum class Step { Invalid = 0, Finding, Entering };
  struct Pending {
    Step step = Step::Invalid;
    proto::RoomId roomId = 0;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
  };
  void put(Pending p);
  bool take(Step step, proto::RoomId roomId);

  std::vector<Pending> pending_;  // oldest first
  int unsolicited_ = 0;
};

}  // namespace session
