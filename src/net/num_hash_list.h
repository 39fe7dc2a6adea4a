#pragma once
// Hash table keyed by 32-bit numbers with a bucket count fixed at construction (it never
// rehashes). Add never checks for an existing key: the newest entry of a key shadows older
// ones. Not synchronised: its user's locks cover it.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "net/node_recycler.h"

namespace net {

template <class T>
class NumHashList {
 public:
  explicit NumHashList(std::size_t bucketCount) : buckets_(checked(bucketCount), nullptr) {}
  ~NumHashList() { clear(); }
  NumHashList(const NumHashList&) = delete;
  NumHashList& operator=(const NumHashList&) = delete;

  // Called with an entry's data when Remove or Clear drops it.
  void setOnFreeItem(std::function<void(T)> handler) { onFreeItem_ = std::move(handler); }

  void add(std::uint32_t key, T data) {
    Entry* e = entries_.take();
    Entry*& head = buckets_[key % buckets_.size()];
    e->next = head;
    e->key = key;
    e->data = data;
    head = e;
    ++count_;
  }

  bool get(std::uint32_t key, T& data) const {
    for (Entry* e = buckets_[key % buckets_.size()]; e; e = e->next)
      if (e->key == key) {
        data = e->data;
        return true;
      }
    return false;
  }

  bool remove(std::uint32_t key) {
    Entry** link = find(key);
    Entry* e = *link;
    if (!e) return false;
    if (onFreeItem_) onFreeItem_(e->data);
    *link = e->next;
    entries_.give(e);
    --count_;
    return true;
  }

  void clear() {
    for (Entry*& head : buckets_) {
      while (Entry* e = head) {
        if (onFreeItem_) onFreeItem_(e->data);
        head = e->next;
        entries_.give(e);
      }
    }
    count_ = 0;
  }

  int count() const { return count_; }
  std::size_t bucketCount() const { return buckets_.size(); }

 private:
  struct Entry {
    Entry* next = nullptr;
    std::uint32_t key = 0;
    T data{};
  };

  static std::size_t checked(std::size_t n) {
    if (n == 0) throw std::invalid_argument("hash table needs at least one bucket");
    return n;
  }

  // The link holding the first entry with `key`, or the chain's final empty link.
  Entry** find(std::uint32_t key) {
    Entry** link = &buckets_[key % buckets_.size()];
    while (*link && (*link)->key != key) link = &(*link)->next;
    return link;
  }

  std::vector<Entry*> buckets_;
  detail::NodeRecycler<Entry> entries_;
  std::function<void(T)> onFreeItem_;
  int count_ = 0;
};

}  // namespace net
