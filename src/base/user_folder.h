#pragma once
// The installed client's per-user program folder, seeded from the shipped files. The first
// run copies every shipped file; a later run (after an upgrade, say) brings a shipped file
// again only where the user's copy is still the one placed before, so a settings file, a
// skin or a picture the user changed stays his. A list of what was placed, with each
// file's digest, lives in the folder as ".shipped". A symbolic link among the shipped files
// (to the package's programs) becomes a link to the same place.

#include <cstddef>
#include <filesystem>

namespace base {

struct SeedReport {
  std::size_t copied = 0;   // missing in the user's folder: copied
  std::size_t updated = 0;  // unchanged by the user, changed in the shipped files: replaced
  std::size_t kept = 0;     // changed by the user (or his before any seeding): left alone
};

inline constexpr const char* kSeedManifest = ".shipped";

// Creates `user` when missing and seeds it from `shipped`. Copies are the user's, readable
// and writable by him whatever the shipped files' modes. Throws std::filesystem_error or
// std::runtime_error when a file cannot be read or written.
SeedReport seedUserFolder(const std::filesystem::path& shipped, const std::filesystem::path& user);

}  // namespace base
