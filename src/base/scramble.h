#pragma once
// The scrambled form of remembered passwords written by earlier clients: every byte
// exclusive-or'ed with a three-byte key, written as hexadecimal text. It protects nothing;
// it is read only so that old per-user files keep their passwords.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

using ScrambleKey = std::array<std::uint8_t, 3>;

// Six hexadecimal digits → key; nullopt for anything else.
std::optional<ScrambleKey> parseScrambleKey(std::string_view hex);

// Reads two hexadecimal digits at a time, skipping every other character; a digit followed
// by a non-digit or by the end stands for a byte by itself. Byte i is combined with key
// byte (i + 1) mod 3. Never fails.
std::string unscrambleHex(std::string_view text, const ScrambleKey& key);

// The writer of the same form (uppercase digits), for tests and migration tools.
std::string scrambleHex(std::string_view plain, const ScrambleKey& key);

}  // namespace base
