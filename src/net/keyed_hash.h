#pragma once
// SipHash with a key drawn at random once per process. Tables fed by keys a stranger chooses
// (fragment numbers, addresses, ports) place their entries with it, so nobody outside can
// aim many keys at one bucket.

#include <cstddef>
#include <cstdint>

namespace net {

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash with `compressionRounds` rounds per 8-byte word and `finalRounds` at the end:
// 1 and 3 for the tables here, 2 and 4 for the published test vectors.
std::uint64_t sipHash(const SipKey& key, const void* data, std::size_t len, int compressionRounds,
                      int finalRounds);

inline std::uint64_t sipHash13(const SipKey& key, const void* data, std::size_t len) {
  return sipHash(key, data, len, 1, 3);
}

// The process's key, from the system's random source at first use.
const SipKey& processHashKey();

// SipHash-1-3 under the process's key.
inline std::uint64_t keyedHash(const void* data, std::size_t len) {
  return sipHash13(processHashKey(), data, len);
}

}  // namespace net
