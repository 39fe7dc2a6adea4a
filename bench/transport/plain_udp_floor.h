#pragma once
// The floor under the transport: the datagrams our protocol must exchange for a message (one
// per 800-byte fragment, one 10-byte acknowledgement back for each) sent and received over
// loopback with plain batched calls (sendmmsg, recvmmsg) and no protocol at all. Nothing is
// resent, reassembled or checked, so no implementation of the protocol can cost less.

#include <cstddef>

#include "figures.h"

namespace bench {

// `count` messages of `size` bytes after a warm-up of count / 5, at most `window` messages
// waiting for their acknowledgements.
Figures runPlainUdpFloor(std::size_t size, std::size_t count, std::size_t window);

}  // namespace bench
