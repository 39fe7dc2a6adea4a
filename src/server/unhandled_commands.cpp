/*
 * Counts each dropped room command as unknown, but logs only the first of each command number.
 */
#include "server/unhandled_commands.h"

#include <string>

#include "proto/commands.h"

namespace server {

void UnhandledCommands::drop(std::uint32_t command, const Request& req) {
  ++ctx_.drops.unknownCommand;
  // insert's second member is false for a number already logged, so the count still rises but
  // nothing is logged.
  if (!logged_.insert(command).second) return;
  ctx_.log.info("not handled yet: " + std::string(proto::commandName(proto::Channel::Room, command)) +
                " " + std::to_string(command) + " " + who(0, req.in.ip, req.in.port));
}

}  // namespace server
