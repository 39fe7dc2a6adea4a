/*
 * Expands the header's command list into a compile-time table and looks rows up by channel and
 * number, so numbers used on both channels resolve separately.
 */
#include "proto/commands.h"

#include <array>

namespace proto {

namespace {

#define RC_PROTO_COMMAND_ROW(name, number, channel, direction, topic, record) \
  CommandInfo{number, #name, Channel::channel, Direction::direction, Topic::topic, #record},
// Each expanded row ends in a comma, so the array's size follows the list, in declaration order.
constexpr std::array kCommands{RC_PROTO_COMMANDS(RC_PROTO_COMMAND_ROW)};
#undef RC_PROTO_COMMAND_ROW

}  // namespace

std::span<const CommandInfo> allCommands() { return kCommands; }

std::optional<CommandInfo> findCommand(Channel channel, std::uint32_t number) {
  for (const CommandInfo& row : kCommands) {
    // Both fields must match: 10021 gives cmdHallKeepAlive on Hall and cmdRoomKeepAlive on Room.
    if (row.channel == channel && row.number == number) return row;
  }
  return std::nullopt;
}

std::string_view commandName(Channel channel, std::uint32_t number) {
  auto row = findCommand(channel, number);
  return row ? row->name : std::string_view("unknown");
}

}  // namespace proto
