/*
 * Each line whose level is enabled gets a local-time stamp and its level name, then is written and
 * flushed under the log's lock.
 */
#include "server/server_log.h"

#include <chrono>
#include <ctime>

namespace server {

void ServerLog::write(LogLevel level, std::string_view line) {
  if (!enabled(level)) return;
  // The level's numeric value indexes this array, so the names must stay in LogLevel's Error,
  // Info, Debug order.
  static constexpr const char* kNames[] = {"Error", "Info", "Debug"};
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::lock_guard guard(lock_);
  std::fprintf(out_, "[%s] [%s] [server] %.*s\n", stamp, kNames[static_cast<int>(level)],
               static_cast<int>(line.size()), line.data());
  std::fflush(out_);
}

}  // namespace server
