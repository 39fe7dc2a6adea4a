#pragma once
// Counts every heap allocation of the program that includes this file, so that a test or a
// benchmark can show that the transport's steady state allocates nothing. It replaces the
// global operator new and delete: include it in exactly one source file of a program.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace net::testing {

inline std::atomic<std::uint64_t> gHeapAllocations{0};

// Allocations since the program started; compare two readings.
inline std::uint64_t heapAllocations() { return gHeapAllocations.load(); }

inline void* countedAlloc(std::size_t n) noexcept {
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}

}  // namespace net::testing

// GCC sees free() meet memory that came from operator new and warns; here operator new is
// malloc, so the pairing is exactly right.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
  if (void* p = net::testing::countedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return net::testing::countedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return net::testing::countedAlloc(n);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
