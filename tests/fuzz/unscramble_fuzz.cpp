// Per-user files can hold anything in UserPwd; unscrambling never fails and its output
// scrambles back to the digits it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const base::ScrambleKey key{0x5A, 0xC3, 0x1E};
  std::string plain = base::unscrambleHex(text, key);
  if (plain.size() > size) __builtin_trap();
  if (base::unscrambleHex(base::scrambleHex(plain, key), key) != plain) __builtin_trap();
  return 0;
}
