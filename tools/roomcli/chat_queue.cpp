/*
 * Holds lines in arrival order and sends at most one per pump, oldest first, so a line the room
 * does not yet allow holds back the lines behind it.
 */
#include "chat_queue.h"

#include "output.h"
#include "room_client.h"

namespace roomcli {

namespace {

std::string describe(const PendingLine& line) {
  return (line.whisper ? "whisper to=" : "line to=") + std::to_string(line.addressee) + ": " + line.text;
}

}  // namespace

bool ChatQueue::push(PendingLine line) {
  if (lines_.size() >= kMaxLines) {
    say("not sent (too many waiting): " + describe(line));
    return false;
  }
  line.queuedAt = base::SystemClock::instance().now();
  lines_.push_back(std::move(line));
  return true;
}

void ChatQueue::pump(RoomClient& room) {
  if (lines_.empty()) return;
  const PendingLine& head = lines_.front();
  if (room.mayChat(head.addressee)) {
    room.sendChat(head.addressee, head.whisper, head.text, head.autoReply);
    say("sent " + describe(head));
    lines_.pop_front();
  } else if (base::elapsedMs(base::SystemClock::instance().now(), head.queuedAt) > kGiveUpMs) {
    say("not sent (the room did not allow it in time): " + describe(head));
    lines_.pop_front();
  }
}

}  // namespace roomcli
