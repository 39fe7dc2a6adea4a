#pragma once
// The start of every control message: Magic and Command, then the command's own fields.

#include <cstdint>
#include <optional>

#include "proto/room_types.h"

namespace proto {

inline constexpr std::uint32_t kMessageMagic = 824156;
inline constexpr std::size_t kMessageHeaderSize = 8;
inline constexpr std::uint32_t kMaxCommand = 99999;

// A zeroed message of `sizeBytes` bytes with Magic and Command filled in.
Bytes startMessage(std::uint32_t command, std::size_t sizeBytes);

// The command of a well-formed message: at least 8 bytes, Magic 824156, Command in 0..99999.
std::optional<std::uint32_t> messageCommand(ByteView message);

// True when `message` is well formed and carries `command`.
bool isMessage(ByteView message, std::uint32_t command);

}  // namespace proto
