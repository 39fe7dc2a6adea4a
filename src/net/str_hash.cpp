/*
 * Chained hash table: a key's hash modulo the bucket count picks a singly linked chain, and add
 * pushes the new item at its head without looking for the key, so lookups, which compare whole
 * keys front to back, find the newest duplicate first. Items are taken from items_ on add and
 * given back on remove and clear; count_ follows the live items.
 */
#include "net/str_hash.h"

#include <cstring>
#include <stdexcept>

namespace net {

StrHash::StrHash(std::size_t bucketCount) : buckets_(bucketCount, nullptr) {
  // Zero buckets would make every modulo divide by zero.
  if (bucketCount == 0) throw std::invalid_argument("hash table needs at least one bucket");
}

StrHash::~StrHash() {
  // Hands every remaining item back to items_.
  clear();
}

void StrHash::Item::setKey(std::string_view k) {
  length = k.size();
  if (length <= kInlineBytes) {
    if (length) std::memcpy(shortKey, k.data(), length);
  } else {
    longKey.assign(k);
  }
}

std::uint32_t StrHash::hash(std::string_view key) const {
  std::uint32_t h = 0;
  // For "ab": 0 xor 0x61 = 0x61; rotated left 2 that is 0x184, xor 0x62 gives 0x1E6.
  for (unsigned char c : key) h = ((h << 2) | (h >> 30)) ^ c;
  return h;
}

StrHash::Item** StrHash::find(std::string_view key) {
  // Returns the link that points at the match, or the null link ending the chain, so remove can
  // unlink by writing through it.
  Item** link = &buckets_[hash(key) % buckets_.size()];
  while (*link && (*link)->key() != key) link = &(*link)->next;
  return link;
}

StrHash::Item* const* StrHash::find(std::string_view key) const {
  Item* const* link = &buckets_[hash(key) % buckets_.size()];
  while (*link && (*link)->key() != key) link = &(*link)->next;
  return link;
}

void StrHash::add(std::string_view key, std::int32_t value) {
  Item* item = items_.take();
  Item*& head = buckets_[hash(key) % buckets_.size()];
  item->setKey(key);
  item->value = value;
  item->next = head;
  head = item;
  ++count_;
}

std::int32_t StrHash::valueOf(std::string_view key) const {
  Item* item = *find(key);
  return item ? item->value : -1;
}

bool StrHash::contains(std::string_view key) const {
  return *find(key) != nullptr;
}

bool StrHash::remove(std::string_view key) {
  Item** link = find(key);
  Item* item = *link;
  if (!item) return false;
  *link = item->next;
  items_.give(item);
  --count_;
  return true;
}

void StrHash::clear() {
  for (Item*& head : buckets_) {
    while (Item* item = head) {
      head = item->next;
      items_.give(item);
    }
  }
  count_ = 0;
}

}  // namespace net
