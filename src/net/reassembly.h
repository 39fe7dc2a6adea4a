#pragma once
// Messages being put together from their fragments. A partial message belongs to the exact
// sender address, port and message number that opened it; fragments of anyone else never
// join it. Memory is taken as fragment data arrives, in 800-byte pieces, never for the
// length a fragment declares; so a first fragment costs one piece, not 64 KiB.
//
// Bounds: each sending host (IP address, whatever its ports) keeps at most `perHostPartials`
// messages and `hostBytes` of pieces. A host at its quota makes room only by dropping a
// message of its own that its sender can no longer finish (nothing added for five seconds,
// longer than a sender resends); otherwise the new part is refused, and the engine leaves
// it unacknowledged so that a genuine sender sends it again later, while a flooding host
// costs no more than reading its datagrams. The total over all hosts is `totalBytes`; only
// when many hosts together reach it does the heaviest host lose its oldest message, so one
// host's flood never costs another host anything. Tables are placed by the process's keyed
// hash.
//
// Not synchronised: the engine's receive lock covers it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/clock.h"
#include "net/block_memory_mng.h"
#include "net/node_recycler.h"
#include "net/wire.h"

namespace net {

struct ReassemblyLimits {
  std::size_t perHostPartials = kMaxPartialPerHost;
  std::size_t totalBytes = kMaxPartialBytes;
  std::size_t hostBytes = kMaxPartialHostBytes;
};

struct ReassemblyCounters {
  std::uint64_t evicted = 0;     // dropped to keep within the bounds
  std::uint64_t expired = 0;     // dropped after ten minutes
  std::uint64_t mismatched = 0;  // a part whose message length disagrees with its message
  std::uint64_t refused = 0;     // parts not kept: no room within the bounds
};

class Reassembly {
 public:
  // A complete message, handed over with the address it came from; `data` lives only
  // during the call.
  using CompleteFn = std::function<void(std::uint32_t ip, std::uint16_t port,
                                        const std::uint8_t* data, std::size_t len)>;

  static constexpr std::size_t kPieceBytes = kFragmentDataBytes;
  static constexpr std::size_t kMaxPieces = (kMaxMessageBytes + kPieceBytes - 1) / kPieceBytes;

  explicit Reassembly(ReassemblyLimits limits);
  ~Reassembly();
  Reassembly(const Reassembly&) = delete;
  Reassembly& operator=(const Reassembly&) = delete;

  enum class Outcome {
    Stored,       // kept; more parts to come
    Completed,    // the last part missing: `complete` has been called
    AlreadyHeld,  // this part was already stored
    Refused,      // no room within the bounds (or an empty part): not kept
    Mismatched,   // the message length disagrees with the message of that number
  };

  // One part of a multi-fragment message (offset + len within msgLen, checked by the
  // caller).
  Outcome add(std::uint32_t ip, std::uint16_t port, std::uint16_t msgNo, std::uint16_t msgLen,
              std::uint16_t offset, const std::uint8_t* data, std::uint16_t len, base::TickMs now,
              const CompleteFn& complete);

  // Drops messages older than `maxAgeMs` at `now`. A message stamped after `now` was read
  // (by a receive thread racing the owner's clock) is young, not ancient.
  void expire(base::TickMs now, base::TickMs maxAgeMs);
  void clear();

  std::size_t partialCount() const { return partials_; }
  std::size_t partialCountOf(std::uint32_t ip, std::uint16_t port) const;
  std::size_t partialCountOfHost(std::uint32_t ip) const;
  // Memory held in pieces.
  std::size_t bytes() const { return pieces_ * kPieceBytes; }
  std::size_t hostCount() const { return hosts_; }
  const ReassemblyCounters& counters() const { return counters_; }

 private:
  struct Host;
  struct Partial;

  Host* findHost(std::uint32_t ip) const;
  Host* addHost(std::uint32_t ip);
  void dropHost(Host* host);
  Partial* findPartial(std::uint32_t ip, std::uint16_t port, std::uint16_t msgNo) const;
  Partial* openPartial(Host* host, std::uint16_t port, std::uint16_t msgNo, std::uint16_t msgLen,
                       base::TickMs now);
  void dropPartial(Partial* p);
  // Drops the message of `host` least recently added to, other than `keep` (and when
  // `onlyStale`, only if nothing was added for kPartialStaleMs); false when none went.
  bool dropOldestOf(Host* host, const Partial* keep, base::TickMs now, bool onlyStale);
  void touch(Partial* p, base::TickMs now);
  Host* heaviestHost() const;
  bool makeRoom(Host* host, const Partial* keep, std::size_t pieces, base::TickMs now);
  std::size_t hostBucket(std::uint32_t ip) const;
  std::size_t partialBucket(std::uint32_t ip, std::uint16_t port, std::uint16_t msgNo) const;

  ReassemblyLimits limits_;
  std::size_t hostPieceCap_;
  std::size_t totalPieceCap_;
  BlockMemoryMng piecePool_{kPieceBytes};
  detail::NodeRecycler<Host> hostNodes_;
  detail::NodeRecycler<Partial> partialNodes_;
  std::vector<Host*> hostBuckets_;
  std::vector<Partial*> partialBuckets_;
  Host* firstHost_ = nullptr;  // every host holding a message
  Partial* oldest_ = nullptr;  // every message, oldest first
  Partial* newest_ = nullptr;
  std::size_t hosts_ = 0;
  std::size_t partials_ = 0;
  std::size_t pieces_ = 0;
  std::vector<std::uint8_t> assembled_;  // a complete message, handed over in one piece
  ReassemblyCounters counters_;
};

}  // namespace net
