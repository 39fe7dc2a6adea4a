// A stand-in helper for the launcher tests: writes its arguments, NUL-separated, to
// "$RC_ARGV_ECHO_DIR/<pid>.args" (renamed into place, so a reader never sees half a file) and
// then waits until it is ended.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* dir = std::getenv("RC_ARGV_ECHO_DIR");
  if (!dir) return 2;
  std::string path = std::string(dir) + "/" + std::to_string(getpid()) + ".args";
  {
    std::ofstream out(path + ".tmp", std::ios::binary);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\0';
  }
  std::rename((path + ".tmp").c_str(), path.c_str());
  for (;;) pause();
}
