/*
 * Decodes and encodes hex text that carries an 8-byte length field followed by AES-128-ECB blocks.
 * Decryption skips the length field and returns every deciphered block. Encryption writes the
 * length little-endian, zero-pads the text to whole blocks and hexes the result.
 */
#include "base/hex_cipher.h"

#include <cstdint>

#include "base/digest.h"
#include "base/hex.h"
#include "base/text.h"

namespace base {
namespace {

constexpr std::size_t kLengthFieldBytes = 8;
constexpr std::size_t kBlockBytes = 16;

}  // namespace

std::string decryptHexString(std::string_view text, std::string_view keyText) {
  std::string bytes = hexToBin(text);
  // The length field is skipped unread, so a wrong length in it is never noticed.
  if (bytes.size() < kLengthFieldBytes) throw DecodeError("Stream read error");
  std::string_view body = std::string_view(bytes).substr(kLengthFieldBytes);
  // Example: 28 decoded bytes leave a 20-byte body, which is not whole blocks and is rejected.
  if (body.size() % kBlockBytes != 0) throw DecodeError("Invalid buffer size for decryption");
  return aes128EcbDecrypt(body, aes128KeyFromText(keyText));
}

std::string encryptHexString(std::string_view plain, std::string_view keyText) {
  std::string bytes(kLengthFieldBytes, '\0');
  std::uint64_t length = plain.size();
  for (std::size_t i = 0; i < kLengthFieldBytes; ++i) {
    bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  std::string padded(plain);
  // Rounds up to whole blocks: 5 bytes become 16, 16 stay 16, and empty text gives no blocks, only
  // the length field.
  padded.resize((plain.size() + kBlockBytes - 1) / kBlockBytes * kBlockBytes, '\0');
  bytes += aes128EcbEncrypt(padded, aes128KeyFromText(keyText));
  return bytesToHex(bytes);
}

std::string decodedText(std::string_view bytes) {
  // With no zero byte, find returns npos and the whole input is kept before trimming.
  return std::string(trimBlanks(bytes.substr(0, bytes.find('\0'))));
}

}  // namespace base
