/*
 * startMessage and messageCommand are thin layers over RecordWriter and RecordReader; isCommand
 * yields false for any malformed message, whatever command it would carry.
 */
#include "proto/message.h"

namespace proto {

Bytes startMessage(std::uint32_t command, std::size_t sizeBytes) {
  return RecordWriter(sizeBytes, static_cast<std::int32_t>(command)).take();
}

std::optional<std::uint32_t> messageCommand(ByteView message) {
  if (!isMessage(message)) return std::nullopt;
  RecordReader reader(message);
  return static_cast<std::uint32_t>(reader.command());
}

bool isCommand(ByteView message, std::uint32_t command) {
  auto c = messageCommand(message);
  return c && *c == command;
}

}  // namespace proto
