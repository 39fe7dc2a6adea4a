#pragma once
// The open add-friend prompts of a room, one per requester, each counting down from 20 a
// second at a time; a prompt whose count is spent closes as refused. The window draws them
// and asks for the seconds left; the desk ticks them.

#include <cstdint>
#include <map>
#include <vector>

#include "base/clock.h"

namespace session {

class FriendPrompts {
 public:
  static constexpr base::TickMs kStepMs = 1000;

  // False when a prompt for the requester is open already: a second request is ignored.
  bool open(std::uint32_t requester, int seconds);
  // Closes the prompt; false when none was open.
  bool close(std::uint32_t requester);
  bool isOpen(std::uint32_t requester) const { return prompts_.contains(requester); }
  // The count the prompt shows; 0 when none is open.
  int secondsLeft(std::uint32_t requester) const;
  // Each step takes one off the count; a step that finds it at 0 closes the prompt. Returns the
  // requesters whose prompts closed so. A prompt starts its steps at the first tick it sees.
  std::vector<std::uint32_t> tick(base::TickMs now);

 private:
  struct Prompt {
    int seconds = 0;
    bool started = false;
    base::TickMs lastStep = 0;
  };
  std::map<std::uint32_t, Prompt> prompts_;
};

}  // namespace session
