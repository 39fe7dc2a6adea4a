/*
 * Seals remembered passwords with AES-256-GCM under a 32-byte key kept in a file only this user
 * can read, and opens them again. protect pads the password, draws a fresh nonce and returns hex
 * of nonce, ciphertext and tag. unprotect checks that shape, splits the bytes the same way and
 * verifies the tag. Only protect may create the key; unprotect only reads it.
 */
#include "config/password_protector.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "base/hex.h"

namespace config {
namespace {

// AES-256 key size; readKeyFile rejects a key file of any other length.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kPadBytes = 64;
// Binds the sealed bytes to their use, so they cannot pass for another secret of ours.
constexpr std::string_view kAssociatedData = "RoomClient UserPwd 1";

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const unsigned char* bytesOf(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads exactly kKeyBytes from a regular file owned by this user; tightens its mode.
std::optional<std::string> readKeyFile(const std::filesystem::path& file) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // A key file that is not a regular file, belongs to another user or is not exactly 32 bytes
  // counts as absent.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_size != static_cast<off_t>(kKeyBytes)) {
    return std::nullopt;
  }
  // Any group or other permission bit is cleared, leaving 0600.
  if ((st.st_mode & 077) != 0) ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
  std::string key(kKeyBytes, '\0');
  std::size_t got = 0;
  // read may return fewer bytes than asked, so the loop continues; end of file or an error before
  // 32 bytes gives nullopt.
  while (got < kKeyBytes) {
    ssize_t n = ::read(fd.get(), key.data() + got, kKeyBytes - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return key;
}

}  // namespace

PasswordProtector::PasswordProtector(std::filesystem::path keyFolder)
    : keyFile_(std::move(keyFolder) / "password.key") {}

// XDG_DATA_HOME counts only when it is an absolute path. Otherwise HOME, then the password
// database entry, then /tmp supply the home folder.
std::filesystem::path PasswordProtector::defaultKeyFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "roomclient";
  const char* home = std::getenv("HOME");
  std::filesystem::path homeDir;
  if (home != nullptr && home[0] == '/') {
    homeDir = home;
  } else if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
    homeDir = pw->pw_dir;
  } else {
    homeDir = "/tmp";
  }
  return homeDir / ".local" / "share" / "roomclient";
}

std::optional<std::string> PasswordProtector::readKey() const {
  return readKeyFile(keyFile_);
}

std::optional<std::string> PasswordProtector::readOrCreateKey() const {
  if (auto key = readKey()) return key;
  std::error_code ec;
  std::filesystem::create_directories(keyFile_.parent_path(), ec);
  ::chmod(keyFile_.parent_path().c_str(), S_IRWXU);
  // A complete key file appears under its name in one step (link), so a second client
  // starting at the same moment either sees the whole key or makes none of its own.
  std::string temp = keyFile_.string() + ".new" + std::to_string(::getpid());
  {
    // O_EXCL refuses an existing file, even one left by an earlier run with the same process id,
    // and then nothing is protected.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 S_IRUSR | S_IWUSR));
    if (fd.get() < 0) return std::nullopt;
    std::array<unsigned char, kKeyBytes> key{};
    // The key counts only if the random bytes, one full write and fsync all succeed; otherwise the
    // temporary file is removed.
    bool written = RAND_bytes(key.data(), static_cast<int>(key.size())) == 1 &&
                   ::write(fd.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                   ::fsync(fd.get()) == 0;
    if (!written) {
      ::unlink(temp.c_str());
      return std::nullopt;
    }
  }
  ::link(temp.c_str(), keyFile_.c_str());  // fails harmlessly when another key won
  ::unlink(temp.c_str());
  // The key is read back from the final name, so when another process linked its key first, that
  // key is returned.
  return readKey();
}

std::optional<std::string> PasswordProtector::protect(std::string_view password) const {
  // Empty input skips the key entirely, so forgetting a password never creates a key file.
  if (password.empty()) return std::string();
  auto key = readOrCreateKey();
  if (!key) return std::nullopt;
  std::string plain(password);
  // Rounds the length up to a multiple of 64 with zero bytes: 10 or 64 bytes become 64, and 65
  // bytes become 128.
  plain.resize((plain.size() + kPadBytes - 1) / kPadBytes * kPadBytes, '\0');
  // Layout is nonce, ciphertext, tag: a 10-byte password gives 12 + 64 + 16 = 92 bytes, written as
  // 184 hex digits.
  std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
  auto nonce = reinterpret_cast<unsigned char*>(out.data());
  if (RAND_bytes(nonce, kNonceBytes) != 1) return std::nullopt;
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  auto cipherText = nonce + kNonceBytes;
  // The associated data enters through an update with a null output buffer, before the plaintext.
  // The tag is written right after the ciphertext.
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(*key), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(kAssociatedData),
                        static_cast<int>(kAssociatedData.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), cipherText, &len, bytesOf(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), cipherText + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipherText + plain.size()) !=
          1) {
    return std::nullopt;
  }
  return base::bytesToHex(out);
}

bool PasswordProtector::looksProtected(std::string_view hex) {
  if (hex.size() % 2 != 0) return false;
  for (char c : hex) {
    if (base::hexDigitValue(c) < 0) return false;
  }
  std::size_t bytes = hex.size() / 2;
  // The smallest sealed value is 92 bytes (184 hex digits). Anything shorter, or with ciphertext
  // not a multiple of 64, is taken as some other form.
  if (bytes < kNonceBytes + kPadBytes + kTagBytes) return false;
  return (bytes - kNonceBytes - kTagBytes) % kPadBytes == 0;
}

std::optional<std::string> PasswordProtector::unprotect(std::string_view hex) const {
  if (!looksProtected(hex)) return std::nullopt;
  // This is readKey, not readOrCreateKey: opening never creates a key, and without one the value
  // does not open.
  auto key = readKey();
  if (!key) return std::nullopt;
  std::string sealed = base::hexToBin(hex);
  std::string_view nonce = std::string_view(sealed).substr(0, kNonceBytes);
  std::string_view cipherText =
      std::string_view(sealed).substr(kNonceBytes, sealed.size() - kNonceBytes - kTagBytes);
  std::string tag = sealed.substr(sealed.size() - kTagBytes);
  std::string plain(cipherText.size(), '\0');
  auto dst = reinterpret_cast<unsigned char*>(plain.data());
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The expected tag is set before DecryptFinal, which fails when the tag, key, nonce or
  // associated data do not match.
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(*key), bytesOf(nonce)) !=
          1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(kAssociatedData),
                        static_cast<int>(kAssociatedData.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), dst, &len, bytesOf(cipherText),
                        static_cast<int>(cipherText.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), dst + len, &len) != 1) {
    return std::nullopt;
  }
  // Cuts at the first zero byte, which removes the padding added by protect.
  plain.resize(plain.find('\0') == std::string::npos ? plain.size() : plain.find('\0'));
  return plain;
}

}  // namespace config
