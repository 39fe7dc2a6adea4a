// Arbitrary deciphered messages into the server's dispatcher. The first byte picks the port
// the message arrives on (hall or one of the room ports) and the second the sender's port,
// so messages from "several clients" build up sessions between runs.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "server/admin.h"
#include "server/dispatcher.h"

namespace {

struct World {
  server::ServerConfig config;
  server::Store store{":memory:"};
  server::ServerLog log{server::LogLevel::Error, nullptr};
  std::unique_ptr<server::Dispatcher> dispatcher;
  base::TickMs now = 1000;
  World() {
    config.passwordIterations = 1000;  // registrations hash too: keep runs fast
    server::initDemo(store, 1000, std::string("pw"), std::string("door"));
    dispatcher = std::make_unique<server::Dispatcher>(store, config, log);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  static unsigned runs = 0;
  if (++runs % 5000 == 0) world.dispatcher = std::make_unique<server::Dispatcher>(world.store, world.config, world.log);
  if (size < 2) return 0;
  const std::uint16_t ports[] = {world.config.hallPort, world.config.roomPorts[0],
                                 world.config.roomPorts[1], world.config.roomPorts[2]};
  server::Datagram in{ports[data[0] % 4], 0x0100007f, static_cast<std::uint16_t>(40000 + data[1] % 4),
                      proto::Bytes(data + 2, data + size)};
  world.now += 1000;
  world.dispatcher->handle(in, world.now);
  if (data[1] & 0x80) world.dispatcher->tick(world.now + 300000);
  return 0;
}
