#include "net/recent_fragment_keys.h"

#include <algorithm>

#include "net/keyed_hash.h"
#include "net/wire.h"

namespace net {
namespace {

// Probing stays short while the table is at most half full.
constexpr std::size_t kFirstTableSlots = 16384;
constexpr std::size_t kMaxTableSlots = 2 * kRecentKeyCap;
static_assert((kMaxTableSlots & (kMaxTableSlots - 1)) == 0, "a power of two");

// Age of a stamp taken on another thread or just after `now` was read: never negative.
base::TickMs ageOf(base::TickMs now, base::TickMs at) {
  const base::TickMs age = base::elapsedMs(now, at);
  return age > 0x7FFFFFFFu ? 0 : age;
}

}  // namespace

RecentFragmentKeys::RecentFragmentKeys() : slots_(kFirstTableSlots), ring_(kRecentKeyLimit + 1) {}

RecentFragmentKeys::Key RecentFragmentKeys::makeKey(std::uint32_t ip, std::uint16_t port,
                                                    std::uint32_t fragId) {
  return Key{std::uint64_t(ip) << 32 | fragId, port};
}

std::uint32_t RecentFragmentKeys::hashOf(const Key& key) {
  std::uint8_t bytes[12];
  for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(key.ipAndId >> (8 * i));
  for (int i = 0; i < 4; ++i) bytes[8 + i] = std::uint8_t(key.port >> (8 * i));
  return std::uint32_t(keyedHash(bytes, sizeof bytes));
}

std::size_t RecentFragmentKeys::find(const Key& key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].used && !(slots_[i].hash == hash && slots_[i].key == key)) i = (i + 1) & mask;
  return i;
}

void RecentFragmentKeys::insert(const Key& key, std::uint32_t hash) {
  Slot& slot = slots_[find(key, hash)];
  slot.key = key;
  slot.hash = hash;
  slot.used = true;
}

void RecentFragmentKeys::erase(const Key& key) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t gap = find(key, hashOf(key));
  if (!slots_[gap].used) return;
  // Backward shift: later entries of the same run move up into the gap unless that would
  // put them before their home slot; no tombstones, so lookups never slow down.
  for (std::size_t j = (gap + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
    const std::size_t home = slots_[j].hash & mask;
    if (((j - home) & mask) >= ((j - gap) & mask)) {
      slots_[gap] = slots_[j];
      gap = j;
    }
  }
  slots_[gap].used = false;
}

void RecentFragmentKeys::growTable() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& s : old)
    if (s.used) insert(s.key, s.hash);
}

void RecentFragmentKeys::growRing() {
  // A burst: the ring doubles (and stays that size), oldest first again.
  std::vector<Arrival> grown(std::min(ring_.size() * 2, kRecentKeyCap));
  for (std::size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ring_.size()];
  ring_ = std::move(grown);
  head_ = 0;
}

void RecentFragmentKeys::forgetOldest() {
  erase(ring_[head_].key);
  head_ = (head_ + 1) % ring_.size();
  --count_;
}

bool RecentFragmentKeys::contains(std::uint32_t ip, std::uint16_t port,
                                  std::uint32_t fragId) const {
  const Key key = makeKey(ip, port, fragId);
  return slots_[find(key, hashOf(key))].used;
}

bool RecentFragmentKeys::remember(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId,
                                  base::TickMs now) {
  const Key key = makeKey(ip, port, fragId);
  const std::uint32_t hash = hashOf(key);
  if (slots_[find(key, hash)].used) return false;
  // Beyond 5001 keys the oldest go, but only once their sender can no longer resend them.
  while (count_ > kRecentKeyLimit &&
         (count_ >= kRecentKeyCap || ageOf(now, ring_[head_].at) >= kRecentKeyHoldMs))
    forgetOldest();
  if (count_ == ring_.size()) growRing();
  if ((count_ + 1) * 2 > slots_.size() && slots_.size() < kMaxTableSlots) growTable();
  ring_[(head_ + count_) % ring_.size()] = Arrival{key, now};
  ++count_;
  insert(key, hash);
  return true;
}

void RecentFragmentKeys::clear() {
  for (Slot& s : slots_) s.used = false;
  head_ = 0;
  count_ = 0;
}

}  // namespace net
