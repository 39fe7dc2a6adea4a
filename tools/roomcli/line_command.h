#pragma once
// The room commands roomcli takes on standard input (session) — the same words as its
// one-shot commands: "say TEXT", "say-to USER TEXT", "whisper USER TEXT", "ban USER",
// "users", "quit".

#include <cstdint>
#include <optional>
#include <string>

namespace roomcli {

enum class LineCommandKind { Invalid = 0, Say, SayTo, Whisper, Ban, Users, Quit };

struct LineCommand {
  LineCommandKind kind = LineCommandKind::Invalid;
  std::uint32_t user = 0;
  std::string text;
};

// nullopt for a line that is no command (said why by the caller).
std::optional<LineCommand> parseLineCommand(const std::string& line);

}  // namespace roomcli
