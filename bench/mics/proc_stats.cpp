/*
 * Reads process facts straight from Linux /proc files, plus the `ss` tool for sockets.
 * `statusField` parses "Key: value" lines of a status file for memory and thread counts. `allPids`
 * lists the numeric /proc entries, which `pidsWithArgument` and `withChildren` then scan through
 * each process's cmdline or stat file.
 */
#include "proc_stats.h"

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// A "Key:   value" line of /proc/PID/status, as a number.
long statusField(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // A prefix test on "Key:"; atol skips the padding and stops at the unit, so "VmRSS:   2048 kB"
    // gives 2048. A missing file or key gives 0.
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return 0;
}

std::vector<pid_t> allPids() {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names are process directories, so entries such as "self" are skipped.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

}  // namespace

// VmRSS is given in kB, so 2048 kB becomes 2.0 MiB.
double rssMb(pid_t pid) { return static_cast<double>(statusField(pid, "VmRSS")) / 1024.0; }

double heapInUseMb() {
  const struct mallinfo2 info = ::mallinfo2();
  // Bytes in use from the main arena plus bytes in blocks mapped on their own.
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

int threadCount(pid_t pid) { return static_cast<int>(statusField(pid, "Threads")); }

std::vector<pid_t> pidsWithArgument(const std::string& needle) {
  std::vector<pid_t> found;
  for (pid_t pid : allPids()) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string arg;
    // The arguments are NUL-separated, so each read is one whole argument, and only an exact match
    // counts.
    while (std::getline(in, arg, '\0')) {
      if (arg == needle) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

std::vector<pid_t> withChildren(pid_t parent) {
  std::vector<pid_t> family{parent};
  for (pid_t pid : allPids()) {
    // /proc/PID/stat: "pid (comm) state ppid ..."; comm may hold spaces, so read after ')'.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // Only direct children match; grandchildren are not collected.
    if (ppid == parent) family.push_back(pid);
  }
  return family;
}

int establishedConnections(const std::string& address, int port) {
  const std::string command = "ss -Htn state established '( sport = :" + std::to_string(port) +
                              " or dport = :" + std::to_string(port) + " )' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  // -1 when `ss` cannot be started, so it is not mistaken for zero connections.
  if (!pipe) return -1;
  int count = 0;
  char line[512];
  const std::string endpoint = address + ":" + std::to_string(port);
  while (std::fgets(line, sizeof line, pipe)) {
    // A substring match, so a line counts once even when the endpoint appears at both of its ends.
    if (std::string(line).find(endpoint) != std::string::npos) ++count;
  }
  ::pclose(pipe);
  return count;
}

}  // namespace bench
