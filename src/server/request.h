#pragma once
// What every handler of the server works with: the datagram that came in, the peer it
// came from, the time, where the answers go, and the counters of what was refused.

#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "proto/room_types.h"

namespace server {

struct Datagram {
  std::uint16_t localPort = 0;  // the server's port it arrived on / leaves from
  std::uint32_t ip = 0;         // the peer, network byte order
  std::uint16_t port = 0;       // the peer, host order
  proto::Bytes data;            // a deciphered message
};

using Out = std::vector<Datagram>;

// A peer as seen from one of the server's ports.
struct Peer {
  std::uint16_t localPort = 0;
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
};

inline void sendTo(Out& out, const Peer& to, proto::Bytes data) {
  out.push_back(Datagram{to.localPort, to.ip, to.port, std::move(data)});
}

// One message being handled.
struct Request {
  const Datagram& in;
  base::TickMs now;
  Out& out;
  Peer from() const { return Peer{in.localPort, in.ip, in.port}; }
  void reply(proto::Bytes data) const { sendTo(out, from(), std::move(data)); }
};

struct DropCounters {
  std::uint64_t malformed = 0;       // not a message of the protocol
  std::uint64_t tooShort = 0;        // shorter than what its handler reads
  std::uint64_t badSession = 0;      // no live session of that id, key and address
  std::uint64_t unknownCommand = 0;  // nothing handles it on that port
  std::uint64_t rateLimited = 0;     // refused: that address or id asked too often
  std::uint64_t overCap = 0;         // refused: too many guests, room full, too many entries
  std::uint64_t shed = 0;            // refused: the password workers' queue was full
  std::uint64_t storeFailures = 0;   // the store failed; answered with a failure
  std::uint64_t handlerFailures = 0; // a handler threw for another reason
  std::uint64_t total() const { return malformed + tooShort + badSession + unknownCommand; }
};

}  // namespace server
