/*
 * Remembers recently seen (sender address, port, fragment number) keys so that repeats can be
 * recognised, bounded in count and sized for no heap work once grown. Each key is an entry in
 * `entries_`, linked into a global arrival chain (`older`/`newer`) and a per-host chain
 * (`hostNewer`). It is found through `slots_`, an open-addressed table of entry indices. Hosts
 * live in their own open-addressed table keyed by IP, each recording its key count and chain ends.
 * `remember` first ages out, then evicts from the heaviest host at the cap, grows the table, and
 * finally links the new entry. Freed entries are reused through a free list threaded on `newer`.
 */
#include "net/recent_fragment_keys.h"

#include <algorithm>

#include "net/keyed_hash.h"
#include "net/wire.h"

namespace net {
namespace {

// Probing stays short while a table is at most half full.
constexpr std::size_t kFirstTableSlots = 16384;
// Twice the hard cap keeps the key table at most half full even when full of keys, so every probe
// finds an empty slot and stops; the masks below need a power of two.
constexpr std::size_t kMaxTableSlots = 2 * kRecentKeyCap;
constexpr std::size_t kFirstHostSlots = 64;
static_assert((kMaxTableSlots & (kMaxTableSlots - 1)) == 0, "a power of two");

// Age of a stamp taken on another thread or just after `now` was read: never negative.
base::TickMs ageOf(base::TickMs now, base::TickMs at) {
  const base::TickMs age = base::elapsedMs(now, at);
  // An age past 0x7FFFFFFF is read as a stamp later than `now` that wrapped around, and counts as
  // zero rather than as very old.
  return age > 0x7FFFFFFFu ? 0 : age;
}

// Whether the entry at `j`, whose home slot is `home`, may move back into the gap at `gap`
// without landing before its home (positions of one run, modulo the table size).
bool mayFill(std::size_t gap, std::size_t j, std::size_t home, std::size_t mask) {
  // Compares distances from `j` back to its home and back to the gap. Example with mask 15: gap
  // 15, j 1, home 14 gives 3 >= 2, so it moves; with home 0 it gives 1 >= 2, false, so it stays.
  return ((j - home) & mask) >= ((j - gap) & mask);
}

}  // namespace

// Entries are reserved for the soft limit plus one; bursts toward the hard cap may still grow the
// vector.
RecentFragmentKeys::RecentFragmentKeys() : slots_(kFirstTableSlots), hosts_(kFirstHostSlots) {
  entries_.reserve(kRecentKeyLimit + 1);
}

RecentFragmentKeys::Key RecentFragmentKeys::makeKey(std::uint32_t ip, std::uint16_t port,
                                                    std::uint32_t fragId) {
  // Address in the high 32 bits, fragment number in the low 32, so distinct (ip, fragId) pairs
  // never collide in `ipAndId`.
  return Key{std::uint64_t(ip) << 32 | fragId, port};
}

std::uint32_t RecentFragmentKeys::hashOf(const Key& key) {
  std::uint8_t bytes[12];
  // Bytes are laid out explicitly, low byte first, so the hash depends only on the values and not
  // on struct padding or host byte order.
  for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(key.ipAndId >> (8 * i));
  for (int i = 0; i < 4; ++i) bytes[8 + i] = std::uint8_t(key.port >> (8 * i));
  return std::uint32_t(keyedHash(bytes, sizeof bytes));
}

std::uint32_t RecentFragmentKeys::hostHashOf(std::uint32_t ip) {
  return std::uint32_t(keyedHash(&ip, sizeof ip));
}

std::size_t RecentFragmentKeys::find(const Key& key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  // The stored hash is compared before the entry's key, sparing a load from `entries_` on most
  // mismatches; the loop ends because at least half the slots are empty.
  while (slots_[i].entry != kNone &&
         !(slots_[i].hash == hash && entries_[slots_[i].entry].key == key))
    i = (i + 1) & mask;
  return i;
}

void RecentFragmentKeys::eraseSlot(std::uint32_t entry, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  // Probing from the home slot finds the slot that points at this entry index, not merely one with
  // an equal hash.
  std::size_t gap = hash & mask;
  while (slots_[gap].entry != entry) gap = (gap + 1) & mask;
  // Backward shift: later entries of the same run move up into the gap unless that would
  // put them before their home slot; no tombstones, so lookups never slow down.
  for (std::size_t j = (gap + 1) & mask; slots_[j].entry != kNone; j = (j + 1) & mask) {
    if (mayFill(gap, j, slots_[j].hash & mask, mask)) {
      slots_[gap] = slots_[j];
      gap = j;
    }
  }
  slots_[gap] = Slot{};
}

void RecentFragmentKeys::growTable() {
  // Rehashing uses each slot's stored hash, so keys are not rehashed; entry indices are unchanged
  // and the chains stay valid.
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.entry == kNone) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].entry != kNone) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

std::size_t RecentFragmentKeys::findHost(std::uint32_t ip, std::uint32_t hash) const {
  const std::size_t mask = hosts_.size() - 1;
  std::size_t i = hash & mask;
  while (hosts_[i].keys != 0 && hosts_[i].ip != ip) i = (i + 1) & mask;
  return i;
}

RecentFragmentKeys::Host& RecentFragmentKeys::hostFor(std::uint32_t ip) {
  const std::uint32_t hash = hostHashOf(ip);
  std::size_t slot = findHost(ip, hash);
  if (hosts_[slot].keys != 0) return hosts_[slot];
  // Host table kept at most half full, as with keys; growing moves slots, so the slot is looked up
  // again.
  if ((hostCount_ + 1) * 2 > hosts_.size()) {
    growHosts();
    slot = findHost(ip, hash);
  }
  ++hostCount_;
  // The new host holds zero keys, which marks an empty slot, so the caller must count a key into
  // it before any other host lookup.
  hosts_[slot] = Host{ip, hash, 0, kNone, kNone};
  return hosts_[slot];
}

void RecentFragmentKeys::eraseHost(std::size_t gap) {
  const std::size_t mask = hosts_.size() - 1;
  for (std::size_t j = (gap + 1) & mask; hosts_[j].keys != 0; j = (j + 1) & mask) {
    if (mayFill(gap, j, hosts_[j].hash & mask, mask)) {
      hosts_[gap] = hosts_[j];
      gap = j;
    }
  }
  hosts_[gap] = Host{};
  --hostCount_;
}

void RecentFragmentKeys::growHosts() {
  std::vector<Host> old(hosts_.size() * 2);
  old.swap(hosts_);
  const std::size_t mask = hosts_.size() - 1;
  for (const Host& h : old) {
    if (h.keys == 0) continue;
    std::size_t i = h.hash & mask;
    while (hosts_[i].keys != 0) i = (i + 1) & mask;
    hosts_[i] = h;
  }
}

void RecentFragmentKeys::forgetOldestOf(std::size_t slot) {
  Host& host = hosts_[slot];
  const std::uint32_t index = host.oldest;
  Entry& e = entries_[index];
  eraseSlot(index, e.hash);
  (e.older != kNone ? entries_[e.older].newer : oldest_) = e.newer;
  (e.newer != kNone ? entries_[e.newer].older : newest_) = e.older;
  // Advancing the host chain to the next key of that host; an emptied chain clears both ends.
  host.oldest = e.hostNewer;
  if (host.oldest == kNone) host.newest = kNone;
  // The tracked heaviest count stays exact by following each key its host loses.
  if (host.ip == heaviestIp_ && heaviestKeys_ > 0) --heaviestKeys_;
  // `eraseHost` may shift other hosts into this slot, so `host` is not touched after it.
  if (--host.keys == 0) eraseHost(slot);
  // The freed entry is pushed onto the free list through its `newer` field.
  e.newer = free_;
  free_ = index;
  --count_;
}

void RecentFragmentKeys::forgetOldest() {
  // The oldest key overall is also the oldest of its host.
  const std::uint32_t ip = ipOf(entries_[oldest_].key);
  forgetOldestOf(findHost(ip, hostHashOf(ip)));
}

void RecentFragmentKeys::forgetForHeaviest() {
  // Zero means the heaviest host is unknown; a full scan of the host table picks the host with the
  // most keys.
  if (heaviestKeys_ == 0) {
    // The host followed so far has gone: look for the heaviest among all.
    for (const Host& h : hosts_)
      if (h.keys > heaviestKeys_) {
        heaviestIp_ = h.ip;
        heaviestKeys_ = h.keys;
      }
  }
  forgetOldestOf(findHost(heaviestIp_, hostHashOf(heaviestIp_)));
}

bool RecentFragmentKeys::contains(std::uint32_t ip, std::uint16_t port,
                                  std::uint32_t fragId) const {
  const Key key = makeKey(ip, port, fragId);
  return slots_[find(key, hashOf(key))].entry != kNone;
}

std::size_t RecentFragmentKeys::countOfHost(std::uint32_t ip) const {
  // An unknown IP lands on an empty slot, whose key count is zero.
  return hosts_[findHost(ip, hostHashOf(ip))].keys;
}

bool RecentFragmentKeys::remember(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId,
                                  base::TickMs now) {
  const Key key = makeKey(ip, port, fragId);
  const std::uint32_t hash = hashOf(key);
  // A repeat is reported without refreshing its stamp or its place in the arrival order.
  if (slots_[find(key, hash)].entry != kNone) return false;
  // Beyond 5001 keys the oldest go, but only once their sender can no longer resend them.
  while (count_ > kRecentKeyLimit && ageOf(now, entries_[oldest_].at) >= kRecentKeyHoldMs)
    forgetOldest();
  // Being at the hard cap costs one key of the heaviest host, so the count never exceeds
  // `kRecentKeyCap`.
  if (count_ >= kRecentKeyCap) forgetForHeaviest();
  // At `kMaxTableSlots` the table stops growing; the cap keeps it at most half full.
  if ((count_ + 1) * 2 > slots_.size() && slots_.size() < kMaxTableSlots) growTable();

  std::uint32_t index = free_;
  if (index != kNone) {
    free_ = entries_[index].newer;
  } else {
    index = std::uint32_t(entries_.size());
    entries_.emplace_back();
  }
  // `hostFor` may reallocate `hosts_`, so the Host reference is taken from it; `e` is taken after
  // `emplace_back`, which may reallocate `entries_`.
  Host& host = hostFor(ip);
  Entry& e = entries_[index];
  // Appended at the newest end of the global chain and then of its host's chain.
  e = Entry{key, now, hash, newest_, kNone, kNone};
  (newest_ != kNone ? entries_[newest_].newer : oldest_) = index;
  newest_ = index;
  (host.newest != kNone ? entries_[host.newest].hostNewer : host.oldest) = index;
  host.newest = index;
  ++host.keys;
  if (ip == heaviestIp_ && heaviestKeys_ > 0) {
    ++heaviestKeys_;
  } else if (host.keys > heaviestKeys_) {
    heaviestIp_ = ip;
    heaviestKeys_ = host.keys;
  }
  ++count_;
  // Evictions shift slots and growth rehashes them, so the slot found before is stale and the
  // empty slot is looked up again.
  Slot& slot = slots_[find(key, hash)];
  slot.entry = index;
  slot.hash = hash;
  return true;
}

void RecentFragmentKeys::clear() {
  // Tables keep their grown sizes; only their contents are reset.
  std::fill(slots_.begin(), slots_.end(), Slot{});
  std::fill(hosts_.begin(), hosts_.end(), Host{});
  entries_.clear();
  free_ = oldest_ = newest_ = kNone;
  count_ = 0;
  hostCount_ = 0;
  heaviestIp_ = 0;
  heaviestKeys_ = 0;
}

}  // namespace net
