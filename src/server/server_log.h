#pragma once
// One line per event on standard error (or any stream), filtered by level. Session keys,
// session values and passwords never appear in a line. The log needs nothing else of the
// server: the settings name its level from here, and whatever logs may include it.

#include <cstdio>
#include <mutex>
#include <string_view>

namespace server {

enum class LogLevel { Error = 0, Info = 1, Debug = 2 };

class ServerLog {
 public:
  explicit ServerLog(LogLevel level = LogLevel::Info, std::FILE* out = stderr)
      : level_(level), out_(out) {}
  void setLevel(LogLevel level) { level_ = level; }
  bool enabled(LogLevel level) const { return level <= level_ && out_ != nullptr; }
  void error(std::string_view line) { write(LogLevel::Error, line); }
  void info(std::string_view line) { write(LogLevel::Info, line); }
  void debug(std::string_view line) { write(LogLevel::Debug, line); }

 private:
  void write(LogLevel level, std::string_view line);
  LogLevel level_;
  std::FILE* out_;
  std::mutex lock_;
};

}  // namespace server
