#pragma once
// The reliable datagram layer without I/O and without threads: datagrams come in through
// input(), messages go out through send(), both leave as datagrams through the output
// callback; the owner calls tick(now) every 500 ms for resends and clean-up. Messages of up
// to 65535 bytes travel as fragments of at most 800 bytes behind an 18-byte header; every
// fragment taken in is acknowledged (duplicates too), duplicates are dropped by remembering
// the last 5001 fragment keys, and unacknowledged fragments are sent at most four times. A
// part of a message that finds no room within the reassembly bounds is not taken in, and
// so not acknowledged: its sender sends it again.
//
// Only the peer a fragment was sent to can acknowledge it, and a partial message is made
// of the fragments of one sender address, port and message number alone (see Reassembly
// for its bounds). Tables fed by outside keys are placed by a keyed hash.
//
// Threads: send() and tick() on the owner's thread, input() on one receive thread. The send
// lock guards the pending fragments (taken once per message sent and once per run of
// acknowledgements in a batch read), the receive lock the partial messages; they are never
// held together. The output callback is called from both threads (from send() and tick()
// with the send lock held); the data callback runs on the input() thread, for a multi-fragment message
// with the receive lock held, so it must only copy the data and return.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "net/block_memory_mng.h"
#include "net/hash_list.h"
#include "net/reassembly.h"
#include "net/recent_fragment_keys.h"
#include "net/wire.h"

namespace net {

// ip: IPv4 address in network byte order; port: host order.
using DatagramFn = std::function<void(std::uint32_t ip, std::uint16_t port,
                                      const std::uint8_t* data, std::size_t len)>;

struct InboundDatagram {
  std::uint32_t ip = 0;  // network order
  std::uint16_t port = 0;
  const std::uint8_t* data = nullptr;
  std::size_t len = 0;
};

struct PackEngineLimits {
  std::size_t maxPartialPerHost = kMaxPartialPerHost;
  std::size_t maxPartialBytes = kMaxPartialBytes;  // all hosts together
  std::size_t maxPartialHostBytes = kMaxPartialHostBytes;
};

struct PackEngineCounters {
  std::uint64_t fragmentsSent = 0;  // first transmissions
  std::uint64_t resends = 0;
  std::uint64_t expiredPending = 0;  // forgotten after the fourth transmission
  std::uint64_t acksSent = 0;
  std::uint64_t duplicates = 0;       // fragments dropped by their remembered key
  std::uint64_t malformed = 0;        // fragments and acks failing a length check
  std::uint64_t forgedAcks = 0;       // acks from an address the fragment was not sent to
  std::uint64_t partialsEvicted = 0;  // dropped to keep reassembly within its bounds
  std::uint64_t partialsRefused = 0;  // parts not stored: no room within the bounds
  std::uint64_t partialsExpired = 0;  // dropped after ten minutes
  std::uint64_t delivered = 0;        // messages and raw datagrams handed to onData
};

class PackEngine {
 public:
  explicit PackEngine(PackEngineLimits limits = {});
  ~PackEngine();
  PackEngine(const PackEngine&) = delete;
  PackEngine& operator=(const PackEngine&) = delete;

  // Where datagrams leave. Errors are the callback's own business; they never come back.
  void setOutput(DatagramFn output);
  // Complete messages and raw datagrams; `data` is valid only during the call.
  void setOnData(DatagramFn onData);

  // Reliable: fragment, send and keep for resending. Otherwise one raw datagram. Returns
  // false only for a message that does not fit the 16-bit length (longer than 65535
  // bytes), which is not sent at all. A reliable message of 0 bytes sends nothing.
  bool send(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len,
            bool reliable, base::TickMs now);

  // One received datagram. Never throws; anything malformed is dropped.
  void input(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len,
             base::TickMs now);
  // Datagrams read together, taken in their order as one input() each would.
  void input(const InboundDatagram* items, std::size_t count, base::TickMs now);

  // The 500 ms step: resend what is due, forget fragments sent four times, and every 60th
  // tick drop partial messages older than ten minutes. `now` may be read a little before
  // a receive thread stamps a fragment: such stamps count as new, never as ancient.
  void tick(base::TickMs now);

  // Forget pending fragments, partial messages and remembered keys; counters restart at 0.
  void reset();

  // The last message number and fragment number used; tests start them near their limits.
  void setCounters(std::int32_t msgCounter, std::int32_t nextFragId);
  std::int32_t msgCounter() const;
  std::int32_t nextFragId() const;

  int pendingCount() const;
  int partialCount() const;
  // Memory held by partial messages (their received parts).
  std::size_t partialBytes() const;
  std::size_t partialCountOf(std::uint32_t ip, std::uint16_t port) const;
  std::size_t partialCountOfHost(std::uint32_t ip) const;
  // Keys remembered now; safe to read from any thread.
  int recentKeyCount() const;
  PackEngineCounters counters() const;

 private:
  void receiveFragment(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                       std::size_t len, base::TickMs now);
  void receiveAck(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len);
  bool rememberKey(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId, base::TickMs now);
  void sendAck(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId);
  void reassemble(std::uint32_t ip, std::uint16_t port, const std::uint8_t* frag, base::TickMs now);
  void expirePartials(base::TickMs now);
  void clearPartials();
  void clearPending();
  void deliver(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len);
  void emit(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len);

  PackEngineLimits limits_;
  DatagramFn output_;
  DatagramFn onData_;

  mutable std::mutex sendLock_;  // pending_, counters of sending
  mutable std::mutex recvLock_;  // reassembly_

  BlockMemoryMng fragPool_;

  // Receive thread only (cleared by reset() once that thread is stopped).
  RecentFragmentKeys recent_;
  std::atomic<std::size_t> recentCountShown_{0};  // recent_.count() for other threads

  HashList<std::uint8_t*> pending_;  // FragID -> pending fragment block
  Reassembly reassembly_;

  std::int32_t msgCounter_ = 0;
  std::int32_t nextFragId_ = 0;
  int tickCount_ = 0;
  bool inTick_ = false;
  // Counted from both threads without a lock: each figure is exact, a snapshot of all of
  // them need not be taken at one instant.
  struct Tally {
    std::atomic<std::uint64_t> fragmentsSent{0}, resends{0}, expiredPending{0}, acksSent{0},
        duplicates{0}, malformed{0}, forgedAcks{0}, delivered{0};
  };
  Tally counters_;
};

}  // namespace net
