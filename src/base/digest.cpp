/*
 * Wraps libcrypto's one-shot MD5 and its AES-128-ECB cipher. Both AES directions go through one
 * helper. The helper checks key and block sizes, turns padding off and throws on any library
 * failure. aes128KeyFromText shapes key text into the 16-byte key that the helper demands.
 */
#include "base/digest.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace base {
namespace {

constexpr std::size_t kAesBlockBytes = 16;

// This deleter frees the context on every path out of aes128Ecb, including the throws.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::string aes128Ecb(std::string_view data, std::string_view key16, bool encrypt) {
  if (key16.size() != kAesBlockBytes) throw std::invalid_argument("AES-128 key must be 16 bytes");
  if (data.size() % kAesBlockBytes != 0) {
    throw std::invalid_argument("AES-128-ECB data must be whole 16-byte blocks");
  }
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::runtime_error("cannot create an AES context");
  auto key = reinterpret_cast<const unsigned char*>(key16.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) !=
      1) {
    throw std::runtime_error("cannot initialise AES-128-ECB");
  }
  // With padding off, whole-block input maps to exactly data.size() output bytes. Final then has
  // nothing left to write, and decryption neither checks nor strips a pad.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(data.size(), '\0');
  int written = 0;
  auto dst = reinterpret_cast<unsigned char*>(out.data());
  // Empty input skips the update. Final still runs, and with no partial block pending it leaves
  // out empty.
  if (!data.empty() && EVP_CipherUpdate(ctx.get(), dst, &written,
                                        reinterpret_cast<const unsigned char*>(data.data()),
                                        static_cast<int>(data.size())) != 1) {
    throw std::runtime_error("AES-128-ECB failed");
  }
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
    throw std::runtime_error("AES-128-ECB failed");
  }
  return out;
}

}  // namespace

Digest md5Text(std::string_view bytes) {
  Digest digest{};
  unsigned int length = 0;
  // This throws unless the library produced a digest of exactly 16 bytes.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("MD5 is not available");
  }
  return digest;
}

std::string aes128KeyFromText(std::string_view keyText) {
  // Example: "abc" gives 'a','b','c' followed by 13 zero bytes. A 20-byte text keeps only its
  // first 16 bytes.
  std::string key(keyText.substr(0, kAesBlockBytes));
  key.resize(kAesBlockBytes, '\0');
  return key;
}

std::string aes128EcbEncrypt(std::string_view data, std::string_view key16) {
  return aes128Ecb(data, key16, true);
}

std::string aes128EcbDecrypt(std::string_view data, std::string_view key16) {
  return aes128Ecb(data, key16, false);
}

}  // namespace base
