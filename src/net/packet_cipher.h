#pragma once
// The cipher of every control message: the message padded with zeros to a multiple of 8
// bytes, enciphered with TEA block by block, followed by its true length as a 32-bit
// little-endian integer in the clear. One object serves the whole process, from any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/tea.h"

namespace net {

// Thrown by decrypt for anything that is not an enciphered message.
class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PacketCipher {
 public:
  static constexpr std::size_t kTrailerBytes = 4;

  // `key` is the shared key string (config::Keys::packetKey); its first 16 bytes are used.
  explicit PacketCipher(std::string_view key);

  // The enciphered form: ceil(len / 8) * 8 + 4 bytes.
  std::vector<std::uint8_t> encrypt(std::span<const std::uint8_t> message) const;
  // The message back. Throws CipherError "Invalid data size!" when the body is not a
  // multiple of 8 bytes, the input is shorter than its 4-byte trailer, or the stored length
  // is larger than the body.
  std::vector<std::uint8_t> decrypt(std::span<const std::uint8_t> enciphered) const;
  // Same as decrypt, without the exception: false for what decrypt refuses.
  bool tryDecrypt(std::span<const std::uint8_t> enciphered,
                  std::vector<std::uint8_t>& message) const;

  static std::size_t encipheredSize(std::size_t messageLen) {
    return (messageLen + 7) / 8 * 8 + kTrailerBytes;
  }

 private:
  base::TeaKey key_;  // fixed after construction: calls share no state, so no lock is needed
};

}  // namespace net
