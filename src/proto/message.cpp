#include "proto/message.h"

#include "proto/field_codec.h"

namespace proto {

Bytes startMessage(std::uint32_t command, std::size_t sizeBytes) {
  Bytes out(sizeBytes, 0);
  FieldOut w(out);
  w.u32(u32At(0), kMessageMagic);
  w.u32(u32At(4), command);
  return out;
}

std::optional<std::uint32_t> messageCommand(ByteView message) {
  if (message.size() < kMessageHeaderSize) return std::nullopt;
  FieldIn in(message);
  if (in.u32(u32At(0)) != kMessageMagic) return std::nullopt;
  std::uint32_t command = in.u32(u32At(4));
  if (command > kMaxCommand) return std::nullopt;
  return command;
}

bool isMessage(ByteView message, std::uint32_t command) {
  auto c = messageCommand(message);
  return c && *c == command;
}

}  // namespace proto
