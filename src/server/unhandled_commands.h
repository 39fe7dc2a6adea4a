#pragma once
// Room commands that arrive routed but whose handler is still to be written: each is
// dropped and counted as an unknown command, and the first of each number is logged, so a
// client using a feature the server lacks shows up once instead of flooding the log.

#include <cstdint>
#include <set>

#include "server/server_context.h"

namespace server {

class UnhandledCommands {
 public:
  explicit UnhandledCommands(ServerContext& ctx) : ctx_(ctx) {}
  void drop(std::uint32_t command, const Request& req);

 private:
  ServerContext& ctx_;
  std::set<std::uint32_t> logged_;
};

}  // namespace server
