#pragma once
// Starting and recognising a whole message of one command (the prefix itself, Magic and
// Command, is record.h's).

#include <cstdint>
#include <optional>

#include "proto/record.h"

namespace proto {

// A zeroed message of `sizeBytes` bytes with Magic and Command filled in.
Bytes startMessage(std::uint32_t command, std::size_t sizeBytes);

// The command of a well-formed message (Magic 824156, Command 0..99999).
std::optional<std::uint32_t> messageCommand(ByteView message);

// True when `message` is well formed and carries `command`.
bool isCommand(ByteView message, std::uint32_t command);

}  // namespace proto
