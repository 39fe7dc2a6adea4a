/*
 * Decides the program folder from the command line, the environment and where the executable lies.
 * It looks at files only to tell an installed client from a build, and userDataFolder supplies the
 * per-user folder in the installed case.
 */
#include "base/program_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace base {

std::string withTrailingSeparator(const std::filesystem::path& folder) {
  // Extra trailing slashes are dropped first, so "/a/b//" gives "/a/b/" and the root stays "/".
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text != "/") text.push_back('/');
  return text;
}

std::filesystem::path userDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME names no folder for certain: desktops ignore it, and so do we.
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "roomclient";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    throw std::runtime_error("neither XDG_DATA_HOME nor HOME names a folder for the user's files");
  }
  return std::filesystem::path(home) / ".local/share/roomclient";
}

ProgramFolder findProgramFolder(int argc, const char* const* argv) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the program's own folder: " + ec.message());
  return findProgramFolder(argc, argv, exe.parent_path());
}

ProgramFolder findProgramFolder(int argc, const char* const* argv, const std::filesystem::path& exeFolder) {
  ProgramFolder result;
  std::filesystem::path home;
  constexpr std::string_view kOption = "--home";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Each later --home replaces an earlier one, and the next argument is taken as the folder even
    // when it starts with dashes.
    if (arg == kOption) {
      if (i + 1 >= argc) throw std::invalid_argument("--home needs a folder: --home DIR");
      home = argv[++i];
    } else if (arg.starts_with("--home=")) {
      // kOption.size() + 1 skips "--home=", leaving the text after the equals sign.
      home = std::string(arg.substr(kOption.size() + 1));
      if (home.empty()) throw std::invalid_argument("--home needs a folder: --home=DIR");
    } else {
      result.arguments.emplace_back(arg);
    }
  }
  if (home.empty()) {
    const char* env = std::getenv("ROOMCLIENT_HOME");
    if (env != nullptr && *env != '\0') home = env;
  }
  if (home.empty()) {
    std::error_code ec;
    // Lexical normalising turns /usr/bin/../share/roomclient into /usr/share/roomclient; exists
    // reports false on an error, so an unreadable file counts as missing.
    const auto shipped = (exeFolder / kShippedFromBin).lexically_normal();
    if (!std::filesystem::exists(exeFolder / "Config.ini", ec) &&
        std::filesystem::exists(shipped / "Config.ini", ec)) {
      result.shipped = withTrailingSeparator(shipped);
      home = userDataFolder();
    } else {
      home = exeFolder;
    }
  }
  // A relative folder is made absolute against the current directory.
  result.path = withTrailingSeparator(std::filesystem::absolute(home).lexically_normal());
  return result;
}

}  // namespace base
