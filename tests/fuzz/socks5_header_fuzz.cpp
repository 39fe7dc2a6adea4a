// The header a SOCKS5 relay puts in front of every datagram it passes on.
#include <cstdint>
#include <cstdlib>

#include "net/socks5.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  net::socks5::RelayedSender sender;
  if (!net::socks5::readRelayHeader(data, size, sender)) return 0;
  // Accepted: a whole header, no fragment, an IPv4 sender.
  if (sender.headerBytes > size || data[2] != 0 || (data[3] != 1 && data[3] != 4)) std::abort();
  return 0;
}
