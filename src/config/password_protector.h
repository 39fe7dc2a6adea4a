#pragma once
// Protection of remembered passwords: AES-256-GCM under a random key that only this OS
// user can read (a 0600 file in the user's data folder). Another account, or another
// machine, cannot open what this one wrote. The stored form is hexadecimal text of
// nonce + ciphertext + tag; the password is zero-padded to a multiple of 64 bytes before
// sealing, which hides its length and makes the form recognisable by its size, since a
// password box of 32 characters never gives an old scrambled value that long.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace config {

class PasswordProtector {
 public:
  // The key lives in keyFolder/"password.key"; it is created on first protect().
  explicit PasswordProtector(std::filesystem::path keyFolder = defaultKeyFolder());

  // $XDG_DATA_HOME/roomclient, or ~/.local/share/roomclient.
  static std::filesystem::path defaultKeyFolder();

  // Hex text of the sealed password; empty text stays empty. nullopt when no key can be
  // made or read (the caller then remembers nothing rather than something in clear).
  std::optional<std::string> protect(std::string_view password) const;

  // The password, or nullopt when the value does not open under this user's key.
  std::optional<std::string> unprotect(std::string_view hex) const;

  // True for text of the size and alphabet protect() writes.
  static bool looksProtected(std::string_view hex);

 private:
  std::optional<std::string> readKey() const;
  std::optional<std::string> readOrCreateKey() const;

  std::filesystem::path keyFile_;
};

}  // namespace config
