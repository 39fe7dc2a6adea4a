#pragma once
// The program folder: where Config.ini, site.ini, Skin/, Picture/ and the per-user folders
// live. `--home DIR` or ROOMCLIENT_HOME name it, which is how tests and several
// installations on one machine keep their files apart. Otherwise it is the executable's
// folder when that holds Config.ini (a build or an unpacked copy). An installed client keeps
// its shipped files read-only in PREFIX/share/roomclient beside PREFIX/bin; its program
// folder is then the user's own $XDG_DATA_HOME/roomclient, seeded from the shipped files
// (user_folder.h).

#include <filesystem>
#include <string>
#include <vector>

namespace base {

struct ProgramFolder {
  // Absolute, ending with a separator, so that file names can be appended as text.
  std::string path;
  // The command-line parameters without the program name and without --home and its value.
  std::vector<std::string> arguments;
  // For an installed client: the read-only folder of shipped files that `path` is seeded
  // from; empty otherwise.
  std::string shipped;
};

// Where an installed client's shipped files are, seen from its executable's folder.
inline constexpr const char* kShippedFromBin = "../share/roomclient";

// The per-user program folder: $XDG_DATA_HOME/roomclient, or ~/.local/share/roomclient when
// XDG_DATA_HOME is unset or not absolute. Throws std::runtime_error without a home folder.
std::filesystem::path userDataFolder();

// Looks for "--home DIR" or "--home=DIR" in argv, then ROOMCLIENT_HOME, then the folder of
// /proc/self/exe or, for an installed client, the per-user folder. Only looks: nothing is
// created or copied. Throws std::invalid_argument for "--home" without a value.
ProgramFolder findProgramFolder(int argc, const char* const* argv);

// The same with the executable's folder given: the decision without /proc.
ProgramFolder findProgramFolder(int argc, const char* const* argv, const std::filesystem::path& exeFolder);

// `folder` as text with exactly one trailing separator.
std::string withTrailingSeparator(const std::filesystem::path& folder);

}  // namespace base
