#pragma once
// The room commands roomcli takes on standard input (session) — the same words as its
// one-shot commands: "say TEXT", "say-to USER TEXT", "whisper USER TEXT", "ban USER",
// "kick USER KIND" (1 put out, 2 and bar the id, 3 and block the address), "gift USER GIFT
// COUNT" (USER 0: the room; "*": another user of the room, in turn), "horn TEXT",
// "big-horn TEXT", "users", "quit".

#include <cstdint>
#include <optional>
#include <string>

namespace roomcli {

enum class LineCommandKind { Invalid = 0, Say, SayTo, Whisper, Ban, Kick, Gift, Horn, BigHorn, Users, Quit };

struct LineCommand {
  LineCommandKind kind = LineCommandKind::Invalid;
  std::uint32_t user = 0;
  std::string text;
  std::uint8_t kickKind = 0;
  std::uint32_t giftId = 0;
  std::uint32_t count = 0;
  bool anyOtherUser = false;  // "gift *": whoever else is in the room
};

// nullopt for a line that is no command (said why by the caller).
std::optional<LineCommand> parseLineCommand(const std::string& line);

}  // namespace roomcli
