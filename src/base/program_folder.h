#pragma once
// The program folder: where Config.ini, site.ini, Skin/, Picture/ and the per-user folders
// live. It is the executable's folder unless `--home DIR` or ROOMCLIENT_HOME names another,
// which is how tests and several installations on one machine keep their files apart.

#include <filesystem>
#include <string>
#include <vector>

namespace base {

struct ProgramFolder {
  // Absolute, ending with a separator, so that file names can be appended as text.
  std::string path;
  // The command-line parameters without the program name and without --home and its value.
  std::vector<std::string> arguments;
};

// Looks for "--home DIR" or "--home=DIR" in argv, then ROOMCLIENT_HOME, then the folder of
// /proc/self/exe. Throws std::invalid_argument for "--home" without a value.
ProgramFolder findProgramFolder(int argc, const char* const* argv);

// `folder` as text with exactly one trailing separator.
std::string withTrailingSeparator(const std::filesystem::path& folder);

}  // namespace base
