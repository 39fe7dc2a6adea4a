#pragma once
// roomcli's command line: the command, its words and the options.

#include <optional>
#include <string>
#include <vector>

namespace roomcli {

struct Options {
  std::string command;
  std::vector<std::string> words;  // after the command
  std::string home;
  std::string server;
  std::string roomPassword;
  int seconds = 5;
  std::string script;
  int intervalSeconds = 20;
  bool mic = false;  // the bot takes a public mic and publishes
};

void usage(bool toStderr);
// nullopt (after printing why) when the line makes no sense; `--help` prints and exits.
std::optional<Options> parseOptions(int argc, char** argv);

}  // namespace roomcli
