#pragma once
// The receiver's memory of fragments already taken in, by sender address, port and fragment
// number, so that a resent fragment is acknowledged again but not delivered twice. Keys are
// forgotten oldest first once more than 5001 are held and the oldest is past the time its
// sender may still resend it, or at once when the hard cap is reached.
//
// The keys live in one open-addressed table (linear probing, no chains, no tombstones)
// placed by the process's keyed hash, next to a ring that keeps them in arrival order.
// Both grow during a burst up to the cap and keep their size, so steady traffic does no
// heap work. Not synchronised: the receive thread alone uses it.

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
  std::size_t tableSlots() const { return slots_.size(); }

 private:
  struct Key {
    std::uint64_t ipAndId = 0;  // address in the high half, fragment number in the low
    std::uint32_t port = 0;
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    std::uint32_t hash = 0;
    bool used = false;
  };
  struct Arrival {
    Key key;
    base::TickMs at = 0;
  };

  static Key makeKey(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId);
  static std::uint32_t hashOf(const Key& key);
  // The slot holding `key`, or the empty slot where it would go.
  std::size_t find(const Key& key, std::uint32_t hash) const;
  void insert(const Key& key, std::uint32_t hash);
  void erase(const Key& key);
  void growTable();
  void growRing();
  void forgetOldest();

  std::vector<Slot> slots_;
  std::vector<Arrival> ring_;  // oldest at head_
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace net
