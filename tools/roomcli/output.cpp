#include "output.h"

#include <cstdio>

namespace roomcli {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace roomcli
