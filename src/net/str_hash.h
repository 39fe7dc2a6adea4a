#pragma once
// Hash table keyed by byte strings (case-sensitive) with 32-bit signed values and a fixed
// bucket count. Add never checks for an existing key. Not synchronised.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/node_recycler.h"

namespace net {

class StrHash {
 public:
  explicit StrHash(std::size_t bucketCount);
  virtual ~StrHash();
  StrHash(const StrHash&) = delete;
  StrHash& operator=(const StrHash&) = delete;

  // h := rotate-left-2(h) xor byte, over every byte of the key.
  virtual std::uint32_t hash(std::string_view key) const;

  void add(std::string_view key, std::int32_t value);
  // The value of the newest item with exactly this key, or -1.
  std::int32_t valueOf(std::string_view key) const;
  bool contains(std::string_view key) const;
  bool remove(std::string_view key);
  void clear();
  int count() const { return count_; }

 private:
  // Short keys (the datagram layer's are 20 bytes) live inside the item, so adding one
  // never touches the heap once the item exists.
  struct Item {
    static constexpr std::size_t kInlineBytes = 24;
    Item* next = nullptr;
    std::size_t length = 0;
    char shortKey[kInlineBytes] = {};
    std::string longKey;
    std::int32_t value = 0;

    std::string_view key() const {
      return length <= kInlineBytes ? std::string_view(shortKey, length) : longKey;
    }
    void setKey(std::string_view k);
  };

  Item** find(std::string_view key);
  Item* const* find(std::string_view key) const;

  std::vector<Item*> buckets_;
  detail::NodeRecycler<Item> items_;
  int count_ = 0;
};

}  // namespace net
