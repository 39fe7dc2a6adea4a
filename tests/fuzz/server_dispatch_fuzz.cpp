// Arbitrary deciphered messages into the server's dispatcher. The first byte picks the port
// the message arrives on (hall or one of the room ports) and the second the sender's port,
// so messages from "several clients" build up sessions between runs. Passwords are checked
// with a plain comparison instead of PBKDF2: the target is the dispatch, and PBKDF2 held
// it to a few hundred inputs a second.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "server/store_admin.h"
#include "server/dispatcher.h"

namespace {

class PlainHasher final : public server::PasswordHasher {
 public:
  server::PasswordHash hash(std::string_view digest) const override {
    return server::PasswordHash{{0}, std::vector<std::uint8_t>(digest.begin(), digest.end()), 1};
  }
  bool verify(std::string_view digest, const server::PasswordHash& stored) const override {
    return std::equal(digest.begin(), digest.end(), stored.hash.begin(), stored.hash.end());
  }
};

// A fresh server with the demo set-up, its users' passwords ("pw") in the plain form.
struct World {
  server::ServerConfig config;
  server::Store store{":memory:"};
  server::ServerLog log{server::LogLevel::Error, nullptr};
  PlainHasher hasher;
  server::InlinePasswordWork work{hasher};
  std::unique_ptr<server::Dispatcher> dispatcher;
  base::TickMs now = 1000;
  World() {
    config.passwordIterations = 1;
    auto demo = server::initDemo(store, 1, std::string("pw"), std::string("door"));
    for (const auto& user : demo.users) {
      store.setPassword(user.userId, hasher.hash(server::clientDigest("pw")));
    }
    dispatcher = std::make_unique<server::Dispatcher>(store, config, log, work);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto world = std::make_unique<World>();
  static unsigned runs = 0;
  // Start over now and then, so that the store's tables stay small over long runs.
  if (++runs % 5000 == 0) world = std::make_unique<World>();
  if (size < 2) return 0;
  const std::uint16_t ports[] = {world->config.hallPort, world->config.roomPorts[0],
                                 world->config.roomPorts[1], world->config.roomPorts[2]};
  server::Datagram in{ports[data[0] % 4], 0x0100007f, static_cast<std::uint16_t>(40000 + data[1] % 4),
                      proto::Bytes(data + 2, data + size)};
  world->now += 1000;
  world->dispatcher->handle(in, world->now);
  if (data[1] & 0x80) world->dispatcher->tick(world->now + 300000);
  return 0;
}
