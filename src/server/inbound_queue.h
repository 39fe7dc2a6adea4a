#pragma once
// The messages waiting for the dispatch thread, in two bounded lanes: what live sessions
// send (keep-alives, room requests) and what anyone may send before a session (probes,
// logins, registrations, guest logins). A flood of the second kind fills only its own
// lane, where one address may hold only a small share, and is shed there; a batch serves
// the session lane first and takes only a slice of the other, so keep-alives are answered
// however many logins wait, and one host's flood delays another host's login by at most
// its share. Not thread-safe: the server loop holds its lock around it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "server/request.h"

namespace server {

class InboundQueue {
 public:
  InboundQueue(std::uint16_t hallPort, std::size_t maxSession, std::size_t maxUnauthenticated,
               std::size_t unauthenticatedPerAddress, std::size_t unauthenticatedPerBatch);

  // False when its lane is full and it was dropped.
  bool push(Datagram message);
  // Every session message waiting, then up to the slice of the others.
  std::vector<Datagram> takeBatch();
  bool empty() const { return session_.empty() && unauthenticated_.empty(); }
  std::uint64_t shedSession() const { return shedSession_; }
  std::uint64_t shedUnauthenticated() const { return shedUnauthenticated_; }

  // Probes, logins and registrations on the hall port.
  bool isUnauthenticated(const Datagram& message) const;

 private:
  std::uint16_t hallPort_;
  std::size_t maxSession_, maxUnauthenticated_, unauthenticatedPerAddress_,
      unauthenticatedPerBatch_;
  std::deque<Datagram> session_, unauthenticated_;
  std::map<std::uint32_t, std::size_t> unauthenticatedOf_;  // by address: queued now
  std::uint64_t shedSession_ = 0, shedUnauthenticated_ = 0;
};

}  // namespace server
