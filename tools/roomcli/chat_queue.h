#pragma once
// Lines waiting for the moment the room allows them: the chat interval has passed and the
// addressee is in the room. Bounded; a line that waits too long is given up, and said so.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "base/clock.h"

namespace roomcli {

class RoomClient;

struct PendingLine {
  std::uint32_t addressee = 0;
  bool whisper = false;
  std::string text;
  bool autoReply = false;
  base::TickMs queuedAt = 0;
};

class ChatQueue {
 public:
  static constexpr std::size_t kMaxLines = 16;
  static constexpr base::TickMs kGiveUpMs = 60000;

  // False (and said) when the queue is full.
  bool push(PendingLine line);
  // Sends the oldest line if the room allows it now; gives up lines that waited too long.
  void pump(RoomClient& room);
  bool empty() const { return lines_.empty(); }

 private:
  std::deque<PendingLine> lines_;
};

}  // namespace roomcli
