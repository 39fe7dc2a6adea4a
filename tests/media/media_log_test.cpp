/*
 * Tests DkLog, which takes its level switches from log.ini in a home folder and appends lines to a
 * per-process file under Logs. Time comes only from the ticks passed in. A switch reading is due
 * every 5 s from the creation tick, and a flush 2 s after the previous one. msUntilDue reports the
 * wait to whichever is nearer, also across the wrap of the 32-bit tick. Later tests cover the
 * writer thread's final flush and the process-wide log, shared through shared_ptr with threads
 * that may still hold it.
 */
#include "media/log/media_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/gbk.h"

namespace media {
namespace {

namespace fs = std::filesystem;

class DkLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so pattern then holds the created folder's path.
    char pattern[] = "/tmp/rc_media_log_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override { fs::remove_all(home_); }

  // The ofstream truncates, so each call replaces log.ini.
  void writeIni(const std::string& text) { std::ofstream(home_ / "log.ini") << text; }
  std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path home_;
};

TEST_F(DkLogTest, WithoutLogIniNothingIsWrittenAndNoFolderMade) {
  // The second argument appears in the file name (see the regex below); the third is the creation
  // tick that the due times count from.
  DkLog log(home_, 4711, 1000);
  for (base::TickMs t = 1000; t <= 20000; t += 200) {
    log.tick(t);
    log.logError("x");
    log.logInfo("y");
    log.logDebug("z");
  }
  EXPECT_FALSE(fs::exists(home_ / "Logs"));
}

TEST_F(DkLogTest, SwitchesAreReadAfterFiveSecondsAndLinesReachTheDailyFile) {
  // Section and key names match regardless of case, and spaces around '=' are allowed.
  writeIni("[LogConfig]\nDebug=1\nerror = 1\ninfo=0\n");
  DkLog log(home_, 4711, 1000);
  // Logged before any reading, so it is missing from the file.
  log.logDebug("dropped: switches not read yet");
  log.tick(5999);
  EXPECT_FALSE(log.debugEnabled());
  // The first reading is due 5000 ms after the creation tick 1000.
  log.tick(6000);
  EXPECT_TRUE(log.debugEnabled());
  EXPECT_TRUE(log.errorEnabled());
  EXPECT_FALSE(log.infoEnabled());
  // Non-ASCII text is written GBK-encoded, as the expected pattern shows.
  log.logDebug("关闭RTMP");
  log.logInfo("not on");
  log.logError("Audio Format not is AAC! 2");
  // The last (empty) flush came with the 5999 tick; the next one is due 2 s later.
  log.tick(7998);
  // The file does not exist until a flush has lines to write.
  EXPECT_FALSE(fs::exists(log.logFilePath()));
  log.tick(7999);
  const fs::path file = log.logFilePath();
  EXPECT_EQ(file.parent_path(), home_ / "Logs");
  EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(\d{4}_\d{2}_\d{2}_4711\.log)")));
  const std::string text = readAll(file);
  // Each line is "[hh:mm:ss mmm] [Level] text" ended by CRLF. The info line is absent because
  // info=0.
  const std::string expected =
      "\\[\\d{2}:\\d{2}:\\d{2} \\d{3}\\] \\[Debug\\] " + base::utf8ToGbk("关闭RTMP") +
      "\r\n\\[\\d{2}:\\d{2}:\\d{2} \\d{3}\\] \\[Error\\] Audio Format not is AAC! 2\r\n";
  EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
}

// The writer thread sleeps exactly until tick has something to do, across the tick's
// wrap-around too.
TEST_F(DkLogTest, SleepLastsUntilTheNextReadingOrFlushIsDue) {
  // Created at 1000: the first flush is due at 3000 and the first reading at 6000. The result is 0
  // once the nearer one is due.
  DkLog log(home_, 1, 1000);
  const struct {
    base::TickMs tickAt;  // 0: no tick before asking
    base::TickMs askAt;
    base::TickMs expected;
  } steps[] = {
      {0, 1000, 2000}, {0, 2999, 1}, {0, 3000, 0},
      {3000, 3000, 2000},  // flushed: the next flush is 2 s away, the reading 3 s
      {5500, 5500, 500},   // flushed again; the reading is due first
      {6000, 6000, 1500},  // read at 6000 (5 s after the start); the flush is due at 7500
  };
  for (const auto& s : steps) {
    if (s.tickAt) log.tick(s.tickAt);
    EXPECT_EQ(log.msUntilDue(s.askAt), s.expected) << "tick " << s.tickAt << ", asked at " << s.askAt;
  }
  DkLog wrapped(home_, 2, 0xFFFFFF00u);
  // The first flush is due at 0xFFFFFF00 + 2000, which wraps to 2000 − 0x100; asked at 0x100, that
  // leaves 2000 − 0x200.
  EXPECT_EQ(wrapped.msUntilDue(0x100), 2000u - 0x200);
}

TEST_F(DkLogTest, DeletingLogIniStopsLinesAtTheNextReading) {
  writeIni("[logconfig]\ndebug=1\n");
  DkLog log(home_, 1, 0);
  log.tick(5000);
  ASSERT_TRUE(log.debugEnabled());
  fs::remove(home_ / "log.ini");
  // After the reading at 5000, the next is due at 10000, so 9999 still sees the old switches.
  log.tick(9999);
  EXPECT_TRUE(log.debugEnabled());
  log.tick(10000);
  EXPECT_FALSE(log.debugEnabled());
}

TEST_F(DkLogTest, IniReadingRules) {
  struct Case {
    const char* ini;
    bool debug;
  };
  const Case cases[] = {
      {"[logconfig]\ndebug=1\ndebug=0\n", true},  // the first key wins
      {"[other]\ndebug=1\n", false},
      {"[logconfig]\ndebug=yes\n", false},       // not a number: 0
      {"[logconfig]\ndebug=2\n", true},
      {"[logconfig]\n;debug=1\n", false},
      {"debug=1\n[logconfig]\n", false},
  };
  for (const auto& c : cases) {
    writeIni(c.ini);
    DkLog log(home_, 1, 0);
    // readSwitches reads at once, without waiting for a tick.
    log.readSwitches();
    EXPECT_EQ(log.debugEnabled(), c.debug) << c.ini;
  }
}

TEST_F(DkLogTest, EmptyFlushTouchesNothingAndFilesAreAppended) {
  writeIni("[logconfig]\ninfo=1\n");
  DkLog log(home_, 42, 0);
  log.readSwitches();
  // A flush with nothing queued does not create the Logs folder.
  log.flush();
  EXPECT_FALSE(fs::exists(home_ / "Logs"));
  log.logInfo("one");
  log.flush();
  log.logInfo("two");
  log.flush();
  log.flush();
  const std::string text = readAll(log.logFilePath());
  EXPECT_NE(text.find("[Info] one\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Info] two\r\n"), std::string::npos);
  // Exactly two newlines prove that the extra flush wrote nothing and that the second line was
  // appended, not rewritten.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(DkLogTest, TwoProcessesWriteTwoFiles) {
  writeIni("[logconfig]\nerror=1\n");
  DkLog a(home_, 100, 0), b(home_, 200, 0);
  a.readSwitches();
  b.readSwitches();
  a.logError("from a");
  b.logError("from b");
  a.flush();
  b.flush();
  EXPECT_NE(a.logFilePath(), b.logFilePath());
  EXPECT_NE(readAll(a.logFilePath()).find("from a"), std::string::npos);
  EXPECT_EQ(readAll(a.logFilePath()).find("from b"), std::string::npos);
}

TEST_F(DkLogTest, ThreadFlushesWhatIsLeftWhenItEnds) {
  writeIni("[logconfig]\nerror=1\n");
  base::FakeClock clock(0);
  fs::path file;
  {
    // DkLogThread names its file with the process id, and its destruction flushes what is still
    // queued.
    DkLogThread thread(home_, clock);
    thread.log().readSwitches();
    thread.log().logError("last words");
    file = thread.log().logFilePath();
  }
  // substr(11) skips the eleven characters of the dddd_dd_dd_ prefix.
  EXPECT_EQ(file.filename().string().substr(11), std::to_string(getpid()) + ".log");
  EXPECT_NE(readAll(file).find("[Error] last words\r\n"), std::string::npos);
}


// A media thread may be writing while the owner stops or moves the process-wide log; the
// log it holds must stay alive and its lines must land in the file it was writing.
TEST_F(DkLogTest, ProcessWideLogOutlivesAStopWhileAWriterHoldsIt) {
  writeIni("[logconfig]\nerror=1\n");
  startMediaLog(home_);
  // The shared_ptr keeps this log alive and bound to its file after stopMediaLog.
  std::shared_ptr<DkLog> held = mediaLog();
  held->readSwitches();
  fs::path file = held->logFilePath();
  stopMediaLog();
  held->logError("written after the stop");
  held->flush();
  EXPECT_NE(readAll(file).find("[Error] written after the stop\r\n"), std::string::npos);
  held.reset();

  std::atomic<bool> done{false};
  // Only checks that twenty start/stop cycles finish while another thread keeps logging; no line
  // contents are asserted.
  std::thread writer([&] {
    const MediaLogger log("media-thread");
    while (!done) log.error("from a media thread");
  });
  for (int i = 0; i < 20; ++i) {
    startMediaLog(home_);
    stopMediaLog();
  }
  done = true;
  writer.join();
  stopMediaLog();
}

}  // namespace
}  // namespace media
