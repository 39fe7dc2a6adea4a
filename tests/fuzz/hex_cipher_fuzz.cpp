// Outside hex text (command-line credentials, Config.ini entries) through the decoder:
// it may refuse, never crash or read outside its bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/hex.h"
#include "base/hex_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::string bytes = base::hexToBin(text);
    if (bytes.size() != (size + 1) / 2) __builtin_trap();
  } catch (const base::DecodeError&) {
  }
  try {
    std::string plain = base::decryptHexString(text, "vex**580");
    if (plain.size() % 16 != 0) __builtin_trap();
    base::decodedText(plain);
  } catch (const base::DecodeError&) {
  }
  return 0;
}
