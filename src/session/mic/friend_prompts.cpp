/*
 * Keeps one countdown per requester; tick starts each prompt's clock on first sight, and returns
 * prompts that expired.
 */
#include "session/mic/friend_prompts.h"

namespace session {

bool FriendPrompts::open(std::uint32_t requester, int seconds) {
  // emplace leaves an existing prompt untouched, so its count is not reset.
  return prompts_.emplace(requester, Prompt{seconds, false, 0}).second;
}

bool FriendPrompts::close(std::uint32_t requester) { return prompts_.erase(requester) > 0; }

int FriendPrompts::secondsLeft(std::uint32_t requester) const {
  auto it = prompts_.find(requester);
  return it == prompts_.end() ? 0 : it->second.seconds;
}

std::vector<std::uint32_t> FriendPrompts::tick(base::TickMs now) {
  std::vector<std::uint32_t> expired;
  for (auto it = prompts_.begin(); it != prompts_.end();) {
    Prompt& p = it->second;
    if (!p.started) {
      p.started = true;
      p.lastStep = now;
    }
    bool spent = false;
    // A prompt opened with 2 shows 2, 1, 0 and closes on the third step: seconds + 1 steps in all.
    while (!spent && base::elapsedMs(now, p.lastStep) >= kStepMs) {
      p.lastStep += kStepMs;
      if (p.seconds == 0) {
        spent = true;
      } else {
        --p.seconds;
      }
    }
    if (spent) {
      expired.push_back(it->first);
      it = prompts_.erase(it);
    } else {
      ++it;
    }
  }
  return expired;
}

}  // namespace session
