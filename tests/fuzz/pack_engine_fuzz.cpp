// The datagram receive path: any sequence of datagrams from any senders must neither crash
// nor read or write outside its bytes, reassembly must stay within its bounds per host and
// in all, and an acknowledgement must count only from where its fragment went.
#include <cstdint>
#include <cstdlib>

#include "net/pack_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small bounds so that eviction is reached quickly; one engine, reset for every input.
  static net::PackEngine engine(net::PackEngineLimits{4, 4096, 2400});
  engine.reset();
  std::size_t delivered = 0;
  engine.setOutput([](std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t) {});
  engine.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
    if (n) delivered += d[0] + d[n - 1];  // touch both ends of what is handed over
  });
  // Something of our own waits for an acknowledgement from 127.0.0.1:1000.
  const std::uint8_t ours[3] = {1, 2, 3};
  base::TickMs now = 1000;
  engine.send(0x0100007F, 1000, ours, sizeof ours, true, now);
  // Each datagram: one byte of sender and clock control, two bytes of length, its bytes.
  while (size >= 3) {
    const std::uint8_t control = data[0];
    std::size_t len = std::size_t(data[1]) | std::size_t(data[2]) << 8;
    data += 3;
    size -= 3;
    if (len > size) len = size;
    const std::uint32_t ip = 0x0100007Fu + (std::uint32_t(control >> 3 & 3) << 24);
    const std::uint16_t port = std::uint16_t(1000 + (control & 7));
    const bool fromPeer = ip == 0x0100007F && port == 1000;
    const int pendingBefore = engine.pendingCount();
    engine.input(ip, port, data, len, now);
    if (!fromPeer && engine.pendingCount() != pendingBefore) std::abort();
    if (control & 0x80) {
      now += 600000 / 60 + 1;
      engine.tick(now);
    }
    data += len;
    size -= len;
    if (engine.partialBytes() > 4096) std::abort();
    for (std::uint32_t host = 0; host < 4; ++host)
      if (engine.partialCountOfHost(0x0100007Fu + (host << 24)) > 4) std::abort();
  }
  return 0;
}
