#pragma once
// roomcli prints one line per event on standard output, flushed at once, so a script or a
// test reading the output sees each event as it happens.

#include <string>

namespace roomcli {

void say(const std::string& line);

}  // namespace roomcli
