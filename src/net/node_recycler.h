#pragma once
// Nodes of the hash containers come from here: made 100 at a time and recycled, never
// returned to the heap before the container goes, so steady traffic does no heap work.

#include <cstddef>
#include <memory>
#include <vector>

namespace net::detail {

template <class Node>
class NodeRecycler {
 public:
  static constexpr std::size_t kChunkNodes = 100;

  Node* take() {
    if (free_.empty()) grow();
    Node* node = free_.back();
    free_.pop_back();
    return node;
  }

  // The node keeps its members (a string keeps its capacity); the taker overwrites them.
  void give(Node* node) { free_.push_back(node); }

 private:
  void grow() {
    chunks_.push_back(std::make_unique<Node[]>(kChunkNodes));
    free_.reserve(chunks_.size() * kChunkNodes);
    Node* chunk = chunks_.back().get();
    for (std::size_t i = kChunkNodes; i-- > 0;) free_.push_back(chunk + i);
  }

  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::vector<Node*> free_;
};

}  // namespace net::detail
