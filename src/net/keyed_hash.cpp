/*
 * Computes SipHash over any byte range with caller-chosen round counts, and makes one 128-bit key
 * per process. sipHash reads the input as little-endian 64-bit words, folds the length and
 * trailing bytes into a final word, then runs the finishing rounds. processHashKey builds its key
 * on first call through a function-local static, whose initialisation C++ runs once even when
 * several threads call at the same time.
 */
#include "net/keyed_hash.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/byte_order.h"

namespace net {
namespace {

// b must lie in 1..63; a shift by 64 is undefined. The rounds only use 13, 16, 17, 21 and 32.
constexpr std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void absorb(std::uint64_t m, int rounds) {
    v3 ^= m;
    for (int i = 0; i < rounds; ++i) round();
    v0 ^= m;
  }
};

std::uint64_t loadLe64(const std::uint8_t* p) {
  return std::uint64_t(base::loadLe32(p)) | std::uint64_t(base::loadLe32(p + 4)) << 32;
}

SipKey randomKey() {
  std::uint8_t bytes[16];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked for, or be interrupted by a signal. EINTR retries,
  // and any other failure stops the loop with got short.
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) {
      got += std::size_t(n);
    } else if (errno != EINTR) {
      break;
    }
  }
  if (got < sizeof bytes) {
    // No random source: the clock and an address still differ from run to run and machine
    // to machine, which is better than a key everyone knows.
    const auto t = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto a = std::uint64_t(reinterpret_cast<std::uintptr_t>(&got));
    std::memcpy(bytes, &t, 8);
    std::memcpy(bytes + 8, &a, 8);
  }
  // Reading the words as little-endian gives the same key from the same bytes on any host byte
  // order.
  return SipKey{loadLe64(bytes), loadLe64(bytes + 8)};
}

}  // namespace

std::uint64_t sipHash(const SipKey& key, const void* data, std::size_t len, int compressionRounds,
                      int finalRounds) {
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* p = static_cast<const std::uint8_t*>(data);
  // whole is len rounded down to a multiple of 8. For len 13, whole is 8: one full word is
  // absorbed, and bytes 8 to 12 go into the final word.
  const std::size_t whole = len / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(loadLe64(p + i), compressionRounds);
  // The top byte of the final word holds len mod 256 and the low bytes hold the leftover input.
  // For len 13: 13<<56, with bytes 8 to 12 at shifts 0 to 32.
  std::uint64_t last = std::uint64_t(len & 0xFF) << 56;
  for (std::size_t i = whole; i < len; ++i) last |= std::uint64_t(p[i]) << (8 * (i - whole));
  s.absorb(last, compressionRounds);
  s.v2 ^= 0xFF;
  for (int i = 0; i < finalRounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

const SipKey& processHashKey() {
  static const SipKey key = randomKey();
  return key;
}

}  // namespace net
