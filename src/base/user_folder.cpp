#include "base/user_folder.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "base/digest.h"
#include "base/hex.h"

namespace base {

namespace fs = std::filesystem;

namespace {

std::string fileDigest(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return digestToHex(md5Text(bytes));
}

// relative path -> digest of the shipped file last placed there
using Manifest = std::map<std::string, std::string>;

Manifest readManifest(const fs::path& file) {
  Manifest m;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == 32) m[line.substr(space + 1)] = line.substr(0, space);
  }
  return m;
}

void writeManifest(const fs::path& file, const Manifest& m) {
  const fs::path temp = file.string() + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& [path, digest] : m) out << digest << ' ' << path << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, file);
}

void place(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  const fs::path temp = to.string() + ".new";
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing);
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  fs::rename(temp, to);
}

}  // namespace

SeedReport seedUserFolder(const fs::path& shipped, const fs::path& user) {
  if (!fs::is_directory(shipped)) throw std::runtime_error("no shipped files in " + shipped.string());
  fs::create_directories(user);
  const fs::path manifestFile = user / kSeedManifest;
  Manifest manifest = readManifest(manifestFile);
  SeedReport report;
  bool changed = false;
  for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
    if (entry.is_symlink()) {
      // A link the package made to its programs (they live outside the data folder):
      // the user's folder links to the same place, unless the user put something there.
      const fs::path target = user / entry.path().lexically_relative(shipped);
      if (!fs::exists(fs::symlink_status(target))) {
        fs::create_directories(target.parent_path());
        fs::create_symlink(fs::canonical(entry.path()), target);
        ++report.copied;
      }
      continue;
    }
    if (!entry.is_regular_file()) continue;
    // Lexically: fs::relative would resolve the links and name what is behind them.
    const std::string rel = entry.path().lexically_relative(shipped).generic_string();
    const fs::path target = user / rel;
    const std::string shippedDigest = fileDigest(entry.path());
    const auto known = manifest.find(rel);
    if (!fs::exists(target)) {
      place(entry.path(), target);
      ++report.copied;
    } else if (known != manifest.end() && known->second == shippedDigest) {
      continue;  // up to date, whatever the user did with it
    } else {
      const std::string current = fileDigest(target);
      const bool untouched = known != manifest.end() && known->second == current;
      if (current == shippedDigest) {
        // Already the shipped text: only the record was missing.
      } else if (untouched) {
        place(entry.path(), target);
        ++report.updated;
      } else {
        ++report.kept;
        continue;  // the record keeps what was placed, so the user's copy stays "changed"
      }
    }
    manifest[rel] = shippedDigest;
    changed = true;
  }
  if (changed || !fs::exists(manifestFile)) writeManifest(manifestFile, manifest);
  return report;
}

}  // namespace base
