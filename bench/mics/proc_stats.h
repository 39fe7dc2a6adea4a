#pragma once
// What the hand-over run reads about processes from /proc and ss: resident memory, thread
// counts, the processes of a server it started, and the media connections still open.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// Resident set of a process in MiB; 0 when it is gone.
double rssMb(pid_t pid);
// Heap bytes this process's allocator has handed out and not had back, in MiB: unlike the
// resident set, it does not count free pages the allocator keeps for reuse.
double heapInUseMb();
// Threads of a process; 0 when it is gone.
int threadCount(pid_t pid);
// Processes whose command line holds `needle` as one of its arguments.
std::vector<pid_t> pidsWithArgument(const std::string& needle);
// A process and its direct children (a master and its workers).
std::vector<pid_t> withChildren(pid_t pid);
// Established TCP connections with `address` on `port` at either end, as ss lists them.
int establishedConnections(const std::string& address, int port);

}  // namespace bench
