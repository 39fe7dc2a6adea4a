#pragma once
// Enciphered hexadecimal text: how the web launcher passes credentials on the command line
// and how Config.ini stores login-server addresses. The bytes behind the hex digits are an
// 8-byte little-endian length field (written, never trusted on reading) followed by the
// AES-128-ECB blocks of the zero-padded text.

#include <string>
#include <string_view>

namespace base {

// Decodes `text` under `keyText` (first 16 bytes, zero-padded). Returns every deciphered
// byte, padding included: callers trim or stop at the first zero byte.
// Throws DecodeError: a bad digit (from hexToBin), "Stream read error" when the length
// field is incomplete, "Invalid buffer size for decryption" when the rest is not whole blocks.
std::string decryptHexString(std::string_view text, std::string_view keyText);

// The encoder of the same form, for tools that write launcher parameters and Config.ini.
std::string encryptHexString(std::string_view plain, std::string_view keyText);

// The text of a decoded value: bytes up to the first zero byte, blanks and control
// characters removed at both ends.
std::string decodedText(std::string_view bytes);

}  // namespace base
