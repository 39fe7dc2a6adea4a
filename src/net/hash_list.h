/*
 * Each key has one Node, which sits both in a doubly linked list kept in insertion order and, as a
 * pointer, in a NumHashList index. Lookups go through the index and walks go through the prev/next
 * links, so add, remove and clear must change both together. Nodes come from a NodeRecycler and go
 * back to it when removed, so their memory stays with the list until it is destroyed.
 */
#pragma once
// An insertion-ordered map over NumHashList: walking from head() visits entries oldest
// first; adding an existing key replaces its data and keeps its place. The data is never
// freed by the list. Not synchronised.

#include <cstdint>

#include "net/num_hash_list.h"

namespace net {

template <class T>
class HashList {
 public:
  struct Node {
    Node* prev = nullptr;
    std::uint32_t key = 0;
    T data{};
    Node* next = nullptr;
  };

  // NumHashList throws std::invalid_argument for a bucket count of 0.
  explicit HashList(std::size_t bucketCount) : index_(bucketCount) {}
  ~HashList() { clear(); }
  HashList(const HashList&) = delete;
  HashList& operator=(const HashList&) = delete;

  void add(std::uint32_t key, T data) {
    Node* node = nullptr;
    if (index_.get(key, node)) {
      node->data = data;
      return;
    }
    node = nodes_.take();
    node->prev = tail_;
    node->key = key;
    node->data = data;
    node->next = nullptr;
    (tail_ ? tail_->next : head_) = node;
    tail_ = node;
    // The key was just found absent, so the index never holds two entries for one key, and
    // NumHashList's shadowing of older entries never comes into play.
    index_.add(key, node);
    ++count_;
  }

  bool get(std::uint32_t key, T& data) const {
    Node* node = nullptr;
    if (!index_.get(key, node)) return false;
    data = node->data;
    return true;
  }

  bool setData(std::uint32_t key, T data) {
    Node* node = nullptr;
    if (!index_.get(key, node)) return false;
    node->data = data;
    return true;
  }

  bool remove(std::uint32_t key) {
    Node* node = nullptr;
    if (!index_.get(key, node)) return false;
    index_.remove(key);
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    nodes_.give(node);
    --count_;
    return true;
  }

  void clear() {
    count_ = 0;
    index_.clear();
    // Walks from the head and hands every node back to the recycler; the data each node held is
    // left as it is.
    while (Node* node = head_) {
      head_ = node->next;
      nodes_.give(node);
    }
    tail_ = nullptr;
  }

  Node* head() const { return head_; }
  Node* tail() const { return tail_; }
  int count() const { return count_; }

 private:
  NumHashList<Node*> index_;
  detail::NodeRecycler<Node> nodes_;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};

}  // namespace net
