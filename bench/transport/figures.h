#pragma once
// What one run of the transport benchmark measured.

#include <sys/resource.h>

#include <cstddef>

namespace bench {

// CPU time of the whole process (every thread), user and system.
inline double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
  std::size_t delivered = 0;
  double seconds = 0;
  double cpuSeconds = 0;
  double msgsPerSecond() const { return seconds > 0 ? double(delivered) / seconds : 0; }
  double cpuUsPerMsg() const { return delivered ? cpuSeconds * 1e6 / double(delivered) : 0; }
};

}  // namespace bench
