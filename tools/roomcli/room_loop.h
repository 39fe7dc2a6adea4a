#pragma once
// The timers a room window would have, as a loop: the room's timers tick every 30 ms and the
// hall steps every 100 ms; in between the loop waits in poll() on the room's arrival signal
// and hands the room each message as it arrives. Waits end on a state, on the room's end, on
// a stop signal or at a limit.

#include <functional>

namespace roomcli {

class Hall;
class RoomClient;

class RoomLoop {
 public:
  RoomLoop(Hall& hall, RoomClient& room) : hall_(hall), room_(room) {}
  // Steps until `done` holds (true) or `limitMs` pass, the room ends or a stop is asked
  // (false).
  bool runUntil(int limitMs, const std::function<bool()>& done);
  // Steps for `ms` unless the room ends or a stop is asked.
  void runFor(int ms) { runUntil(ms, [] { return false; }); }
  // One 30 ms step: messages as they arrive, then the timers.
  void step();
  // The room ended, the hall failed or a stop was asked: no wait goes on.
  bool over() const;

 private:
  Hall& hall_;
  RoomClient& room_;
  int sinceHallMs_ = 0;
};

}  // namespace roomcli
