// The datagram receive path: any sequence of datagrams from any peers must neither crash
// nor read or write outside its bytes, and reassembly must stay within its bounds.
#include <cstdint>
#include <cstdlib>

#include "net/pack_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small bounds so that eviction is reached quickly; one engine, reset for every input.
  static net::PackEngine engine(net::PackEngineLimits{4, 4096});
  engine.reset();
  std::size_t delivered = 0;
  engine.setOutput([](std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t) {});
  engine.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
    if (n) delivered += d[0] + d[n - 1];  // touch both ends of what is handed over
  });
  base::TickMs now = 1000;
  // Each datagram: one byte of peer and clock control, two bytes of length, then its bytes.
  while (size >= 3) {
    const std::uint8_t control = data[0];
    std::size_t len = std::size_t(data[1]) | std::size_t(data[2]) << 8;
    data += 3;
    size -= 3;
    if (len > size) len = size;
    engine.input(0x0100007F, std::uint16_t(1000 + (control & 7)), data, len, now);
    if (control & 0x80) {
      now += 600000 / 60 + 1;
      engine.tick(now);
    }
    data += len;
    size -= len;
    if (engine.partialBytes() > 4096 || engine.partialCountOf(0x0100007F, 1000) > 4) std::abort();
  }
  return 0;
}
