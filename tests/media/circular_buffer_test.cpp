/*
 * Exercises CircularBuffer, a byte ring: write appends, peek copies the oldest n bytes without
 * removing them, skip drops them, and count and capacity report the state. peek copies either all
 * n requested bytes or none. A write that would fill the ring doubles its capacity first and keeps
 * the byte order. The last test has one producer thread writing while the main thread peeks and
 * skips.
 */
#include "media/core/circular_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace media {
namespace {

// std::iota counts in uint8_t, so values wrap past 255; the growth test's running `next` wraps the
// same way.
std::vector<std::uint8_t> seq(std::uint8_t from, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

TEST(CircularBuffer, WrapsWithoutGrowingThenDoublesKeepingOrder) {
  CircularBuffer ring(16);
  ring.write(seq(0, 10).data(), 10);
  std::vector<std::uint8_t> out(8);
  ASSERT_EQ(ring.peek(out.data(), 8), 8u);
  EXPECT_EQ(out, seq(0, 8));
  // Though false here, the 8 bytes are gone, since 14 remain after the next 12. In these tests
  // skip returns true only when it leaves the ring empty.
  EXPECT_FALSE(ring.skip(8));
  ring.write(seq(10, 12).data(), 12);  // 2 + 12 = 14 stored, wrapped around the end
  EXPECT_EQ(ring.count(), 14u);
  EXPECT_EQ(ring.capacity(), 16u);
  ring.write(seq(22, 2).data(), 2);  // a full ring would look empty: it doubles first
  EXPECT_EQ(ring.capacity(), 32u);
  ASSERT_EQ(ring.count(), 16u);
  out.resize(16);
  ASSERT_EQ(ring.peek(out.data(), 16), 16u);
  // Bytes 8 through 23 come back in order after the ring grows to 32, so growth also unwraps the
  // stored span.
  EXPECT_EQ(out, seq(8, 16));
  EXPECT_TRUE(ring.skip(16));
  EXPECT_EQ(ring.count(), 0u);
}

TEST(CircularBuffer, WriteReachingTheEndWrapsTheWriteIndexToZero) {
  CircularBuffer ring(16);
  ring.write(seq(0, 6).data(), 6);
  ASSERT_TRUE(ring.skip(6));
  // After skipping 6 the write index is 6. These 10 bytes fill 6..15, so the index must wrap to 0
  // rather than stay at 16.
  ring.write(seq(100, 10).data(), 10);  // exactly up to the end of the storage
  ring.write(seq(110, 3).data(), 3);    // lands at the start
  std::vector<std::uint8_t> out(13);
  ASSERT_EQ(ring.peek(out.data(), 13), 13u);
  EXPECT_EQ(out, seq(100, 13));
  EXPECT_EQ(ring.capacity(), 16u);
}

TEST(CircularBuffer, ShortPeekAndSkipChangeNothing) {
  CircularBuffer ring(16);
  ring.write(seq(1, 5).data(), 5);
  // The 0xEE fill would show any partial copy from a refused peek.
  std::vector<std::uint8_t> out(6, 0xEE);
  EXPECT_EQ(ring.peek(out.data(), 6), 0u);
  EXPECT_EQ(out, std::vector<std::uint8_t>(6, 0xEE));
  EXPECT_EQ(ring.peek(out.data(), 0), 0u);
  EXPECT_FALSE(ring.skip(6));
  EXPECT_EQ(ring.count(), 5u);
  ring.write(nullptr, 3);
  ring.write(out.data(), 0);
  EXPECT_EQ(ring.count(), 5u);
}

TEST(CircularBuffer, GrowsFromAWrappedStateManyTimes) {
  CircularBuffer ring(16);
  std::vector<std::uint8_t> expected;
  std::uint8_t next = 0;
  // Interleave writes and partial reads so that growth happens while wrapped.
  for (int round = 0; round < 50; ++round) {
    auto chunk = seq(next, static_cast<std::size_t>(round % 7 + 5));
    next = static_cast<std::uint8_t>(next + chunk.size());
    ring.write(chunk.data(), chunk.size());
    expected.insert(expected.end(), chunk.begin(), chunk.end());
    if (round % 3 == 0) {
      std::vector<std::uint8_t> out(4);
      ASSERT_EQ(ring.peek(out.data(), 4), 4u);
      ASSERT_EQ(out, std::vector<std::uint8_t>(expected.begin(), expected.begin() + 4));
      ring.skip(4);
      expected.erase(expected.begin(), expected.begin() + 4);
    }
  }
  std::vector<std::uint8_t> all(expected.size());
  ASSERT_EQ(ring.peek(all.data(), all.size()), all.size());
  EXPECT_EQ(all, expected);
}

TEST(CircularBuffer, OwnLockKeepsRecordsWholeAcrossThreads) {
  CircularBuffer ring(64);
  constexpr int kRecords = 20000;
  std::thread producer([&] {
    for (int i = 0; i < kRecords; ++i) {
      const std::uint32_t v = static_cast<std::uint32_t>(i);
      ring.write(&v, sizeof v);
    }
  });
  int seen = 0;
  while (seen < kRecords) {
    std::uint32_t v = 0;
    // peek succeeds only once all four bytes of a record are in, so a torn record would fail the
    // value check.
    if (ring.peek(&v, sizeof v) == sizeof v) {
      ASSERT_EQ(v, static_cast<std::uint32_t>(seen));
      ring.skip(sizeof v);
      ++seen;
    }
  }
  producer.join();
}

}  // namespace
}  // namespace media
