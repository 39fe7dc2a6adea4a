#include "net/packet_cipher.h"

#include <cstring>

#include "base/byte_order.h"

namespace net {
namespace {

constexpr const char* kInvalidSize = "Invalid data size!";

}  // namespace

PacketCipher::PacketCipher(std::string_view key) : key_(base::teaKeyFromText(key)) {}

std::vector<std::uint8_t> PacketCipher::encrypt(std::span<const std::uint8_t> message) const {
  const std::size_t len = message.size();
  std::vector<std::uint8_t> out(encipheredSize(len), 0);
  if (len) std::memcpy(out.data(), message.data(), len);
  const std::size_t body = out.size() - kTrailerBytes;
  for (std::size_t i = 0; i < body; i += 8) base::teaEncipherBlock(key_, out.data() + i);
  const auto l = static_cast<std::uint32_t>(len);
  for (std::size_t i = 0; i < kTrailerBytes; ++i) out[body + i] = std::uint8_t(l >> (8 * i));
  return out;
}

bool PacketCipher::tryDecrypt(std::span<const std::uint8_t> enciphered,
                              std::vector<std::uint8_t>& message) const {
  // Shorter than the trailer, a body that is not whole blocks, or a stored length beyond
  // the body: none of these is a message, and the last would read past the data.
  if (enciphered.size() < kTrailerBytes) return false;
  const std::size_t body = enciphered.size() - kTrailerBytes;
  if (body % 8 != 0) return false;
  const std::uint32_t stored = base::loadLe32(enciphered.data() + body);
  if (stored > body) return false;
  message.assign(enciphered.begin(), enciphered.begin() + static_cast<std::ptrdiff_t>(body));
  for (std::size_t i = 0; i < body; i += 8) base::teaDecipherBlock(key_, message.data() + i);
  message.resize(stored);
  return true;
}

std::vector<std::uint8_t> PacketCipher::decrypt(std::span<const std::uint8_t> enciphered) const {
  std::vector<std::uint8_t> message;
  if (!tryDecrypt(enciphered, message)) throw CipherError(kInvalidSize);
  return message;
}

}  // namespace net
