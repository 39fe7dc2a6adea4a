/*
 * Drives the net containers through empty, duplicate and missing-key cases, checking counts after
 * each step: a lockable stack, a block pool of fixed slots with a heap fallback, two integer-keyed
 * hash lists and a string hash. The block pool tests read a process-wide heap allocation counter
 * to tell pooled requests from ones the pool hands to the heap. NumHashList keeps duplicate keys,
 * newest first, and reports each dropped item through its callback. HashList replaces data under
 * an existing key and keeps its entries in insertion order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "net/block_memory_mng.h"
#include "net/hash_list.h"
#include "net/num_hash_list.h"
#include "net/str_hash.h"
#include "net/thread_stack.h"

namespace net {
namespace {

TEST(ThreadStack, LastInFirstOut) {
  ThreadStack<int> s;
  int v = 0;
  // Popping an empty stack returns false.
  EXPECT_FALSE(s.pop(v));
  // The pushes are made between lock and unlock; the pops below are made without them.
  s.lock();
  for (int i = 1; i <= 3; ++i) s.push(i);
  s.unlock();
  EXPECT_EQ(s.count(), 3);
  std::vector<int> out;
  while (s.pop(v)) out.push_back(v);
  EXPECT_EQ(out, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(s.count(), 0);
}

TEST(BlockMemoryMng, ExactSizeIsPooledOneMoreIsOwnAllocation) {
  BlockMemoryMng pool(832);
  // 832 is rounded up to 840, the next multiple of 8, and the first request makes a chunk of 100
  // slots.
  EXPECT_EQ(pool.slotSize(), 840u);
  std::uint8_t* pooled = pool.getBlock(832);
  ASSERT_NE(pooled, nullptr);
  EXPECT_EQ(pool.totalBlocks(), 100);
  EXPECT_EQ(pool.freeBlocks(), 99);
  const auto before = BlockMemoryMng::heapAllocations();
  // One byte more than the pool was made for goes to the heap: the allocation counter rises by one
  // and no slot is used.
  std::uint8_t* own = pool.getBlock(833);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(BlockMemoryMng::heapAllocations(), before + 1);
  EXPECT_EQ(pool.freeBlocks(), 99);  // not from the pool
  own[832] = 1;                      // all of it is usable
  pool.releaseBlock(own);            // freed, not pooled
  EXPECT_EQ(pool.freeBlocks(), 99);
  pool.releaseBlock(pooled);
  EXPECT_EQ(pool.freeBlocks(), 100);
  pool.releaseBlock(pooled);  // a second release is ignored
  EXPECT_EQ(pool.freeBlocks(), 100);
}

TEST(BlockMemoryMng, TheHundredAndFirstBlockMakesASecondChunk) {
  BlockMemoryMng pool(10);
  std::vector<std::uint8_t*> blocks;
  std::set<std::uint8_t*> distinct;
  // 100 blocks exactly fill the first chunk.
  for (int i = 0; i < 100; ++i) blocks.push_back(pool.getBlock(10));
  EXPECT_EQ(pool.totalBlocks(), 100);
  // The highest slot comes out first; chunks are zero-filled.
  EXPECT_GT(blocks[0], blocks[1]);
  EXPECT_EQ(blocks[0][9], 0);
  // The 101st request, even for 1 byte, makes a second chunk of 100 slots.
  blocks.push_back(pool.getBlock(1));
  EXPECT_EQ(pool.totalBlocks(), 200);
  for (auto* b : blocks) {
    // Every block, from either chunk, is 8-byte aligned.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
    distinct.insert(b);
  }
  EXPECT_EQ(distinct.size(), 101u);
  for (auto* b : blocks) pool.releaseBlock(b);
  EXPECT_EQ(pool.freeBlocks(), 200);
  // Steady use after that makes no heap traffic.
  const auto before = BlockMemoryMng::heapAllocations();
  // Each freed slot is taken back by the next request, so the heap counter stays put.
  for (int i = 0; i < 1000; ++i) pool.releaseBlock(pool.getBlock(10));
  EXPECT_EQ(BlockMemoryMng::heapAllocations(), before);
}

TEST(NumHashList, SameKeyTwiceMakesTwoEntriesNewestFirst) {
  NumHashList<int> list(7);
  std::vector<int> freed;
  list.setOnFreeItem([&](int d) { freed.push_back(d); });
  list.add(3, 30);
  list.add(10, 100);  // same bucket as 3
  // A second add of key 3 adds an entry rather than replacing one, so the count reaches 3.
  list.add(3, 31);
  EXPECT_EQ(list.count(), 3);
  int v = 0;
  ASSERT_TRUE(list.get(3, v));
  EXPECT_EQ(v, 31);
  // remove drops only the newest entry for the key, hands its data to the free callback and leaves
  // 30 behind.
  EXPECT_TRUE(list.remove(3));
  EXPECT_EQ(freed, (std::vector<int>{31}));
  ASSERT_TRUE(list.get(3, v));
  EXPECT_EQ(v, 30);
  ASSERT_TRUE(list.get(10, v));
  EXPECT_EQ(v, 100);
  EXPECT_FALSE(list.get(4, v));
  EXPECT_FALSE(list.remove(4));
  list.clear();
  EXPECT_EQ(list.count(), 0);
  // clear passes the two remaining items to the callback as well, three in all.
  EXPECT_EQ(freed.size(), 3u);
  EXPECT_FALSE(list.get(10, v));
  // Zero buckets are refused with invalid_argument.
  EXPECT_THROW(NumHashList<int>(0), std::invalid_argument);
}

TEST(HashList, KeepsInsertionOrderAndReplacesInPlace) {
  HashList<int> list(5);
  for (std::uint32_t k : {8u, 3u, 13u, 1u}) list.add(k, int(k) * 10);
  list.add(3, 333);  // existing key: new data, same place
  auto keys = [&] {
    std::vector<std::uint32_t> out;
    // Walks the entries from head along next to read their insertion order.
    for (auto* n = list.head(); n; n = n->next) out.push_back(n->key);
    return out;
  };
  EXPECT_EQ(keys(), (std::vector<std::uint32_t>{8, 3, 13, 1}));
  int v = 0;
  ASSERT_TRUE(list.get(3, v));
  EXPECT_EQ(v, 333);
  EXPECT_EQ(list.count(), 4);
  // setData changes only an existing key and returns false for a missing one.
  EXPECT_TRUE(list.setData(13, 7));
  EXPECT_FALSE(list.setData(99, 7));
  // Removing the head, the tail and a middle entry keeps the links right.
  EXPECT_TRUE(list.remove(8));
  EXPECT_TRUE(list.remove(1));
  EXPECT_EQ(keys(), (std::vector<std::uint32_t>{3, 13}));
  EXPECT_EQ(list.tail()->key, 13u);
  // A new key goes on at the tail, after the remaining entry 13.
  list.add(20, 1);
  EXPECT_TRUE(list.remove(13));
  EXPECT_EQ(keys(), (std::vector<std::uint32_t>{3, 20}));
  // Checks the prev link as well, since removing a middle entry must patch both directions.
  EXPECT_EQ(list.head()->next->prev, list.head());
  EXPECT_FALSE(list.remove(13));
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.head(), nullptr);
  EXPECT_EQ(list.tail(), nullptr);
  list.add(5, 5);
  EXPECT_EQ(keys(), (std::vector<std::uint32_t>{5}));
}

TEST(StrHash, HashValuesAndCaseSensitiveLookUps) {
  StrHash h(256);
  // Each byte is XORed in after the hash is rotated left by 2: "AB" gives (0x41 << 2) ^ 0x42 =
  // 0x146.
  EXPECT_EQ(h.hash(""), 0u);
  EXPECT_EQ(h.hash("A"), 0x41u);
  EXPECT_EQ(h.hash("AB"), (0x41u << 2) ^ 0x42u);
  // The rotation carries the top bits round.
  std::string longKey(20, '\xFF');
  std::uint32_t expected = 0;
  for (int i = 0; i < 20; ++i) expected = ((expected << 2) | (expected >> 30)) ^ 0xFFu;
  EXPECT_EQ(h.hash(longKey), expected);

  // A missing key gives -1.
  EXPECT_EQ(h.valueOf("key"), -1);
  h.add("key", 1);
  h.add("KEY", 2);
  // A duplicate add keeps both entries; lookups find the newest until remove takes it away, which
  // brings back 1.
  h.add("key", 3);
  EXPECT_EQ(h.count(), 3);
  EXPECT_EQ(h.valueOf("key"), 3);
  EXPECT_EQ(h.valueOf("KEY"), 2);
  // Look-ups are case sensitive, so "Key" matches neither entry.
  EXPECT_EQ(h.valueOf("Key"), -1);
  EXPECT_TRUE(h.remove("key"));
  EXPECT_EQ(h.valueOf("key"), 1);
  EXPECT_FALSE(h.remove("nope"));
  h.clear();
  EXPECT_EQ(h.count(), 0);
  EXPECT_EQ(h.valueOf("KEY"), -1);
}

}  // namespace
}  // namespace net
