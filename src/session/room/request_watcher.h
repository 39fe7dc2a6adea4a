#pragma once
// The room's watch over requests the user waits for (a profile, a gift, putting somebody
// out). Each request is remembered with its send time; one that has no answer after 10 s is
// reported once as a network time-out. Nothing is resent: the datagram layer already
// retransmits, this only tells the user.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace session {

class RequestWatcher {
 public:
  using TimeoutHandler = std::function<void(const std::string& text)>;
  static constexpr base::TickMs kTimeoutMs = 10000;

  explicit RequestWatcher(TimeoutHandler onTimeout);

  // `Register`: remembers (command, key) sent at `now`. A request already waiting keeps its
  // first send time, so repeating a request does not push its deadline back. Returns the
  // entry's index.
  std::size_t registerRequest(std::uint32_t command, std::uint32_t key, base::TickMs now);
  // `Answered`: forgets (command, key), whatever the answer said; unknown pairs are ignored.
  // True when the request was waiting.
  bool answered(std::uint32_t command, std::uint32_t key);
  // The same, named by the answer's command number (19002 settles 19001, and so on).
  bool settle(std::uint32_t answerCommand, std::uint32_t key);
  // `Check`: reports and forgets every request 10 s old or older, newest first.
  void tick(base::TickMs now);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

  // The text shown when (command, key) times out.
  static std::string timeoutText(std::uint32_t command, std::uint32_t key);
  // The request an answer command settles, if it settles one.
  static std::optional<std::uint32_t> requestSettledBy(std::uint32_t answerCommand);

 private:
  struct Entry {
    std::uint32_t command = 0;
    std::uint32_t key = 0;
    base::TickMs sentAt = 0;
  };

  TimeoutHandler onTimeout_;
  std::vector<Entry> entries_;
};

}  // namespace session
