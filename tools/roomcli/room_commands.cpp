/*
 * Carries out roomcli's work inside the room. runLineCommand turns one parsed command into a
 * queued chat line or an immediate send. runOneShot waits for the user list, runs the command
 * given on the command line, then listens. runSession reads commands from standard input without
 * blocking while the RoomLoop keeps the room going. Chat lines go through a ChatQueue, whose pump
 * sends them when the room allows.
 */
#include "room_commands.h"

#include <poll.h>
#include <unistd.h>

#include "chat_queue.h"
#include "output.h"
#include "room_client.h"
#include "room_loop.h"

namespace roomcli {

namespace {

constexpr int kLongestWaitMs = 70000;  // the room's chat interval is at most 60 s

// Complete lines that arrived on standard input, without waiting; `ended` at its end.
class StdinLines {
 public:
  // Returns one complete line per call, with a trailing carriage return stripped. It reads only
  // when poll reports input ready, so it never blocks, and a partial line stays buffered until its
  // newline arrives. End of input or a read error sets ended.
  bool next(std::string& line) {
    for (;;) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        buffer_.erase(0, nl + 1);
        return true;
      }
      if (ended) return false;
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (::poll(&in, 1, 0) <= 0) return false;
      char chunk[4096];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) {
        ended = true;
        return false;
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
      // A line longer than any chat line is no command: keep the buffer bounded.
      if (buffer_.size() > 65536) buffer_.clear();
    }
  }
  bool ended = false;

 private:
  std::string buffer_;
};

}  // namespace

bool runLineCommand(const LineCommand& command, RoomClient& room, ChatQueue& queue) {
  switch (command.kind) {
    // Chat commands only queue here: the result says whether the queue took the line, not whether
    // it was sent.
    case LineCommandKind::Say: return queue.push({0, false, command.text});
    case LineCommandKind::SayTo: return queue.push({command.user, false, command.text});
    case LineCommandKind::Whisper: return queue.push({command.user, true, command.text});
    case LineCommandKind::Ban:
    case LineCommandKind::Kick: {
      // Ban and kick need the user in the list at this moment; there is no waiting for him to
      // arrive.
      if (!room.listed(command.user)) {
        say("not sent: user " + std::to_string(command.user) + " is not in the room");
        return false;
      }
      const bool ban = command.kind == LineCommandKind::Ban;
      const bool sent = ban ? room.sendBan(command.user) : room.sendPutOut(command.user, command.kickKind);
      const std::string what = ban ? "ban" : "kick";
      say(sent ? what + " sent for " + std::to_string(command.user) : "not sent: " + what + " refused");
      return sent;
    }
    case LineCommandKind::Gift: {
      // With anyOtherUser set, the receiver is the next user in turn from otherUser.
      const std::uint32_t to = command.anyOtherUser ? room.otherUser() : command.user;
      if (command.anyOtherUser && to == 0) {
        say("not sent: nobody else is in the room");
        return false;
      }
      room.sendGift(to, command.giftId, command.count);
      say("gift sent to " + std::to_string(to));
      return true;
    }
    case LineCommandKind::Horn:
    case LineCommandKind::BigHorn:
      room.sendHorn(command.text, command.kind == LineCommandKind::BigHorn);
      say("horn sent");
      return true;
    case LineCommandKind::Users: room.printUsers(); return true;
    case LineCommandKind::Quit:
    // Returning false for Quit matters only to callers that pass it in; runSession handles quit
    // itself before calling.
    case LineCommandKind::Invalid: return false;
  }
  return false;
}

int runOneShot(const Options& options, RoomLoop& loop, RoomClient& room) {
  const auto& w = options.words;
  std::string line = options.command;
  // Every command but enter first waits up to 70 s for the own user to be listed. A timeout, the
  // room's end or a stop gives exit code 1.
  if (options.command != "enter") {
    // The join answer's list includes the own user: once he is listed, the list is in, and a
    // command naming a user finds him there.
    if (!loop.runUntil(kLongestWaitMs, [&] { return room.listed(room.ownId()); })) return 1;
  }
  if (options.command != "enter" && options.command != "users") {
    // Rebuilds a session line from the command name and the words after ROOM, ID and PASSWORD.
    // kick 1 2 pw 55 3 becomes kick 55 3; users stays users.
    for (std::size_t i = 3; i < w.size(); ++i) line += " " + w[i];
  }
  if (options.command != "enter") {
    auto command = parseLineCommand(line);
    ChatQueue queue;
    if (!command || !runLineCommand(*command, room, queue)) return 1;
    // Pumps the queue until it is empty, so a queued line waits out the chat interval or its
    // addressee's arrival, within the limit.
    if (!loop.runUntil(kLongestWaitMs, [&] {
          queue.pump(room);
          return queue.empty();
        })) {
      return 1;
    }
  }
  // Then listens for --seconds; runFor stops early when the room ends or a stop arrives.
  loop.runFor(options.seconds * 1000);
  return 0;
}

int runSession(RoomLoop& loop, RoomClient& room) {
  StdinLines input;
  ChatQueue queue;
  bool quit = false;
  auto step = [&] {
    std::string line;
    while (!quit && input.next(line)) {
      if (line.empty()) continue;
      auto command = parseLineCommand(line);
      if (!command) {
        say("not a command: " + line);
      } else if (command->kind == LineCommandKind::Quit) {
        quit = true;
      } else {
        runLineCommand(*command, room, queue);
      }
    }
    queue.pump(room);
    // Ends on quit, or once input has ended and no queued line is left, so every line piped in is
    // sent first.
    return quit || (input.ended && queue.empty());
  };
  // runUntil gives up after each 70 s limit; another wait starts unless the room ended, the hall
  // failed or a stop was asked. The result is 0 in every case.
  while (!loop.runUntil(kLongestWaitMs, step) && !loop.over()) {
  }
  return 0;
}

}  // namespace roomcli
