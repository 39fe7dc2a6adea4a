#include "net/block_memory_mng.h"

#include <atomic>
#include <cstring>
#include <new>

namespace net {
namespace {

std::atomic<std::uint64_t> gHeapAllocations{0};

// The header in front of every block: reference count, then the own-allocation flag.
struct BlockHeader {
  std::int32_t refCount;
  std::uint8_t ownAllocation;
};
static_assert(sizeof(BlockHeader) <= BlockMemoryMng::kHeaderBytes);

BlockHeader* headerOf(std::uint8_t* block) {
  return std::launder(reinterpret_cast<BlockHeader*>(block - BlockMemoryMng::kHeaderBytes));
}

void writeHeader(std::uint8_t* start, std::int32_t refCount, std::uint8_t own) {
  BlockHeader h{refCount, own};
  std::memcpy(start, &h, sizeof h);
}

}  // namespace

// Slots are rounded to 8 bytes (not 4) so that every block handed out is aligned for the
// pointer-holding records the datagram layer keeps in them.
BlockMemoryMng::BlockMemoryMng(std::uint32_t blockSize)
    : blockSize_(blockSize), slotSize_((std::size_t(blockSize) + 7) / 8 * 8 + kHeaderBytes) {}

BlockMemoryMng::~BlockMemoryMng() = default;

bool BlockMemoryMng::grow() {
  std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow)
                                            std::uint8_t[slotSize_ * kSlotsPerChunk]());
  if (!chunk) return false;
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  freeBlocks_.reserve(std::size_t(totalBlocks_) + kSlotsPerChunk);
  // Lowest address pushed first, so the highest slot is handed out first.
  for (int i = 0; i < kSlotsPerChunk; ++i) freeBlocks_.push(chunk.get() + slotSize_ * i);
  chunks_.push_back(std::move(chunk));
  totalBlocks_ += kSlotsPerChunk;
  return true;
}

std::uint8_t* BlockMemoryMng::getBlock(std::size_t size) {
  if (size > blockSize_) {
    std::size_t total = (size + kHeaderBytes + 7) / 8 * 8;
    auto* start = new (std::nothrow) std::uint8_t[total];
    if (!start) return nullptr;
    gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    writeHeader(start, 1, 1);
    return start + kHeaderBytes;
  }
  std::lock_guard guard(lock_);
  std::uint8_t* slot = nullptr;
  if (freeBlocks_.count() == 0 && !grow()) return nullptr;
  freeBlocks_.pop(slot);
  writeHeader(slot, 1, 0);
  return slot + kHeaderBytes;
}

void BlockMemoryMng::releaseBlock(std::uint8_t* block) {
  if (!block) return;
  std::lock_guard guard(lock_);
  BlockHeader* h = headerOf(block);
  if (h->refCount <= 0) return;
  if (--h->refCount > 0) return;
  std::uint8_t* start = block - kHeaderBytes;
  if (h->ownAllocation) {
    // Own blocks came from new[] in getBlock; hand them back the same way.
    std::unique_ptr<std::uint8_t[]> owner(start);
  } else {
    freeBlocks_.push(start);
  }
}

int BlockMemoryMng::totalBlocks() const {
  std::lock_guard guard(lock_);
  return totalBlocks_;
}

int BlockMemoryMng::freeBlocks() const {
  std::lock_guard guard(lock_);
  return freeBlocks_.count();
}

std::uint64_t BlockMemoryMng::heapAllocations() {
  return gHeapAllocations.load(std::memory_order_relaxed);
}

}  // namespace net
