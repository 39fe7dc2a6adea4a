#pragma once
// Who holds which microphone in each room, who waits in the queue, and the stream names
// handed out with the mics. Shared room state beside the session table: the mic handlers
// change it, a member's departure and the free-mic clock release what he held.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "server/mic/stream_grants.h"

namespace server {

// Mic kinds as the rooms name them.
inline constexpr std::uint8_t kMicNone = 0;
inline constexpr std::uint8_t kMicPublic = 1;
inline constexpr std::uint8_t kMicPrivateFirst = 2;
inline constexpr std::uint8_t kMicPrivateFriends = 3;
inline constexpr std::uint8_t kMicPrivateConfirm = 4;
inline constexpr std::uint8_t kMicPrivatePaid = 5;
inline constexpr std::uint8_t kMicQueue = 6;

struct PublicMic {
  std::uint32_t userId = 0;  // 0: free
  std::string stream;       // the name everybody plays
  std::string publishPath;  // "NAME?key=K": told to the holder alone
  base::TickMs since = 0;
  std::uint32_t micTimeMs = 0;  // 0: no limit
};

struct PrivateMic {
  std::uint8_t kind = 0;
  std::string stream;       // the name viewers play with their tickets
  std::string publishPath;  // "NAME?key=K": told to the owner alone
  std::uint32_t giftId = 0;  // a paid mic's price
  std::uint32_t giftCount = 0;
  std::set<std::uint32_t> asking;   // waiting for a confirm-first owner's answer
  std::set<std::uint32_t> viewers;  // holding a ticket
};

// (who asked, whom he asked): a friend request or a recording request waiting for its answer.
using PendingAsks = std::set<std::pair<std::uint32_t, std::uint32_t>>;

struct RoomMics {
  std::vector<PublicMic> publicMics;
  std::deque<std::uint32_t> queue;  // arrival order
  std::map<std::uint32_t, PrivateMic> privateMics;  // by owner
  PendingAsks friendAsks;
  PendingAsks recordAsks;
  // The public mics the room's settings kept open when last looked at (bit i: mic i).
  std::optional<std::uint32_t> openSeen;
};

// What a user held before a release, so the caller can tell the room.
struct Released {
  std::uint8_t kind = kMicNone;
  std::optional<std::size_t> publicIndex;
};

class MicBoard {
 public:
  // The queue is bounded like every table a stranger feeds: one row per member at most, and
  // never more than this.
  static constexpr std::size_t kMaxQueue = 500;
  // Requests waiting for an answer, per room and per private mic.
  static constexpr std::size_t kMaxWaiting = 1000;

  explicit MicBoard(StreamGrants& grants) : grants_(grants) {}

  // The room's mics; `publicCount` public mics are set up on first use and kept in step
  // with the room record after.
  RoomMics& room(std::uint32_t roomId, std::size_t publicCount);
  const RoomMics* find(std::uint32_t roomId) const;
  std::uint8_t kindOf(std::uint32_t roomId, std::uint32_t userId) const;
  std::optional<std::size_t> publicIndexOf(std::uint32_t roomId, std::uint32_t userId) const;

  // The first free public mic for the user among `openMics` (bit i: public mic i is open in
  // the room's settings), with a fresh stream name; none when all those are held.
  std::optional<std::size_t> takePublic(std::uint32_t roomId, std::uint32_t userId,
                                        std::uint32_t micTimeMs, base::TickMs now, std::uint32_t openMics);
  // Whether one of `openMics` is free.
  bool anyPublicFree(std::uint32_t roomId, std::uint32_t openMics) const;
  // Whether a public mic opened since the last call (false the first time a room is looked
  // at); remembers `openMics` for the next.
  bool micsOpened(std::uint32_t roomId, std::uint32_t openMics);
  // A private mic of `kind` with a fresh stream name.
  const PrivateMic& takePrivate(std::uint32_t roomId, std::uint32_t userId, std::uint8_t kind,
                                std::uint32_t giftId, std::uint32_t giftCount);
  // Appends the user to the queue; false when it is full.
  bool enqueue(std::uint32_t roomId, std::uint32_t userId);
  // Whatever the user holds or waits for is given up; his stream names stop working.
  Released release(std::uint32_t roomId, std::uint32_t userId);
  // The private mic the owner holds; null when none.
  PrivateMic* privateMic(std::uint32_t roomId, std::uint32_t owner);
  // Lets the viewer watch the owner's private mic from `viewerIp` (network order): the name
  // he plays, the stream with his ticket ("NAME?ticket=T"), which plays from that address
  // only; none when the owner holds no private mic.
  std::optional<std::string> admit(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer,
                                   std::uint32_t viewerIp);
  // Takes the viewer's ticket (and a request of his still waiting) back; false when he had
  // neither.
  bool dismiss(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer);
  // Remembers an ask until its answer; false when the room has too many waiting.
  bool remember(PendingAsks RoomMics::*asks, std::uint32_t roomId, std::uint32_t asker, std::uint32_t asked);
  // Forgets the ask; false when it was not waiting (an answer nobody asked for).
  bool settle(PendingAsks RoomMics::*asks, std::uint32_t roomId, std::uint32_t asker, std::uint32_t asked);
  // A departed user's tickets, waiting requests and asks go; the owners he watched or asked
  // to watch are returned.
  std::vector<std::uint32_t> forgetViewer(std::uint32_t roomId, std::uint32_t userId);
  // The next user waiting, taken off the queue; none when nobody waits.
  std::optional<std::uint32_t> popQueue(std::uint32_t roomId);
  // Public mics whose free time has run out at `now`: (index, holder).
  std::vector<std::pair<std::size_t, std::uint32_t>> expired(std::uint32_t roomId, base::TickMs now) const;
  // Every room with mic state, by id.
  const std::map<std::uint32_t, RoomMics>& rooms() const { return rooms_; }
  // Forgets a room nobody is in any more.
  void forget(std::uint32_t roomId);

 private:
  StreamGrants& grants_;
  std::map<std::uint32_t, RoomMics> rooms_;
};

}  // namespace server
