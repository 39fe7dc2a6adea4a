// Real streams through a private nginx with the RTMP module on loopback (fixture
// nginx_rtmp on 127.0.0.1; the restart case runs one of its own on 127.0.0.2).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "test_signals.h"
#include "base/gbk.h"
#include "media/log/media_log.h"
#include "media/rtmp/rtmp_live.h"
#include "media/rtmp/rtmp_publish.h"

// The test's own environment, passed to posix_spawnp so the spawned ffmpeg, ffprobe or script sees
// the same variables, PATH included, which posix_spawnp also uses to find argv[0].
extern char** environ;

namespace media {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Start and stop script for a private nginx, found through the RC_SOURCE_DIR definition; only the
// restart test uses it.
const std::string kScript = std::string(RC_SOURCE_DIR) + "/tests/e2e/nginx_rtmp.sh";

// exitCode stays -1 when the pipe or spawn fails or the child ended by a signal, the SIGKILL on
// timeout included.
struct ProcessResult {
  int exitCode = -1;
  std::string out;
};

// Runs a program (no shell) and collects its standard output; killed after `timeout`.
ProcessResult runProcess(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  int pipefd[2];
  // Both ends close on exec; the dup2 onto descriptor 1 gives the child a copy without that flag,
  // so the child keeps only its standard output on the pipe, and its standard input reads
  // /dev/null.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end at once; otherwise read would never see end of file when the
  // child exits.
  close(pipefd[1]);
  ProcessResult result;
  if (rc != 0) {
    close(pipefd[0]);
    return result;
  }
  const auto deadline = Clock::now() + timeout;
  char buf[4096];
  for (;;) {
    // Polls in slices of at most 200 ms against an absolute deadline; when time runs out the child
    // is killed, otherwise end of file or a read error ends the loop. Standard error is not
    // captured.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{pipefd[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<long>(left, 200))) > 0) {
      const ssize_t n = read(pipefd[0], buf, sizeof buf);
      if (n <= 0) break;
      result.out.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(pipefd[0]);
  int status = 0;
  // Reaps the child whether it exited on its own or was killed.
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Feeds the publisher like the capture threads do: synthetic-camera frames at 15 a second and a
// 440 Hz tone in 10 ms blocks.
class Feeder {
 public:
  // Both threads start in the constructor and call the publisher directly, so the RtmpPublish must
  // outlive the Feeder.
  explicit Feeder(RtmpPublish& publish) : publish_(publish) {
    video_ = std::thread([this] {
      auto next = Clock::now();
      for (std::uint32_t i = 0; !stop_; ++i) {
        const auto frame = testing::makeFrame(i);
        publish_.onVideoFrame(frame.data(), static_cast<std::uint32_t>(frame.size()));
        // 66666 µs per frame, the integer part of a fifteenth of a second; deadlines are absolute,
        // so a late frame shortens the next sleep instead of shifting the rate.
        next += std::chrono::microseconds(1000000 / 15);
        std::this_thread::sleep_until(next);
      }
    });
    audio_ = std::thread([this] {
      auto next = Clock::now();
      std::size_t at = 0;
      while (!stop_) {
        // 441 samples per 10 ms block, with `at` continuing the waveform across blocks.
        const auto tone = testing::makeTone(440, 441, at);
        at += 441;
        publish_.onPcm(reinterpret_cast<const std::uint8_t*>(tone.data()),
                       static_cast<std::uint32_t>(tone.size() * 2));
        next += 10ms;
        std::this_thread::sleep_until(next);
      }
    });
  }
  // Only the two feeding threads are stopped; the publisher is left running for the test to stop.
  ~Feeder() {
    stop_ = true;
    video_.join();
    audio_.join();
  }

 private:
  RtmpPublish& publish_;
  std::atomic<bool> stop_{false};
  std::thread video_, audio_;
};

// What a player received.
struct Received {
  // Guards every field below; the callbacks run on the player's side while the test reads.
  std::mutex lock;
  std::vector<std::vector<std::uint8_t>> pictures;  // the last few
  std::size_t pictureCount = 0;
  std::size_t wrongSize = 0;
  std::vector<std::int16_t> pcm;

  void attach(RtmpLive& live) {
    live.setOnVideo([this](const std::uint8_t* d, std::size_t n) {
      std::lock_guard<std::mutex> g(lock);
      // A picture of any size other than 230400 bytes is counted as wrong but still stored and
      // counted.
      if (n != 230400) ++wrongSize;
      ++pictureCount;
      pictures.emplace_back(d, d + n);
      // Dropping the front keeps only the eight newest pictures.
      if (pictures.size() > 8) pictures.erase(pictures.begin());
    });
    live.setOnAudio([this](const std::uint8_t* d, std::size_t n) {
      std::lock_guard<std::mutex> g(lock);
      // Samples are taken only while fewer than 352800 are held, so pcm keeps the start of the
      // sound; the last block accepted may overshoot the cap.
      if (pcm.size() < 44100 * 2 * 4) {
        const auto* s = reinterpret_cast<const std::int16_t*>(d);
        pcm.insert(pcm.end(), s, s + n / 2);
      }
    });
  }
  std::size_t count() {
    std::lock_guard<std::mutex> g(lock);
    return pictureCount;
  }
  // Polls every 50 ms; true as soon as the total count reaches atLeast, false once limit passes.
  bool waitForPictures(std::size_t atLeast, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (count() >= atLeast) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

// Every message the publisher sent, in order.
struct Wire {
  // Only the first two body bytes are kept, 0 when the body is shorter; they are enough for the
  // header and key-frame checks.
  struct Message {
    std::uint32_t connection;
    std::uint8_t type;
    std::uint32_t ts;
    std::uint8_t b0, b1;
  };
  std::mutex lock;
  std::vector<Message> sent;
  // The returned callback captures this, so the Wire must stay alive as long as the publisher it
  // is given to can still send.
  RtmpWorkThread::SentObserver observer() {
    return [this](std::uint32_t connection, std::uint8_t type, std::uint32_t ts,
                  std::span<const std::uint8_t> body) {
      std::lock_guard<std::mutex> g(lock);
      sent.push_back({connection, type, ts, body.size() > 0 ? body[0] : std::uint8_t{0},
                      body.size() > 1 ? body[1] : std::uint8_t{0}});
    };
  }
  std::vector<Message> copy() {
    std::lock_guard<std::mutex> g(lock);
    return sent;
  }
};

// A message counts as a sequence header when its second body byte is 0, for audio (type 8) and
// video (type 9) alike.
bool isSequenceHeader(const Wire::Message& m) { return m.b1 == 0; }

// Checks the order of one connection's messages: headers first at timestamp 0, the AVC
// header before the first picture, a key frame at least every 15 pictures (also counted
// from the start of the connection).
void expectWireOrder(const std::vector<Wire::Message>& m) {
  ASSERT_FALSE(m.empty());
  EXPECT_TRUE(isSequenceHeader(m[0]));
  EXPECT_EQ(m[0].ts, 0u);
  bool avcSeen = false;
  int sinceKey = 0;
  for (const auto& msg : m) {
    if (isSequenceHeader(msg)) {
      EXPECT_EQ(msg.ts, 0u);
      if (msg.type == 9) avcSeen = true;
      continue;
    }
    // Audio frames after the headers are not checked further.
    if (msg.type != 9) continue;
    // A fatal assertion here leaves only this function, not the calling test.
    ASSERT_TRUE(avcSeen) << "a picture went out before the AVC header";
    if (msg.b0 == 0x17) {
      sinceKey = 0;
    } else {
      EXPECT_EQ(msg.b0, 0x27);
      // The number of non-key pictures since the last key frame must stay under 15: a key frame
      // followed by 14 others passes, a 15th without a new key frame fails; at the connection
      // start the count begins at 0 as if after a key frame.
      EXPECT_LT(++sinceKey, 15);
    }
  }
}

// Splits the log into runs of consecutive messages with the same connection number; a number that
// came back after another one would start a new run, and empty input gives no runs.
std::vector<std::vector<Wire::Message>> byConnection(const std::vector<Wire::Message>& all) {
  std::vector<std::vector<Wire::Message>> out;
  for (const auto& m : all) {
    if (out.empty() || out.back().back().connection != m.connection) out.emplace_back();
    out.back().push_back(m);
  }
  return out;
}

class RtmpE2e : public ::testing::Test {
 protected:
  // Runs once for all RtmpE2e tests: a fresh directory under /tmp with a log.ini turning error,
  // info and debug on, and readSwitches so those levels apply before the first test logs, since
  // several tests search the log file for lines.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/rc_rtmp_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    std::ofstream(home_ / "log.ini") << "[logconfig]\nerror=1\ninfo=1\ndebug=1\n";
    startMediaLog(home_);
    mediaLog()->readSwitches();
  }
  static void TearDownTestSuite() {
    stopMediaLog();
    // Removes the directory, and the restart test's nginx directory inside it.
    fs::remove_all(home_);
  }
  // The log file is GBK like the system's other files; compared here in UTF-8.
  static std::string logText() {
    // Flushes first so lines written just before the call are in the file.
    mediaLog()->flush();
    std::ifstream in(mediaLog()->logFilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return base::gbkToUtf8(s.str());
  }
  static fs::path home_;
};
fs::path RtmpE2e::home_;

TEST_F(RtmpE2e, PublishedCameraAndToneComeBackAsPicturesAndSound) {
  Wire wire;
  RtmpPublish publish(120, CaptureFactory{});  // fed by hand below
  publish.setServers({"127.0.0.1"});
  publish.setStreamName("e2e_av");
  publish.setSentObserver(wire.observer());
  publish.start();
  // got is declared before live so it outlives the player whose callbacks write into it.
  Received got;
  RtmpLive live;
  got.attach(live);
  live.start({"127.0.0.1"}, "e2e_av");
  // Feeding starts only once the player is waiting; as the last object declared, the Feeder is
  // destroyed first, before the player and publisher.
  Feeder feeder(publish);

  ASSERT_TRUE(got.waitForPictures(1, 15s)) << "no picture arrived";
  const std::size_t before = got.count();
  std::this_thread::sleep_for(3s);
  // Counted over 3 s after the first picture so start-up delay is left out; the Feeder sends about
  // 15 a second.
  const double perSecond = static_cast<double>(got.count() - before) / 3.0;
  EXPECT_GT(perSecond, 10.0);
  EXPECT_LT(perSecond, 20.0);

  std::vector<std::vector<std::uint8_t>> pictures;
  std::vector<std::int16_t> pcm;
  {
    std::lock_guard<std::mutex> g(got.lock);
    // Copied under the lock so the checks below do not hold it while the player keeps delivering.
    pictures = got.pictures;
    pcm = got.pcm;
    EXPECT_EQ(got.wrongSize, 0u);
  }
  ASSERT_FALSE(pictures.empty());
  for (const auto& p : pictures) {
    ASSERT_EQ(p.size(), 230400u);
    const auto counter = SyntheticCamera::readCounter(p.data(), p.size());
    ASSERT_TRUE(counter) << "frame counter unreadable: picture not upright or damaged";
    // The counter names the frame that was sent; rebuilding it with makeFrame and comparing bytes
    // tests the picture content, with a mean absolute difference under 15 allowed for lossy
    // coding.
    const auto original = testing::makeFrame(*counter);
    EXPECT_LT(testing::meanAbsDiff(p.data(), original.data(), p.size()), 15.0);
  }
  ASSERT_GT(pcm.size(), 16384u * 2);
  EXPECT_NEAR(testing::strongestFrequency(pcm), 440, 10);

  live.stop();
  publish.stop();
  // Exactly one connection: no reconnect happened during the test, and its messages must keep the
  // header and key-frame order.
  const auto connections = byConnection(wire.copy());
  ASSERT_EQ(connections.size(), 1u);
  expectWireOrder(connections[0]);
}

// The panel swaps the player's callbacks while pictures and sound arrive (switching picture
// or sound off and on): before, the decoding thread called a std::function that the setter
// was replacing. Each callback writes into its own receiver, freed as soon as the setter
// that replaced it returned.
TEST_F(RtmpE2e, CallbacksSwappedWhileDataArrivesNeverReachAReplacedReceiver) {
  RtmpPublish publish(120, CaptureFactory{});  // fed by hand below
  publish.setServers({"127.0.0.1"});
  publish.setStreamName("e2e_swap");
  publish.start();
  Feeder feeder(publish);
  struct Receiver {
    std::atomic<int> calls{0};
  };
  std::atomic<int> total{0};
  // Each callback holds a raw pointer to its receiver; the test relies on the player never calling
  // a callback after the setter that replaced it has returned.
  auto attach = [&](RtmpLive& live, Receiver* r) {
    live.setOnVideo([r, &total](const std::uint8_t*, std::size_t) {
      ++r->calls;
      ++total;
    });
    live.setOnAudio([r, &total](const std::uint8_t*, std::size_t) {
      ++r->calls;
      ++total;
    });
  };
  RtmpLive live;
  auto current = std::make_unique<Receiver>();
  attach(live, current.get());
  live.start({"127.0.0.1"}, "e2e_swap");
  const auto deadline = Clock::now() + 20s;
  int swaps = 0;
  // Runs for at most 20 s and ends early only once both 200 deliveries and 2000 swaps are reached.
  while (Clock::now() < deadline && (total < 200 || swaps < 2000)) {
    auto next = std::make_unique<Receiver>();
    attach(live, next.get());
    // Every third swap also clears both callbacks and sets them again, so the player also meets
    // null callbacks between deliveries.
    if (swaps % 3 == 0) {
      live.setOnAudio(nullptr);
      live.setOnVideo(nullptr);
      attach(live, next.get());
    }
    current = std::move(next);  // the replaced receiver is freed here
    ++swaps;
  }
  EXPECT_GE(total.load(), 200) << "too little came through while the callbacks were swapped";
  // Callbacks are cleared before the last receiver is freed, and the player stops only after that.
  live.setOnVideo(nullptr);
  live.setOnAudio(nullptr);
  current.reset();
  live.stop();
  publish.stop();
}

TEST_F(RtmpE2e, FfprobeSeesH264AndAacOfTheRightShape) {
  RtmpPublish publish(120, CaptureFactory{});  // fed by hand below
  publish.setServers({"127.0.0.1"});
  publish.setStreamName("e2e_probe");
  publish.start();
  Feeder feeder(publish);
  // Gives the publisher 1.5 s to connect and send its headers so ffprobe finds the stream on the
  // server.
  std::this_thread::sleep_for(1500ms);
  // -rw_timeout is in microseconds, here 8 s, and runProcess kills ffprobe after 20 s; the stream
  // fields come back as key=value lines on standard output.
  const auto probe = runProcess({"ffprobe", "-v", "error", "-rw_timeout", "8000000", "-show_entries",
                                 "stream=codec_type,codec_name,width,height,sample_rate,channels",
                                 "-of", "default=nw=1", RtmpLive::playUrl("127.0.0.1", "e2e_probe")},
                                20s);
  ASSERT_EQ(probe.exitCode, 0) << probe.out;
  EXPECT_NE(probe.out.find("codec_name=h264"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("width=320"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("height=240"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("codec_name=aac"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("sample_rate=44100"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("channels=2"), std::string::npos) << probe.out;
}

TEST_F(RtmpE2e, PlaysAStreamFfmpegPublishesWithTheSameSettings) {
  Received got;
  RtmpLive live;
  got.attach(live);
  live.start({"127.0.0.1"}, "e2e_ff");
  // ffmpeg runs on its own thread for its 6 s of real-time input while the test waits; its output
  // has the shape the ffprobe test checks for RtmpPublish: H.264 at 320x240 and AAC at 44100 Hz in
  // two channels.
  std::thread ffmpeg([] {
    runProcess({"ffmpeg", "-v", "error", "-re", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15",
                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "6",
                "-c:v", "libx264", "-pix_fmt", "yuv420p", "-threads", "1", "-refs", "2", "-g", "15",
                "-keyint_min", "15", "-b:v", "120k", "-c:a", "aac", "-b:a", "32k", "-ar", "44100",
                "-ac", "2", "-f", "flv", RtmpWorkThread::publishUrl("127.0.0.1", "e2e_ff")},
               30s);
  });
  const bool pictures = got.waitForPictures(15, 20s);
  // Joined before the player stops, so the whole stream has been sent by then.
  ffmpeg.join();
  live.stop();
  EXPECT_TRUE(pictures);
  std::lock_guard<std::mutex> g(got.lock);
  EXPECT_EQ(got.wrongSize, 0u);
  ASSERT_GT(got.pcm.size(), 16384u * 2);
  EXPECT_NEAR(testing::strongestFrequency(got.pcm), 440, 10);
}

TEST_F(RtmpE2e, AStreamOfOtherCodecsIsLoggedAndSurvived) {
  Received got;
  RtmpLive live;
  got.attach(live);
  live.start({"127.0.0.1"}, "e2e_other");
  // Runs on the test thread and returns once its 3 s of real-time input are published, so the
  // player has seen the whole stream before it stops.
  runProcess({"ffmpeg", "-v", "error", "-re", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15",
              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "3", "-c:v", "flv1",
              "-c:a", "pcm_s16le", "-ar", "44100", "-f", "flv",
              RtmpWorkThread::publishUrl("127.0.0.1", "e2e_other")},
             20s);
  live.stop();
  // Neither stream is decoded: no picture reaches the callback, and both refusals must be in the
  // log.
  EXPECT_EQ(got.count(), 0u);
  const std::string log = logText();
  EXPECT_NE(log.find("Video Format not is X264! 2"), std::string::npos);
  EXPECT_NE(log.find("Audio Format not is AAC! 3"), std::string::npos);
}

TEST_F(RtmpE2e, PublisherTriesTheServersInTurn) {
  RtmpPublish publish(120, CaptureFactory{});  // fed by hand below
  // Nothing listens on 127.0.0.9: refused at once, then the next server is tried 2 s on.
  publish.setServers({"127.0.0.9", "127.0.0.1"});
  publish.setStreamName("e2e_list");
  Wire wire;
  publish.setSentObserver(wire.observer());
  publish.start();
  Feeder feeder(publish);
  // Waits up to 10 s for the first sent message, which has to come from the second server.
  const auto deadline = Clock::now() + 10s;
  while (Clock::now() < deadline && wire.copy().empty()) std::this_thread::sleep_for(50ms);
  publish.stop();
  ASSERT_FALSE(wire.copy().empty());
  EXPECT_NE(logText().find("RTMP服务器连接成功:rtmp://127.0.0.1:6665/live/e2e_list"), std::string::npos);
}

TEST_F(RtmpE2e, PictureSwitchStopsVideoWhileSoundGoesOn) {
  Wire wire;
  RtmpPublish publish(120, CaptureFactory{});  // fed by hand below
  publish.setServers({"127.0.0.1"});
  publish.setStreamName("e2e_switch");
  publish.setSentObserver(wire.observer());
  // The picture is off before start, so the first phase must send nothing but audio messages.
  publish.setVideoEnabled(false);
  publish.start();
  Feeder feeder(publish);
  std::this_thread::sleep_for(2500ms);
  // Number of messages sent in the first phase; those before this index are checked below as audio
  // only.
  const std::size_t withoutPicture = wire.copy().size();
  publish.setVideoEnabled(true);
  publish.setAudioEnabled(false);
  std::this_thread::sleep_for(2500ms);
  publish.stop();
  const auto all = wire.copy();
  ASSERT_GT(withoutPicture, 20u);
  std::size_t audioFrames = 0;
  for (std::size_t i = 0; i < withoutPicture; ++i) {
    EXPECT_EQ(all[i].type, 8) << "no video while the picture is off";
    if (!isSequenceHeader(all[i])) ++audioFrames;
  }
  EXPECT_GT(audioFrames, 20u);
  std::size_t videoFrames = 0, lateAudio = 0;
  bool sawVideo = false;
  // Audio counts as late only after the first video frame of the second phase has gone out.
  for (std::size_t i = withoutPicture; i < all.size(); ++i) {
    if (all[i].type == 9 && !isSequenceHeader(all[i])) {
      ++videoFrames;
      sawVideo = true;
    }
    // A few blocks already queued when the sound was switched off may still go out.
    if (sawVideo && all[i].type == 8 && !isSequenceHeader(all[i])) ++lateAudio;
  }
  EXPECT_GT(videoFrames, 5u) << "pictures once the picture is on";
  EXPECT_LT(lateAudio, 10u) << "no sound once it is off";
}

TEST_F(RtmpE2e, EmptyServerListNeverConnectsAndStopsCleanly) {
  Wire wire;
  RtmpPublish publish(120, CaptureFactory{});
  publish.setStreamName("e2e_nowhere");
  publish.setSentObserver(wire.observer());
  publish.start();
  {
    // The Feeder has its own scope so its threads are joined before stop.
    Feeder feeder(publish);
    std::this_thread::sleep_for(500ms);
  }
  publish.stop();
  // With no servers nothing is sent, and the log must carry the empty-list line.
  EXPECT_TRUE(wire.copy().empty());
  EXPECT_NE(logText().find("RTMP服务器列表为空"), std::string::npos);
}

// A server that answers the handshake with noise.
TEST_F(RtmpE2e, PlayerSurvivesAServerThatAnswersNonsense) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(1935);
  inet_pton(AF_INET, "127.0.0.7", &addr.sin_addr);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> accepted{0};
  std::thread server([&] {
    std::vector<std::uint8_t> noise(70000);
    // A fixed pattern of 70000 bytes, sent in place of a handshake reply.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      // Polls in 100 ms slices so the stop flag is seen; each accepted connection gets the bytes,
      // stays open 300 ms, then closes, and MSG_NOSIGNAL keeps a peer that already closed from
      // raising SIGPIPE.
      if (poll(&p, 1, 100) <= 0) continue;
      const int c = accept(fd, nullptr, nullptr);
      if (c < 0) continue;
      ++accepted;
      send(c, noise.data(), noise.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(300ms);
      close(c);
    }
  });
  Received got;
  RtmpLive live;
  got.attach(live);
  live.start({"127.0.0.7"}, "e2e_noise");
  const auto deadline = Clock::now() + 10s;
  while (accepted.load() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  live.stop();
  stop = true;
  server.join();
  close(fd);
  EXPECT_GE(accepted.load(), 2) << "the player should keep retrying";
  EXPECT_EQ(got.count(), 0u);
}

TEST_F(RtmpE2e, NginxRestartMidStreamReconnectsBothEnds) {
  const fs::path dir = home_ / "nginx_restart";
  const std::string server = "127.0.0.2";
  ASSERT_EQ(runProcess({kScript, "start", dir.string(), server}, 20s).exitCode, 0);
  Wire wire;
  RtmpPublish publish(120, CaptureFactory{});  // fed by hand below
  publish.setServers({server});
  // The credentials ride in the query, as the room hands them out, and never reach the log.
  publish.setStreamName("e2e_restart?key=s3cret-key");
  publish.setSentObserver(wire.observer());
  publish.start();
  Received got;
  RtmpLive live;
  got.attach(live);
  live.start({server}, "e2e_restart?ticket=s3cret-ticket");
  Feeder feeder(publish);
  // Ten pictures within 15 s before the restart; the result is checked only at the end, so nginx
  // is still stopped when it fails.
  const bool before = got.waitForPictures(10, 15s);

  ASSERT_EQ(runProcess({kScript, "stop", dir.string()}, 20s).exitCode, 0);
  std::this_thread::sleep_for(1s);
  // Taken after one second with the server down; the player must add ten pictures on top of this
  // count within 25 s of the restart.
  const std::size_t atRestart = got.count();
  ASSERT_EQ(runProcess({kScript, "start", dir.string(), server}, 20s).exitCode, 0);
  const bool after = got.waitForPictures(atRestart + 10, 25s);
  live.stop();
  publish.stop();
  // Stopped again before the checks below, so a failed expectation does not leave nginx running.
  runProcess({kScript, "stop", dir.string()}, 20s);
  EXPECT_TRUE(before);
  EXPECT_TRUE(after) << "no pictures after the restart";

  const auto connections = byConnection(wire.copy());
  // At least two connections, one before and one after the restart; on failure the log is printed.
  ASSERT_GE(connections.size(), 2u) << logText();
  for (const auto& c : connections) expectWireOrder(c);
  // Timestamps start again from 0 at the new headers.
  const auto& second = connections[1];
  auto firstFrame = std::find_if(second.begin(), second.end(), [](auto& m) { return !isSequenceHeader(m); });
  ASSERT_NE(firstFrame, second.end());
  // The first frame after the new headers must have a timestamp under 1000 ms, so timestamps did
  // not carry on from the first connection.
  EXPECT_LT(firstFrame->ts, 1000u);
  const std::string log = logText();
  EXPECT_NE(log.find("重新连接RTMP服务器:rtmp://127.0.0.2:6665/live/e2e_restart"), std::string::npos);
  EXPECT_NE(log.find("RTMP重连成功!"), std::string::npos);
  EXPECT_NE(log.find("重新连接RTMP服务器成功:rtmp://127.0.0.2:1935/live/e2e_restart"), std::string::npos);
  // Neither the key nor the ticket from the stream names may appear anywhere in the log.
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
}

// log.ini switches levels on a running program within about five seconds.
TEST(MediaLogE2e, LogIniSwitchesLevelsWhileRunning) {
  char pattern[] = "/tmp/rc_media_log_e2e_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path home = pattern;
  // A log thread of its own in a fresh directory, separate from the fixture's log; log.ini is
  // written only after it has started.
  DkLogThread thread(home, base::SystemClock::instance());
  DkLog& log = thread.log();
  std::ofstream(home / "log.ini") << "[logconfig]\ndebug=1\n";
  auto fileHas = [&](const std::string& text) {
    std::ifstream in(log.logFilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str().find(text) != std::string::npos;
  };
  const auto start = Clock::now();
  bool on = false;
  // Logs a debug line every 100 ms for up to 12 s until one shows up in the file, so the switch
  // has to be picked up while the program runs.
  for (int i = 0; Clock::now() - start < 12s; ++i) {
    log.logDebug("tick " + std::to_string(i));
    if (fileHas("[Debug] tick")) {
      on = true;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(on) << "debug lines never reached " << log.logFilePath();
  EXPECT_EQ(log.logFilePath().parent_path(), home / "Logs");
  // Removing log.ini must switch debug off again within 12 s, polled every 100 ms.
  fs::remove(home / "log.ini");
  const auto off = Clock::now();
  while (log.debugEnabled() && Clock::now() - off < 12s) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(log.debugEnabled());
  fs::remove_all(home);
}

}  // namespace
}  // namespace media
