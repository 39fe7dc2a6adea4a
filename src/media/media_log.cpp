/*
 * Implements the media log with its own reader for log.ini. A core buffers GBK lines in two
 * strings and writes them to the day's file, a writer thread ticks it every 200 ms, and a
 * process-wide instance is made on first use. Writers append under lock_, while flush swaps the
 * buffers under that lock and writes without it. The global is a unique pointer guarded by
 * gLogLock, and mediaLog() returns a plain reference to the log it owns.
 */
#include "media/media_log.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/time.h>

#include "base/gbk.h"

namespace media {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps tolower defined for bytes above 127, as in GBK or UTF-8 text.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Integer value as the INI reader of the system reads it: leading sign and digits, anything
// else is 0.
int iniInt(std::string_view v) {
  // Examples: " 1 " gives 1, "-2x" gives -2, and both "on" and an empty value give 0.
  v = trim(v);
  bool negative = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 0x7FFFFFFF) break;
  }
  return static_cast<int>(negative ? -n : n);
}

struct Switches {
  bool error = false, debug = false, info = false;
};

// Reads the three keys of [logconfig]; names compare without case and the first
// occurrence of a key wins.
Switches readLogIni(const std::filesystem::path& file) {
  Switches s;
  std::ifstream in(file, std::ios::binary);
  // With no file, every level stays off.
  if (!in) return s;
  bool inSection = false, seenError = false, seenDebug = false, seenInfo = false;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l = trim(line);
    // Blank lines and lines starting with ';' are skipped.
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      const auto close = l.find(']');
      // Every header line changes the section; one without ']' leaves no section active, and "[
      // LogConfig ]" matches.
      inSection = close != std::string_view::npos && lower(trim(l.substr(1, close - 1))) == "logconfig";
      continue;
    }
    if (!inSection) continue;
    const auto eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = lower(trim(l.substr(0, eq)));
    // Any non-zero value turns the level on, e.g. "debug=2".
    const bool on = iniInt(l.substr(eq + 1)) != 0;
    // Later duplicates are ignored, even ones in a second [logconfig] section.
    if (key == "error" && !seenError) { s.error = on; seenError = true; }
    if (key == "debug" && !seenDebug) { s.debug = on; seenDebug = true; }
    if (key == "info" && !seenInfo) { s.info = on; seenInfo = true; }
  }
  return s;
}

std::string timeOfDayText() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  localtime_r(&tv.tv_sec, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  return text;
}

}  // namespace

DkLog::DkLog(std::filesystem::path programFolder, long pid, base::TickMs now)
    : folder_(std::move(programFolder)), pid_(pid), lastReadMs_(now), lastFlushMs_(now) {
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
  // Formatting and the GBK conversion happen outside the lock, so the lock covers only the append.
  std::string line = "[" + timeOfDayText() + "] [" + std::string(level) + "] ";
  line += base::utf8ToGbk(text);
  line += "\r\n";
  std::lock_guard<std::mutex> g(lock_);
  current_->append(line);
}

void DkLog::readSwitches() {
  const Switches s = readLogIni(folder_ / "log.ini");
  // Each switch is a separate atomic, so a writer may see one level change before another.
  errorEnabled_ = s.error;
  debugEnabled_ = s.debug;
  infoEnabled_ = s.info;
}

void DkLog::tick(base::TickMs now) {
  // Each interval counts from the last time that task ran, not from a fixed grid.
  if (base::elapsedMs(now, lastReadMs_) >= kReadSwitchesEveryMs) {
    lastReadMs_ = now;
    readSwitches();
  }
  if (base::elapsedMs(now, lastFlushMs_) >= kFlushEveryMs) {
    lastFlushMs_ = now;
    flush();
  }
}

std::filesystem::path DkLog::logFilePath() const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char name[64];
  // The name follows the local date at flush time; process 4123 writes "yyyy_MM_dd_4123.log".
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
    // Writers carry on into the other, emptied buffer while this one is written out.
    current_ = current_ == &buffers_[0] ? &buffers_[1] : &buffers_[0];
    current_->clear();
  }
  // Only this thread touches the full buffer until it is cleared below.
  std::error_code ec;
  std::filesystem::create_directories(folder_ / "Logs", ec);
  std::ofstream out(logFilePath(), std::ios::binary | std::ios::app);
  if (out) out.write(full->data(), static_cast<std::streamsize>(full->size()));
  // A log that cannot be written loses these lines; the program carries on.
  full->clear();
}

DkLogThread::DkLogThread(std::filesystem::path programFolder, const base::Clock& clock)
    : clock_(clock), log_(std::move(programFolder), static_cast<long>(getpid()), clock.now()) {
  // The thread is started last, after log_ is built, because run() uses log_ at once.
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
    g.unlock();
    // Ticking every 200 ms means a due flush or reading runs up to 200 ms late, e.g. a flush 2,000
    // to 2,200 ms after the last one.
    log_.tick(clock_.now());
    g.lock();
    wake_.wait_for(g, std::chrono::milliseconds(200), [this] { return stopping_; });
  }
}

namespace {

std::mutex gLogLock;
std::unique_ptr<DkLogThread> gLog;

std::filesystem::path defaultProgramFolder() {
  // An empty ROOMCLIENT_HOME counts as unset.
  if (const char* home = std::getenv("ROOMCLIENT_HOME"); home && *home) return home;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the executable's link cannot be read, the working folder is used instead.
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Lines may still be written from static destructors of other objects; the log thread
// itself is ended by an explicit stopMediaLog or at exit.
struct LogShutdown {
  ~LogShutdown() { stopMediaLog(); }
} gShutdown;

}  // namespace

void startMediaLog(const std::filesystem::path& programFolder) {
  std::lock_guard<std::mutex> g(gLogLock);
  // Resetting first ends the old writer thread, along with its last flush, before the new one
  // starts.
  gLog.reset();
  gLog = std::make_unique<DkLogThread>(programFolder, base::SystemClock::instance());
}

void stopMediaLog() {
  std::unique_ptr<DkLogThread> old;
  {
    std::lock_guard<std::mutex> g(gLogLock);
    // The thread is moved out under the lock and destroyed after it, so joining and flushing never
    // hold gLogLock; the next mediaLog() starts a new thread.
    old = std::move(gLog);
  }
}

DkLog& mediaLog() {
  std::lock_guard<std::mutex> g(gLogLock);
  // On first use without startMediaLog, the folder comes from defaultProgramFolder.
  if (!gLog) gLog = std::make_unique<DkLogThread>(defaultProgramFolder(), base::SystemClock::instance());
  return gLog->log();
}

// Each call looks the log up under gLogLock, and then the log checks its level.
void logError(std::string_view text) { mediaLog().logError(text); }
void logInfo(std::string_view text) { mediaLog().logInfo(text); }
void logDebug(std::string_view text) { mediaLog().logDebug(text); }

}  // namespace media
