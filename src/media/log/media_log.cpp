/*
 * Implements the media log as a double-buffered in-memory core driven by a writer thread, plus a
 * process-wide instance behind a shared pointer. Writers format a line, convert it to GBK and
 * append it to the current buffer under lock_. flush swaps the buffers under that lock and writes
 * the full one to the day's file without holding it. The writer thread calls tick() and then
 * sleeps until the next switch reading or flush is due. mediaLog() hands out an aliasing pointer
 * to the core, so a replaced or stopped log thread ends only when its last holder lets go.
 */
#include "media/log/media_log.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/time.h>

#include <memory>
#include <utility>

#include "base/gbk.h"
#include "base/ini_file.h"
#include "base/program_folder.h"

namespace media {

namespace {

std::string timeOfDayText() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  localtime_r(&tv.tv_sec, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  // Local time to the millisecond, e.g. "09:05:03 042".
  return text;
}

}  // namespace

DkLog::DkLog(std::filesystem::path programFolder, long pid, base::TickMs now)
    : folder_(std::move(programFolder)), pid_(pid), lastReadMs_(now), lastFlushMs_(now) {
  // Reserving both buffers up front lets up to 1 MiB of lines per flush be appended under the lock
  // without reallocating.
  buffers_[0].reserve(kBufferReserveBytes);
  buffers_[1].reserve(kBufferReserveBytes);
}

void DkLog::logError(std::string_view text) {
  if (errorEnabled_) write("Error", text);
}
void DkLog::logInfo(std::string_view text) {
  if (infoEnabled_) write("Info", text);
}
void DkLog::logDebug(std::string_view text) {
  if (debugEnabled_) write("Debug", text);
}

void DkLog::write(std::string_view level, std::string_view text) {
  std::string line = "[" + timeOfDayText() + "] [" + std::string(level) + "] ";
  // Formatting and the GBK conversion happen before the lock is taken, so the lock covers only the
  // append.
  line += base::utf8ToGbk(text);
  line += "\r\n";
  std::lock_guard<std::mutex> g(lock_);
  current_->append(line);
}

void DkLog::readSwitches() {
  // A missing file reads as empty: every level off.
  const base::IniFile ini(folder_ / "log.ini");
  // Any non-zero integer turns a level on.
  errorEnabled_ = ini.readInteger("logconfig", "error", 0) != 0;
  debugEnabled_ = ini.readInteger("logconfig", "debug", 0) != 0;
  infoEnabled_ = ini.readInteger("logconfig", "info", 0) != 0;
}

void DkLog::tick(base::TickMs now) {
  // Each interval is measured from the last time that task ran, so a late tick pushes later ones
  // back as well.
  if (base::elapsedMs(now, lastReadMs_) >= kReadSwitchesEveryMs) {
    lastReadMs_ = now;
    readSwitches();
  }
  if (base::elapsedMs(now, lastFlushMs_) >= kFlushEveryMs) {
    lastFlushMs_ = now;
    flush();
  }
}

base::TickMs DkLog::msUntilDue(base::TickMs now) const {
  auto left = [now](base::TickMs last, base::TickMs every) {
    const base::TickMs passed = base::elapsedMs(now, last);
    // Example: with 1,500 ms since the last flush and 4,000 ms since the last reading, this gives
    // min(1,000, 500) = 500.
    return passed >= every ? base::TickMs{0} : every - passed;
  };
  return std::min(left(lastReadMs_, kReadSwitchesEveryMs), left(lastFlushMs_, kFlushEveryMs));
}

std::filesystem::path DkLog::logFilePath() const {
  // The name follows the local date at flush time; process 4123 writes "yyyy_MM_dd_4123.log".
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char name[64];
  std::snprintf(name, sizeof name, "%04d_%02d_%02d_%ld.log", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, pid_);
  return folder_ / "Logs" / name;
}

void DkLog::flush() {
  std::string* full = nullptr;
  {
    std::lock_guard<std::mutex> g(lock_);
    // With nothing buffered, no folder or file is touched.
    if (current_->empty()) return;
    full = current_;
    // The swap is done under the lock, so writers carry on into the other, emptied buffer while
    // this one goes to disk.
    current_ = current_ == &buffers_[0] ? &buffers_[1] : &buffers_[0];
    current_->clear();
  }
  // Only this thread touches the full buffer until it is cleared below.
  std::error_code ec;
  // The error is ignored here; a folder that cannot be made shows up as the open below failing.
  std::filesystem::create_directories(folder_ / "Logs", ec);
  std::ofstream out(logFilePath(), std::ios::binary | std::ios::app);
  if (out) out.write(full->data(), static_cast<std::streamsize>(full->size()));
  // A log that cannot be written loses these lines; the program carries on.
  full->clear();
}

DkLogThread::DkLogThread(std::filesystem::path programFolder, const base::Clock& clock)
    : clock_(clock), log_(std::move(programFolder), static_cast<long>(getpid()), clock.now()) {
  // The thread is started last, once log_ is built, because run() uses log_ at once.
  thread_ = std::thread([this] { run(); });
}

DkLogThread::~DkLogThread() {
  {
    std::lock_guard<std::mutex> g(wakeLock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // The final flush runs on this thread after the join, so lines written up to the stop still
  // reach the file.
  log_.flush();
}

void DkLogThread::run() {
  std::unique_lock<std::mutex> g(wakeLock_);
  while (!stopping_) {
    // tick runs without wakeLock_, so the destructor can set stopping_ during a flush, and the
    // wait's predicate then returns at once.
    g.unlock();
    const base::TickMs now = clock_.now();
    log_.tick(now);
    // Waiting at least 1 ms keeps the loop from spinning should msUntilDue return 0.
    const base::TickMs sleepMs = std::max<base::TickMs>(1, log_.msUntilDue(now));
    g.lock();
    wake_.wait_for(g, std::chrono::milliseconds(sleepMs), [this] { return stopping_; });
  }
}

namespace {

std::mutex gLogLock;
// Shared so that a writer that already holds the log keeps it alive while another thread
// stops or restarts the process-wide log.
std::shared_ptr<DkLogThread> gLog;

// Lines may still be written from static destructors of other objects; the log thread
// itself is ended by an explicit stopMediaLog or at exit. The clock that thread reads is
// made here first, so that at exit it is destroyed only after the thread has ended.
struct LogShutdown {
  LogShutdown() { base::SystemClock::instance(); }
  ~LogShutdown() { stopMediaLog(); }
} gShutdown;

}  // namespace

void startMediaLog(const std::filesystem::path& programFolder) {
  auto fresh = std::make_shared<DkLogThread>(programFolder, base::SystemClock::instance());
  std::shared_ptr<DkLogThread> old;
  {
    std::lock_guard<std::mutex> g(gLogLock);
    // The old thread is taken out under the lock but released after it, so its join and final
    // flush never hold gLogLock; writers still holding it keep it alive even longer.
    old = std::exchange(gLog, std::move(fresh));
  }
}

void stopMediaLog() {
  std::shared_ptr<DkLogThread> old;
  {
    std::lock_guard<std::mutex> g(gLogLock);
    // An empty gLog makes the next mediaLog() start a new writer thread.
    old = std::move(gLog);
  }
}

std::shared_ptr<DkLog> mediaLog() {
  std::lock_guard<std::mutex> g(gLogLock);
  if (!gLog) {
    // On first use without startMediaLog, the folder comes from findProgramFolder.
    gLog = std::make_shared<DkLogThread>(base::findProgramFolder(0, nullptr).path,
                                         base::SystemClock::instance());
  }
  // Aliasing constructor: the pointer shows the DkLog but shares ownership of the whole
  // DkLogThread.
  return std::shared_ptr<DkLog>(gLog, &gLog->log());
}

namespace {

bool levelOn(const DkLog& log, LogLevel level) {
  switch (level) {
    case LogLevel::Error: return log.errorEnabled();
    case LogLevel::Info: return log.infoEnabled();
    case LogLevel::Debug: return log.debugEnabled();
    // Invalid is never written.
    case LogLevel::Invalid: break;
  }
  return false;
}

std::string_view levelWord(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "Error";
    case LogLevel::Info: return "Info";
    case LogLevel::Debug: return "Debug";
    case LogLevel::Invalid: break;
  }
  return "?";
}

}  // namespace

void writeMediaLog(LogLevel level, std::string_view component, std::string_view text) {
  const std::shared_ptr<DkLog> log = mediaLog();
  // Checking the level before building the line keeps switched-off levels cheap.
  if (!levelOn(*log, level)) return;
  std::string line;
  line.reserve(component.size() + text.size() + 3);
  line.append("[").append(component).append("] ").append(text);
  log->write(levelWord(level), line);
}

void MediaLogger::writef(LogLevel level, const char* format, va_list args) const {
  // Checking here keeps the format from being expanded for a level that is off; writeMediaLog
  // checks again.
  if (!levelOn(*mediaLog(), level)) return;
  char text[1024];
  // Text longer than 1,023 bytes is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  writeMediaLog(level, component_, text);
}

void MediaLogger::errorf(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  writef(LogLevel::Error, format, args);
  va_end(args);
}

void MediaLogger::infof(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  writef(LogLevel::Info, format, args);
  va_end(args);
}

void MediaLogger::debugf(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  writef(LogLevel::Debug, format, args);
  va_end(args);
}

}  // namespace media
