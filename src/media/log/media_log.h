#pragma once
// The media code's diagnostic log. Off unless "log.ini" in the program folder switches
// levels on; the switches are re-read every five seconds so logging can be turned on
// while the program runs. Writers only append to memory; the writer thread puts the
// lines into "Logs/yyyy_MM_dd_pid.log" every two seconds.

#include <atomic>
#include <cstdarg>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/clock.h"

namespace media {

// The headless core: no thread, no timer. The owner calls tick(now).
class DkLog {
 public:
  static constexpr base::TickMs kReadSwitchesEveryMs = 5000;
  static constexpr base::TickMs kFlushEveryMs = 2000;
  static constexpr std::size_t kBufferReserveBytes = 1024 * 1024;

  // `programFolder` holds "log.ini" and receives "Logs/". `pid` names the file.
  DkLog(std::filesystem::path programFolder, long pid, base::TickMs now);

  // Any thread. Text is UTF-8; the file holds it in GBK like the system's other files.
  void logError(std::string_view text);
  void logInfo(std::string_view text);
  void logDebug(std::string_view text);
  void write(std::string_view level, std::string_view text);

  bool errorEnabled() const { return errorEnabled_.load(); }
  bool infoEnabled() const { return infoEnabled_.load(); }
  bool debugEnabled() const { return debugEnabled_.load(); }

  // Writer side: re-reads the switches once more than 4,999 ms have passed since the last
  // reading and flushes once 2,000 ms have passed since the last flush.
  void tick(base::TickMs now);
  // How long tick has nothing to do from `now` on: the writer thread sleeps that long.
  base::TickMs msUntilDue(base::TickMs now) const;
  void readSwitches();
  void flush();

  std::filesystem::path logFilePath() const;  // today's file of this process
  const std::filesystem::path& programFolder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  long pid_;
  std::atomic<bool> errorEnabled_{false};
  std::atomic<bool> infoEnabled_{false};
  std::atomic<bool> debugEnabled_{false};
  std::mutex lock_;                // guards current_ and every append
  std::string buffers_[2];
  std::string* current_ = &buffers_[0];
  base::TickMs lastReadMs_;
  base::TickMs lastFlushMs_;
};

// The core on its own writer thread, which sleeps until the next reading or flush is due
// and flushes once more when it is stopped.
class DkLogThread {
 public:
  DkLogThread(std::filesystem::path programFolder, const base::Clock& clock);
  ~DkLogThread();
  DkLogThread(const DkLogThread&) = delete;
  DkLogThread& operator=(const DkLogThread&) = delete;

  DkLog& log() { return log_; }

 private:
  void run();

  const base::Clock& clock_;
  DkLog log_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// The process-wide log. The folder is the one given to startMediaLog, or else
// ROOMCLIENT_HOME, or else the executable's folder; the log starts on first use.
void startMediaLog(const std::filesystem::path& programFolder);
// Flushes and ends the writer thread once no writer holds it any more; a later line
// starts it again.
void stopMediaLog();
// The current log, kept alive for as long as the caller holds it.
std::shared_ptr<DkLog> mediaLog();

enum class LogLevel { Invalid = 0, Error, Info, Debug };

// The one call every line of the media code goes through: "[component] text" at `level`,
// written when the level is switched on. Any thread.
void writeMediaLog(LogLevel level, std::string_view component, std::string_view text);

// A component's logger: puts its name in front of every line, so that a line in the file
// can be traced to the thread or object that wrote it. Constant objects, one per component.
class MediaLogger {
 public:
  constexpr explicit MediaLogger(std::string_view component) : component_(component) {}

  void error(std::string_view text) const { writeMediaLog(LogLevel::Error, component_, text); }
  void info(std::string_view text) const { writeMediaLog(LogLevel::Info, component_, text); }
  void debug(std::string_view text) const { writeMediaLog(LogLevel::Debug, component_, text); }
  // printf-style; the text is only formatted when the level is on.
  void errorf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void infof(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void debugf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  std::string_view component() const { return component_; }

 private:
  void writef(LogLevel level, const char* format, va_list args) const;

  std::string_view component_;
};

}  // namespace media
