#pragma once
// The receiver's memory of fragments already taken in, by sender address, port and fragment
// number, so that a resent fragment is acknowledged again but not delivered twice. Keys are
// forgotten oldest first once more than 5001 are held and the oldest is past the time its
// sender may still resend it. At the hard cap a key must go early: it is the oldest key of
// the host (IP address) holding the most, so a host flooding new fragment numbers pushes out
// its own keys and never those of a host holding fewer; a lone busy peer still has the
// whole memory.
//
// The keys live in entries chained in arrival order, overall and per host, and are found
// through one open-addressed table (linear probing, no chains, no tombstones) placed by the
// process's keyed hash; the hosts have a table of the same kind. Everything grows during a
// burst up to the cap and keeps its size, so steady traffic does no heap work. Not
// synchronised: the receive thread alone uses it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/clock.h"

namespace net {

class RecentFragmentKeys {
 public:
  RecentFragmentKeys();

  // True when the key is new (and is now remembered); false for a repeat.
  bool remember(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId, base::TickMs now);
  bool contains(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId) const;
  void clear();
  std::size_t count() const { return count_; }
  // Keys held for one sending host, whatever its ports.
  std::size_t countOfHost(std::uint32_t ip) const;
  std::size_t tableSlots() const { return slots_.size(); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  struct Key {
    std::uint64_t ipAndId = 0;  // address in the high half, fragment number in the low
    std::uint32_t port = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    base::TickMs at = 0;
    std::uint32_t hash = 0;
    std::uint32_t older = kNone;      // arrival order over all hosts
    std::uint32_t newer = kNone;      // (and the free list)
    std::uint32_t hostNewer = kNone;  // arrival order within its host
  };
  struct Slot {
    std::uint32_t entry = kNone;  // kNone: empty
    std::uint32_t hash = 0;
  };
  struct Host {
    std::uint32_t ip = 0;
    std::uint32_t hash = 0;
    std::uint32_t keys = 0;  // 0: empty slot
    std::uint32_t oldest = kNone;
    std::uint32_t newest = kNone;
  };

  static Key makeKey(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId);
  static std::uint32_t hashOf(const Key& key);
  static std::uint32_t hostHashOf(std::uint32_t ip);
  static std::uint32_t ipOf(const Key& key) { return std::uint32_t(key.ipAndId >> 32); }
  // The slot holding `key`, or the empty slot where it would go.
  std::size_t find(const Key& key, std::uint32_t hash) const;
  void eraseSlot(std::uint32_t entry, std::uint32_t hash);
  void growTable();
  std::size_t findHost(std::uint32_t ip, std::uint32_t hash) const;
  Host& hostFor(std::uint32_t ip);
  void eraseHost(std::size_t slot);
  void growHosts();
  // Forgets the oldest key of the host at host slot `slot`.
  void forgetOldestOf(std::size_t slot);
  void forgetOldest();
  void forgetForHeaviest();

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::uint32_t free_ = kNone;
  std::uint32_t oldest_ = kNone;
  std::uint32_t newest_ = kNone;
  std::size_t count_ = 0;
  std::vector<Host> hosts_;
  std::size_t hostCount_ = 0;
  // The host holding the most keys as they arrived, and its exact count; 0 when unknown.
  std::uint32_t heaviestIp_ = 0;
  std::uint32_t heaviestKeys_ = 0;
};

}  // namespace net
