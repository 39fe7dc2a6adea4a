// Arbitrary bytes as the room server's messages to an entered room session: each message is
// a room command picked by one byte, a length from the next two, and that many bytes of body
// after the prefix. Between messages the room ticks, so handlers, timers and the dispatch
// budget all see what a hostile or broken server could send. Nothing may read outside its
// bytes, and the session must stay consistent (closing afterwards never sends after an exit).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../session/room_fixture.h"
#include "base/byte_order.h"
#include "proto/commands.h"

namespace {

std::vector<std::uint32_t> roomCommandsToClient() {
  std::vector<std::uint32_t> out;
  for (const proto::CommandInfo& c : proto::allCommands()) {
    if (c.channel == proto::Channel::Room && c.direction != proto::Direction::ToServer) {
      out.push_back(c.number);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint32_t> commands = roomCommandsToClient();
  base::FakeClock clock;
  session_test::RecordingHooks chat;
  session_test::RecordingMicHooks mics;
  session_test::RoomHarness h(clock, session::RoomHooks{&chat, nullptr, &mics, nullptr});
  h.enter();
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::uint32_t command = commands[data[at] % commands.size()];
    const std::size_t length = (data[at + 1] | (data[at + 2] << 8)) % 4096;
    at += 3;
    const std::size_t body = std::min(length, size - at);
    std::vector<std::uint8_t> message(proto::kPrefixBytes + body);
    base::storeLe<std::int32_t>(message.data(), proto::kMagic);
    base::storeLe<std::uint32_t>(message.data() + 4, command);
    std::copy(data + at, data + at + body, message.begin() + proto::kPrefixBytes);
    at += body;
    h.queue(std::move(message));
    clock.advance(30);
    h.tick();
  }
  const bool endedBefore = h.room().ended();
  const std::size_t sentBefore = h.sent.size();
  h.room().close();
  if (endedBefore && h.sent.size() != sentBefore) std::abort();
  if (h.view.exits.size() != 1) std::abort();
  return 0;
}
