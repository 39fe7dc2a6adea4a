#pragma once
// Fixed-size block allocator: slots are made 100 at a time in zeroed chunks and recycled,
// never returned to the heap before the manager goes. A request larger than the block size
// gets a heap block of its own, freed on release. Every block carries an 8-byte header
// (reference count, own-allocation flag) in front of the address handed out. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/thread_stack.h"

namespace net {

class BlockMemoryMng {
 public:
  static constexpr int kSlotsPerChunk = 100;
  static constexpr std::size_t kHeaderBytes = 8;

  explicit BlockMemoryMng(std::uint32_t blockSize);
  ~BlockMemoryMng();
  BlockMemoryMng(const BlockMemoryMng&) = delete;
  BlockMemoryMng& operator=(const BlockMemoryMng&) = delete;

  // A block of at least `size` bytes (8-byte aligned), or nullptr when memory runs out.
  std::uint8_t* getBlock(std::size_t size);
  // Returns a block; a second release of a pooled block is ignored.
  void releaseBlock(std::uint8_t* block);

  std::uint32_t blockSize() const { return blockSize_; }
  std::size_t slotSize() const { return slotSize_; }
  int totalBlocks() const;
  int freeBlocks() const;

  // Heap allocations made by every manager of the process (chunks and own blocks):
  // the transport benchmark reads it to show the steady state allocates nothing.
  static std::uint64_t heapAllocations();

 private:
  bool grow();

  mutable std::mutex lock_;
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  ThreadStack<std::uint8_t*> freeBlocks_;
  std::uint32_t blockSize_;
  std::size_t slotSize_;
  int totalBlocks_ = 0;
};

}  // namespace net
