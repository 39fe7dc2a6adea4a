#pragma once
// Nodes of the hash containers come from here: made 100 at a time and recycled, never
// returned to the heap before the container goes, so steady traffic does no heap work.
// A free node is linked through its own `next` member, so recycling needs no list of its
// own and making a chunk is the only allocation.

#include <cstddef>
#include <memory>
#include <vector>

namespace net::detail {

template <class Node>
class NodeRecycler {
 public:
  static constexpr std::size_t kChunkNodes = 100;

  Node* take() {
    if (!free_) grow();
    Node* node = free_;
    free_ = node->next;
    node->next = nullptr;
    return node;
  }

  // The node keeps its other members; the taker overwrites them.
  void give(Node* node) {
    node->next = free_;
    free_ = node;
  }

  // Makes nodes until at least `n` exist, so that holding n at once never allocates.
  void reserve(std::size_t n) {
    while (made_ < n) grow();
  }

 private:
  void grow() {
    // Reserved ahead so that the list of chunks itself seldom moves.
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(chunks_.size() * 2 + 8);
    chunks_.push_back(std::make_unique<Node[]>(kChunkNodes));
    Node* chunk = chunks_.back().get();
    for (std::size_t i = kChunkNodes; i-- > 0;) give(chunk + i);
    made_ += kChunkNodes;
  }

  std::vector<std::unique_ptr<Node[]>> chunks_;
  Node* free_ = nullptr;
  std::size_t made_ = 0;
};

}  // namespace net::detail
