/*
 * Keeps account passwords as salted PBKDF2-HMAC-SHA256 hashes through OpenSSL and supplies the
 * random helpers built on `RAND_bytes`. `hashPassword` draws a fresh 16-byte salt and derives 32
 * bytes; `verifyPassword` re-derives with the stored salt and round count and compares in constant
 * time.
 */
#include "server/hall/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "base/byte_order.h"

namespace server {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::vector<std::uint8_t> derive(std::string_view digest, const std::vector<std::uint8_t>& salt,
                                 int iterations) {
  std::vector<std::uint8_t> out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(digest.data(), static_cast<int>(digest.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    // It throws instead of returning a partial hash; `runHashJob` turns the throw into a failed
    // outcome.
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

}  // namespace

void randomBytes(std::uint8_t* out, std::size_t count) {
  if (RAND_bytes(out, static_cast<int>(count)) != 1) {
    throw std::runtime_error("the cryptographic random source failed");
  }
}

std::uint32_t random32() {
  std::uint8_t b[4];
  randomBytes(b, sizeof b);
  // Four random bytes, read little-endian.
  return base::loadLe32(b);
}

std::string randomPassword(std::size_t length) {
  static constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
  std::string out;
  while (out.size() < length) {
    std::uint8_t b;
    randomBytes(&b, 1);
    // Reject the top of the byte range so every character is equally likely.
    if (b >= 256 - 256 % kAlphabet.size()) continue;
    out += kAlphabet[b % kAlphabet.size()];
  }
  return out;
}

PasswordHash hashPassword(std::string_view receivedDigest, int iterations) {
  PasswordHash h;
  h.salt.resize(kSaltBytes);
  randomBytes(h.salt.data(), h.salt.size());
  h.iterations = iterations;
  h.hash = derive(receivedDigest, h.salt, iterations);
  return h;
}

bool verifyPassword(std::string_view receivedDigest, const PasswordHash& stored) {
  // A stored hash with a non-positive round count or the wrong length never matches, and no
  // derivation runs for it.
  if (stored.iterations <= 0 || stored.hash.size() != kHashBytes) return false;
  auto candidate = derive(receivedDigest, stored.salt, stored.iterations);
  return CRYPTO_memcmp(candidate.data(), stored.hash.data(), kHashBytes) == 0;
}

}  // namespace server
