/*
 * Rebuilds messages from parts keyed by ip, port and message number. Each message in progress is a
 * Partial holding kPieceBytes pieces from piecePool_, grouped under a Host per ip. Every Partial
 * sits in a hash chain, in a global list in order of opening, and in its host's list in order of
 * last store. add finds or opens the Partial, makes room by eviction under the per-host and total
 * piece caps, copies the bytes, and once received equals msgLen assembles the message and calls
 * complete. dropPartial is the one path that unlinks a Partial, returns its pieces and drops its
 * Host when the last Partial goes.
 */
#include "net/reassembly.h"

#include <algorithm>
#include <cstring>

#include "net/keyed_hash.h"

namespace net {
namespace {

// Powers of two, so masking a hash with size - 1 picks a bucket.
constexpr std::size_t kHostBuckets = 1024;
constexpr std::size_t kPartialBuckets = 4096;
static_assert((kHostBuckets & (kHostBuckets - 1)) == 0 &&
              (kPartialBuckets & (kPartialBuckets - 1)) == 0);

// Any age above 0x7FFFFFFF counts as zero, so such a message is neither stale nor expired.
base::TickMs ageOf(base::TickMs now, base::TickMs at) {
  const base::TickMs age = base::elapsedMs(now, at);
  return age > 0x7FFFFFFFu ? 0 : age;
}

}  // namespace

struct Reassembly::Host {
  std::uint32_t ip = 0;
  std::size_t partials = 0;
  std::size_t pieces = 0;
  // Reordered by touch, so the oldest here is the one stored into longest ago.
  Partial* oldest = nullptr;  // this host's messages, least recently added to first
  Partial* newest = nullptr;
  Host* next = nullptr;  // bucket chain (and the recycler's free list)
  Host* listPrev = nullptr;
  // listPrev and listNext link every host from firstHost_, which heaviestHost walks.
  Host* listNext = nullptr;
};

struct Reassembly::Partial {
  Host* host = nullptr;
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  std::uint16_t msgNo = 0;
  std::uint16_t msgLen = 0;
  // Bytes accepted so far, summed over every add that stored; the message completes when this
  // equals msgLen.
  std::uint32_t received = 0;
  std::size_t pieceCount = 0;
  // 800-byte parts already stored. A resent part whose key was already forgotten must not
  // count twice, or the message would never complete, or complete with a hole.
  std::uint64_t parts[2] = {0, 0};
  base::TickMs created = 0;
  base::TickMs touched = 0;  // when a part was last stored
  Partial* next = nullptr;   // bucket chain (and the recycler's free list)
  Partial* older = nullptr;
  Partial* newer = nullptr;
  Partial* hostOlder = nullptr;
  Partial* hostNewer = nullptr;
  std::uint8_t* pieces[kMaxPieces] = {};
};

Reassembly::Reassembly(ReassemblyLimits limits)
    : limits_(limits),
      hostPieceCap_(std::min(limits.hostBytes, limits.totalBytes) / kPieceBytes),
      totalPieceCap_(limits.totalBytes / kPieceBytes),
      hostBuckets_(kHostBuckets, nullptr),
      partialBuckets_(kPartialBuckets, nullptr) {
  // Reserved once, so assembling a message never allocates.
  assembled_.reserve(kMaxMessageBytes);
}

Reassembly::~Reassembly() {
  clear();
}

std::size_t Reassembly::hostBucket(std::uint32_t ip) const {
  return keyedHash(&ip, sizeof ip) & (kHostBuckets - 1);
}

std::size_t Reassembly::partialBucket(std::uint32_t ip, std::uint16_t port,
                                      std::uint16_t msgNo) const {
  // The ip fills the high 32 bits, the port the next 16 and msgNo the lowest 16.
  const std::uint64_t key = std::uint64_t(ip) << 32 | std::uint32_t(port) << 16 | msgNo;
  return keyedHash(&key, sizeof key) & (kPartialBuckets - 1);
}

Reassembly::Host* Reassembly::findHost(std::uint32_t ip) const {
  for (Host* h = hostBuckets_[hostBucket(ip)]; h; h = h->next)
    if (h->ip == ip) return h;
  return nullptr;
}

Reassembly::Host* Reassembly::addHost(std::uint32_t ip) {
  Host* h = hostNodes_.take();
  *h = Host{};
  h->ip = ip;
  Host*& head = hostBuckets_[hostBucket(ip)];
  h->next = head;
  head = h;
  h->listNext = firstHost_;
  if (firstHost_) firstHost_->listPrev = h;
  firstHost_ = h;
  ++hosts_;
  return h;
}

void Reassembly::dropHost(Host* host) {
  Host** link = &hostBuckets_[hostBucket(host->ip)];
  while (*link != host) link = &(*link)->next;
  *link = host->next;
  (host->listPrev ? host->listPrev->listNext : firstHost_) = host->listNext;
  if (host->listNext) host->listNext->listPrev = host->listPrev;
  --hosts_;
  hostNodes_.give(host);
}

Reassembly::Partial* Reassembly::findPartial(std::uint32_t ip, std::uint16_t port,
                                             std::uint16_t msgNo) const {
  for (Partial* p = partialBuckets_[partialBucket(ip, port, msgNo)]; p; p = p->next)
    if (p->ip == ip && p->port == port && p->msgNo == msgNo) return p;
  return nullptr;
}

Reassembly::Partial* Reassembly::openPartial(Host* host, std::uint16_t port, std::uint16_t msgNo,
                                             std::uint16_t msgLen, base::TickMs now) {
  // Every field is set here, since the node may be a recycled one.
  Partial* p = partialNodes_.take();
  p->host = host;
  p->ip = host->ip;
  p->port = port;
  p->msgNo = msgNo;
  p->msgLen = msgLen;
  p->received = 0;
  p->pieceCount = 0;
  p->parts[0] = p->parts[1] = 0;
  p->created = now;
  p->touched = now;
  std::fill(std::begin(p->pieces), std::end(p->pieces), nullptr);

  Partial*& head = partialBuckets_[partialBucket(p->ip, port, msgNo)];
  p->next = head;
  head = p;
  p->older = newest_;
  p->newer = nullptr;
  (newest_ ? newest_->newer : oldest_) = p;
  newest_ = p;
  p->hostOlder = host->newest;
  p->hostNewer = nullptr;
  (host->newest ? host->newest->hostNewer : host->oldest) = p;
  host->newest = p;
  ++host->partials;
  ++partials_;
  return p;
}

void Reassembly::dropPartial(Partial* p) {
  Partial** link = &partialBuckets_[partialBucket(p->ip, p->port, p->msgNo)];
  while (*link != p) link = &(*link)->next;
  *link = p->next;
  (p->older ? p->older->newer : oldest_) = p->newer;
  (p->newer ? p->newer->older : newest_) = p->older;
  Host* host = p->host;
  (p->hostOlder ? p->hostOlder->hostNewer : host->oldest) = p->hostNewer;
  (p->hostNewer ? p->hostNewer->hostOlder : host->newest) = p->hostOlder;
  for (std::uint8_t*& piece : p->pieces) {
    if (piece) piecePool_.releaseBlock(piece);
    piece = nullptr;
  }
  host->pieces -= p->pieceCount;
  pieces_ -= p->pieceCount;
  --host->partials;
  --partials_;
  partialNodes_.give(p);
  // The last Partial takes its Host with it, so a caller holding that Host must look it up again,
  // as add does.
  if (host->partials == 0) dropHost(host);
}

void Reassembly::touch(Partial* p, base::TickMs now) {
  p->touched = now;
  Host* host = p->host;
  // When p is not newest it has a newer neighbour, which the next lines rely on.
  if (host->newest == p) return;
  (p->hostOlder ? p->hostOlder->hostNewer : host->oldest) = p->hostNewer;
  p->hostNewer->hostOlder = p->hostOlder;
  p->hostOlder = host->newest;
  p->hostNewer = nullptr;
  host->newest->hostNewer = p;
  host->newest = p;
}

bool Reassembly::dropOldestOf(Host* host, const Partial* keep, base::TickMs now, bool onlyStale) {
  Partial* victim = host->oldest;
  // The message being filled is passed over, and the next oldest goes instead.
  if (victim == keep) victim = victim->hostNewer;
  if (!victim || (onlyStale && ageOf(now, victim->touched) < kPartialStaleMs)) return false;
  dropPartial(victim);
  ++counters_.evicted;
  return true;
}

Reassembly::Host* Reassembly::heaviestHost() const {
  // Ties keep the earliest in the list; with no hosts the result is null.
  Host* heaviest = firstHost_;
  for (Host* h = firstHost_; h; h = h->listNext)
    if (h->pieces > heaviest->pieces) heaviest = h;
  return heaviest;
}

bool Reassembly::makeRoom(Host* host, const Partial* keep, std::size_t pieces, base::TickMs now) {
  // Within its own quota a host makes room only from messages its sender can no longer
  // finish; otherwise the part is refused, unacknowledged, and comes again.
  while (host->pieces + pieces > hostPieceCap_)
    if (!dropOldestOf(host, keep, now, true)) return false;
  // Only many hosts together reach the total: the heaviest gives way, unless it is the
  // host asking.
  while (pieces_ + pieces > totalPieceCap_) {
    // Ends when the heaviest host is the one asking, or has nothing to give but the message being
    // filled.
    Host* heaviest = heaviestHost();
    if (!heaviest || heaviest == host || !dropOldestOf(heaviest, keep, now, false)) return false;
  }
  return true;
}

Reassembly::Outcome Reassembly::add(std::uint32_t ip, std::uint16_t port, std::uint16_t msgNo,
                                    std::uint16_t msgLen, std::uint16_t offset,
                                    const std::uint8_t* data, std::uint16_t len, base::TickMs now,
                                    const CompleteFn& complete) {
  if (len == 0) return Outcome::Refused;  // adds nothing; must not hold a message open either
  Partial* p = findPartial(ip, port, msgNo);
  if (p && p->msgLen != msgLen) {
    // Same number, other length: not a part of this message.
    ++counters_.mismatched;
    return Outcome::Mismatched;
  }
  // A regular part starts on a piece boundary and spans exactly one piece, or the short last one.
  // With msgLen 2000 and 800-byte pieces, offset 1600 length 400 is regular; offset 100 length 800
  // is not.
  const bool regular =
      offset % kPieceBytes == 0 && len == std::min<std::size_t>(kPieceBytes, msgLen - offset);
  const std::size_t part = offset / kPieceBytes;
  // Only regular parts are found in the bitmap; others are copied again.
  if (p && regular && (p->parts[part / 64] >> (part % 64) & 1)) return Outcome::AlreadyHeld;

  if (!p) {
    Host* host = findHost(ip);
    // A host at its message limit frees a slot only by dropping a stale message; otherwise the new
    // message is refused.
    if (host && host->partials >= limits_.perHostPartials &&
        !dropOldestOf(host, nullptr, now, true)) {
      ++counters_.refused;
      return Outcome::Refused;
    }
    // Either limit at zero refuses every new message.
    if (limits_.perHostPartials == 0 || hostPieceCap_ == 0) {
      ++counters_.refused;
      return Outcome::Refused;
    }
    host = findHost(ip);  // dropping may have let the host go
    if (!host) {
      while (hosts_ >= kMaxPartialHosts) dropOldestOf(heaviestHost(), nullptr, now, false);
      host = addHost(ip);
    }
    // Opened before room is made, so the host it pins stays while its others are dropped.
    p = openPartial(host, port, msgNo, msgLen, now);
  }
  Host* host = p->host;
  const std::size_t firstPiece = offset / kPieceBytes;
  // With 800-byte pieces, offset 700 and length 200 spans pieces 0 and 1.
  const std::size_t lastPiece = (std::size_t(offset) + len - 1) / kPieceBytes;
  std::size_t missing = 0;
  // Only pieces not yet held need room.
  for (std::size_t i = firstPiece; i <= lastPiece; ++i) missing += p->pieces[i] == nullptr;
  if (!makeRoom(host, p, missing, now)) {
    ++counters_.refused;
    // A message opened for this part but left empty is removed, so a refusal leaves nothing open.
    if (p->pieceCount == 0) dropPartial(p);
    return Outcome::Refused;
  }

  for (std::size_t i = firstPiece; i <= lastPiece; ++i) {
    if (p->pieces[i]) continue;
    std::uint8_t* piece = piecePool_.getBlock(kPieceBytes);
    if (!piece) {
      ++counters_.refused;
      if (p->pieceCount == 0) dropPartial(p);
      return Outcome::Refused;
    }
    // Zeroed, so bytes never received read as zeros rather than an earlier message.
    std::memset(piece, 0, kPieceBytes);
    p->pieces[i] = piece;
    ++p->pieceCount;
    ++host->pieces;
    ++pieces_;
  }
  // Marked only once room and pieces were secured, so a refused part is not marked held.
  if (regular) p->parts[part / 64] |= std::uint64_t(1) << (part % 64);
  // The copy is split at piece boundaries, each step filling at most the rest of one piece.
  for (std::size_t at = offset, end = std::size_t(offset) + len; at < end;) {
    const std::size_t inPiece = at % kPieceBytes;
    const std::size_t n = std::min(kPieceBytes - inPiece, end - at);
    std::memcpy(p->pieces[at / kPieceBytes] + inPiece, data + (at - offset), n);
    at += n;
  }
  p->received += len;
  touch(p, now);
  if (p->received != p->msgLen) return Outcome::Stored;

  assembled_.resize(p->msgLen);
  for (std::size_t at = 0; at < p->msgLen; at += kPieceBytes) {
    const std::size_t n = std::min<std::size_t>(kPieceBytes, p->msgLen - at);
    // A piece never allocated reads as zeros.
    if (const std::uint8_t* piece = p->pieces[at / kPieceBytes])
      std::memcpy(assembled_.data() + at, piece, n);
    else
      std::memset(assembled_.data() + at, 0, n);
  }
  // Dropped before complete runs; assembled_ holds the message meanwhile, until the next
  // completion.
  dropPartial(p);
  if (complete) complete(ip, port, assembled_.data(), assembled_.size());
  return Outcome::Completed;
}

void Reassembly::expire(base::TickMs now, base::TickMs maxAgeMs) {
  // The successor is read before the drop, since the node goes back to the recycler.
  for (Partial* p = oldest_; p;) {
    Partial* newer = p->newer;
    if (ageOf(now, p->created) > maxAgeMs) {
      dropPartial(p);
      ++counters_.expired;
    }
    p = newer;
  }
}

// Each drop also removes a host left without messages, so hosts end empty too.
void Reassembly::clear() {
  while (oldest_) dropPartial(oldest_);
}

std::size_t Reassembly::partialCountOf(std::uint32_t ip, std::uint16_t port) const {
  std::size_t n = 0;
  if (const Host* h = findHost(ip))
    for (const Partial* p = h->oldest; p; p = p->hostNewer) n += p->port == port;
  return n;
}

std::size_t Reassembly::partialCountOfHost(std::uint32_t ip) const {
  const Host* h = findHost(ip);
  return h ? h->partials : 0;
}

}  // namespace net
