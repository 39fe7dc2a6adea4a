// Arbitrary bytes as the room server's messages to an entered room session: each message is
// a room command picked by one byte, a length from the next two, and that many bytes of body
// after the prefix. Between messages the room ticks, so every record's reader, its handler,
// the topic hooks, the timers and the dispatch budget all see what a hostile or broken server
// could send. Nothing may read outside its bytes, and the session must stay consistent:
// every message is counted once by the dispatch, and nothing is sent after an exit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
  session::RoomGiftHooks gifts;
  session_test::RecordingMicHooks mics;
  session_test::RecordingAdminHooks admin;
  session_test::RoomHarness h(clock, session::RoomHooks{&chat, &gifts, &mics, &admin});
  h.enter();
  std::size_t at = 0;
  std::uint64_t queued = 0;
  std::optional<std::size_t> sentAtExit;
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
    if (!h.room().ended()) ++queued;
    clock.advance(30);
    h.tick();
    if (h.room().ended() && !sentAtExit) sentAtExit = h.sent.size();
  }
  const proto::DispatchCounts& counts = h.room().dispatchCounts();
  const std::uint64_t counted =
      counts.handled + counts.notAMessage + counts.unrouted + counts.undecodable;
  if (!h.room().ended() && counted != queued) std::abort();
  if (counted > queued) std::abort();
  h.room().close();
  if (sentAtExit && h.sent.size() != *sentAtExit) std::abort();
  if (h.view.exits.size() != 1) std::abort();
  return 0;
}
