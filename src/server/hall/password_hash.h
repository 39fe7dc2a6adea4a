#pragma once
// Account passwords at rest. The client sends the MD5 hex digest of the password; the
// server keeps only a salted PBKDF2-HMAC-SHA256 of that digest, so a stolen database does
// not hand out anything a client could log in with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct PasswordHash {
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> hash;
  int iterations = 0;
};

inline constexpr int kDefaultPbkdf2Iterations = 200000;

// Hashes the received digest under a fresh random salt. Throws if the random source fails.
PasswordHash hashPassword(std::string_view receivedDigest, int iterations);
// Constant-time comparison of the received digest against the stored hash.
bool verifyPassword(std::string_view receivedDigest, const PasswordHash& stored);

// What the dispatcher hashes with. The server uses PBKDF2; the fuzz target and tests that
// count calls put in their own, so thousands of logins a second stay cheap there.
class PasswordHasher {
 public:
  virtual ~PasswordHasher() = default;
  virtual PasswordHash hash(std::string_view receivedDigest) const = 0;
  virtual bool verify(std::string_view receivedDigest, const PasswordHash& stored) const = 0;
};

// New hashes with `iterations` rounds; stored ones are checked with their own count.
class Pbkdf2Hasher final : public PasswordHasher {
 public:
  explicit Pbkdf2Hasher(int iterations) : iterations_(iterations) {}
  PasswordHash hash(std::string_view receivedDigest) const override {
    return hashPassword(receivedDigest, iterations_);
  }
  bool verify(std::string_view receivedDigest, const PasswordHash& stored) const override {
    return verifyPassword(receivedDigest, stored);
  }

 private:
  int iterations_;
};

// Random bytes from the cryptographic source; throws std::runtime_error when it fails.
void randomBytes(std::uint8_t* out, std::size_t count);
std::uint32_t random32();
// A password a person can type: `length` characters from an unambiguous alphabet.
std::string randomPassword(std::size_t length);

}  // namespace server
