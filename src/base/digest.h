#pragma once
// MD5 and AES-128 in ECB mode through libcrypto: the password digest of the login records
// and the block cipher of launcher parameters and login-server entries.

#include <string>
#include <string_view>

#include "base/hex.h"

namespace base {

// MD5 (RFC 1321) of the bytes as given. Passwords are hashed in their GBK form, which is
// what the servers store.
Digest md5Text(std::string_view bytes);

// The 16-byte AES key made from key text: its first 16 bytes, zero-padded when shorter.
std::string aes128KeyFromText(std::string_view keyText);

// AES-128-ECB over whole 16-byte blocks, each on its own, without padding.
// `data.size()` must be a multiple of 16 (std::invalid_argument otherwise).
std::string aes128EcbEncrypt(std::string_view data, std::string_view key16);
std::string aes128EcbDecrypt(std::string_view data, std::string_view key16);

}  // namespace base
