// bench_media: our RTMP player and publisher next to ffmpeg, over a private nginx-rtmp on
// loopback, with the synthetic camera and a 440 Hz tone as the source.
//   (1) CPU of decoding one stream for N s: our player versus ffmpeg to bottom-up BGR24,
//       both on one thread, for the stream in each encoder tuning
//   (2) CPU of publishing the same source with the same encoder settings
//   (3) glass-to-glass latency from the frame counter, in both encoder tunings: ours with
//       the library defaults versus ffmpeg with the same settings, and ours low-latency
//       versus ffmpeg's own low-latency pipeline (-tune zerolatency publishing, -fflags
//       nobuffer -flags low_delay reading); in our runs also the sound-to-picture offset
//       at the viewer, from a tone burst on every 16th frame
//   (4) time from starting a player to its first picture (low-latency stream)
//   (5) how many simultaneous players of one stream keep at least 14 pictures a second
//   (6) CPU of an idle player (its stream sends nothing) and an idle publisher (no frames
//       or sound arrive) over the same seconds: what waiting costs
// Run by hand; prints a table and one closing line of figures.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/log/media_log.h"
#include "media/rtmp/rtmp_live.h"
#include "media/rtmp/rtmp_publish.h"
#include "media/video/synthetic_camera.h"
#include "test_signals.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using media::SyntheticCamera;

struct Options {
  std::string server = "127.0.0.3";
  bool startNginx = true;
  int decodeSeconds = 30;
  int publishSeconds = 20;
  int latencySeconds = 12;
  int maxStreams = 512;
  int idleSeconds = 10;
  int firstPictureRuns = 9;
  bool idleOnly = false;
  bool decodeOnly = false;
  int playersOnly = 0;
};

double nowSeconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// ---- child processes -------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input, when asked for
  int out = -1;  // its standard output, when asked for
};

Child spawn(const std::vector<std::string>& args, bool wantIn, bool wantOut) {
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  if (wantIn && pipe2(inPipe, O_CLOEXEC) != 0) return {};
  if (wantOut && pipe2(outPipe, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (wantIn) {
    posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  }
  if (wantOut) posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Child c;
  if (posix_spawnp(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (wantIn) {
    close(inPipe[0]);
    c.in = inPipe[1];
  }
  if (wantOut) {
    close(outPipe[1]);
    c.out = outPipe[0];
  }
  return c;
}

// Waits for the child and returns the CPU seconds it used (user + system), -1 on failure.
double waitCpu(Child& c) {
  // Our ends of its pipes close first, so a child still writing gets EPIPE, not stuck.
  if (c.in >= 0) close(c.in);
  if (c.out >= 0) close(c.out);
  c.in = c.out = -1;
  int status = 0;
  rusage ru{};
  if (c.pid <= 0 || wait4(c.pid, &status, 0, &ru) < 0) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

std::string self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }
std::string script() { return std::string(RC_SOURCE_DIR) + "/tests/e2e/nginx_rtmp.sh"; }

// ---- the source ------------------------------------------------------------------

// Synthetic camera at 15 frames a second and sound in 10 ms blocks, in real time, into
// whatever takes them; remembers when each frame was captured. Both run on one timeline:
// frame i is taken at start + i/15 s, and a block goes out when its last sample is
// recorded. The sound is a 440 Hz tone, or with `bursts` a 1 kHz burst on every 16th
// frame and silence between, which marks the pictures for the sound-to-picture offset.
class Source {
 public:
  using FrameSink = std::function<void(const std::uint8_t*, std::size_t)>;

  Source(FrameSink onFrame, FrameSink onPcm, bool bursts = false)
      : onFrame_(std::move(onFrame)), onPcm_(std::move(onPcm)), bursts_(bursts) {
    for (auto& t : captured_) t = 0;
    const auto start = Clock::now();
    video_ = std::thread([this, start] {
      std::vector<std::uint8_t> frame(SyntheticCamera::kFrameBytes);
      for (std::uint32_t i = 0; !stop_; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(std::int64_t{i} * 1000000 / 15));
        SyntheticCamera::render(i, frame.data());
        captured_[i % captured_.size()] = nowSeconds();
        onFrame_(frame.data(), frame.size());
      }
    });
    if (onPcm_) {
      audio_ = std::thread([this, start] {
        std::size_t at = 0;
        for (std::int64_t block = 1; !stop_; ++block) {
          std::this_thread::sleep_until(start + block * 10ms);
          const auto pcm = bursts_ ? media::testing::makeBurstTone(441, at) : media::testing::makeTone(440, 441, at);
          at += 441;
          onPcm_(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
        }
      });
    }
  }
  ~Source() {
    stop_ = true;
    video_.join();
    if (audio_.joinable()) audio_.join();
  }
  double capturedAt(std::uint32_t counter) const { return captured_[counter % captured_.size()]; }

 private:
  FrameSink onFrame_, onPcm_;
  bool bursts_;
  std::array<std::atomic<double>, 4096> captured_;
  std::atomic<bool> stop_{false};
  std::thread video_, audio_;
};

using media::EncoderTuning;

const char* tuningName(EncoderTuning t) { return t == EncoderTuning::LowLatency ? "lowlatency" : "default"; }

struct Publisher {
  media::RtmpPublish publish;  // fed by Source
  std::unique_ptr<Source> source;
  Publisher(const std::string& server, const std::string& name, EncoderTuning tuning = EncoderTuning::LowLatency,
            bool bursts = false)
      : publish(120, media::CaptureFactory{}, tuning) {
    publish.setServers({server});
    publish.setStreamName(name);
    publish.start();
    source = std::make_unique<Source>([this](const std::uint8_t* d, std::size_t n) { publish.onVideoFrame(d, n); },
                                      [this](const std::uint8_t* d, std::size_t n) { publish.onPcm(d, n); }, bursts);
  }
  ~Publisher() {
    source.reset();
    publish.stop();
  }
};

std::string playUrl(const Options& o, const std::string& name) { return media::RtmpLive::playUrl(o.server, name); }
std::string publishUrl(const Options& o, const std::string& name) {
  return media::RtmpWorkThread::publishUrl(o.server, name);
}

std::vector<std::string> ffmpegPublishArgs(const std::string& url, int seconds,
                                           EncoderTuning tuning = EncoderTuning::LibraryDefault) {
  // The same settings as our publisher: x264 (defaults, or its zero-latency tuning) with
  // one thread, 2 references, an IDR picture every 15 frames, 120 kbit/s ABR; AAC LC
  // 44,100 Hz stereo at 16 kbit/s a channel without TNS. Frames come in on stdin as our
  // bottom-up DIBs.
  std::vector<std::string> args{"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s", "320x240",
                                "-r", "15", "-i", "-", "-re", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100", "-vf", "vflip", "-c:v", "libx264"};
  if (tuning == EncoderTuning::LowLatency) args.insert(args.end(), {"-tune", "zerolatency"});
  args.insert(args.end(), {"-threads", "1", "-refs", "2", "-g", "15", "-keyint_min", "15", "-b:v", "120k",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "32k", "-ar", "44100", "-ac", "2",
                           "-aac_tns", "0", "-t", std::to_string(seconds), "-f", "flv", url});
  return args;
}

// Feeds frames into an ffmpeg publisher's stdin at 15 a second until it stops taking them.
std::unique_ptr<Source> feedFfmpeg(Child& ff) {
  const int fd = ff.in;
  return std::make_unique<Source>(
      [fd](const std::uint8_t* d, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
          const ssize_t w = write(fd, d + done, n - done);
          if (w <= 0) return;
          done += static_cast<std::size_t>(w);
        }
      },
      nullptr);
}

// ---- child modes -----------------------------------------------------------------

int childPlay(const std::string& server, const std::string& name, int seconds) {
  std::atomic<int> pictures{0};
  media::RtmpLive live;
  live.setOnVideo([&](const std::uint8_t*, std::size_t) { ++pictures; });
  live.setOnAudio([](const std::uint8_t*, std::size_t) {});
  live.start({server}, name);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  live.stop();
  std::printf("%d\n", pictures.load());
  return 0;
}

int childPublish(const std::string& server, const std::string& name, int seconds) {
  // The library defaults, as the ffmpeg publisher it is compared with.
  Publisher p(server, name, EncoderTuning::LibraryDefault);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

double processCpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

// Prints the CPU seconds the process spends in `seconds` once it has settled for one: what
// waiting costs, without start-up (opening the encoders, the first connection).
void printIdleWindowCpu(int seconds) {
  std::this_thread::sleep_for(1s);
  const double start = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::printf("%.4f\n", processCpuSeconds() - start);
}

// A player of a stream nobody publishes: connected, nothing to read or decode.
int childIdlePlay(const std::string& server, const std::string& name, int seconds) {
  media::RtmpLive live;
  live.setOnVideo([](const std::uint8_t*, std::size_t) {});
  live.setOnAudio([](const std::uint8_t*, std::size_t) {});
  live.start({server}, name);
  printIdleWindowCpu(seconds);
  live.stop();
  return 0;
}

// A publisher connected to its server that no frame and no sound reaches.
int childIdlePublish(const std::string& server, const std::string& name, int seconds) {
  media::RtmpPublish publish{120, media::CaptureFactory{}};
  publish.setServers({server});
  publish.setStreamName(name);
  publish.start();
  printIdleWindowCpu(seconds);
  publish.stop();
  return 0;
}

// ---- measurements ----------------------------------------------------------------

struct Percentiles {
  double p50 = 0, p95 = 0;
  std::size_t n = 0;
};
Percentiles percentiles(std::vector<double> v) {
  Percentiles p;
  p.n = v.size();
  if (v.empty()) return p;
  std::sort(v.begin(), v.end());
  p.p50 = v[v.size() / 2];
  p.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
  return p;
}

std::string readAllFd(int fd) {
  std::string s;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

struct DecodeResult {
  double ours = -1, ffmpeg = -1;
  int ourPictures = 0;
};
// Both sides decode on one thread (our player has one decoding thread; ffmpeg is told so
// for its decoders and its filters) and turn every picture into bottom-up BGR24.
DecodeResult benchDecode(const Options& o, EncoderTuning tuning) {
  const std::string name = std::string("bench_dec_") + tuningName(tuning);
  Publisher pub(o.server, name, tuning);
  std::this_thread::sleep_for(2s);
  const std::string secs = std::to_string(o.decodeSeconds);
  Child ours = spawn({self(), "--child-play", o.server, name, secs}, false, true);
  Child ff = spawn({"ffmpeg", "-v", "error", "-threads", "1", "-filter_threads", "1", "-i", playUrl(o, name), "-t",
                    secs, "-map", "0:v", "-vf", "vflip", "-pix_fmt", "bgr24", "-f", "rawvideo", "-y", "/dev/null",
                    "-map", "0:a", "-t", secs, "-f", "s16le", "-y", "/dev/null"},
                   false, false);
  DecodeResult r;
  const std::string count = readAllFd(ours.out);
  r.ours = waitCpu(ours);
  r.ourPictures = std::atoi(count.c_str());
  r.ffmpeg = waitCpu(ff);
  return r;
}

struct PublishResult {
  double ours = -1, ffmpeg = -1, sourceCpu = 0;
};
PublishResult benchPublish(const Options& o) {
  PublishResult r;
  // What painting the source costs our child (the ffmpeg publisher gets its frames
  // painted by us): measured here and taken off.
  {
    const double start = threadCpuSeconds();
    std::vector<std::uint8_t> frame(SyntheticCamera::kFrameBytes);
    for (int i = 0; i < o.publishSeconds * 15; ++i) SyntheticCamera::render(static_cast<std::uint32_t>(i), frame.data());
    for (int i = 0; i < o.publishSeconds * 100; ++i) media::testing::makeTone(440, 441, static_cast<std::size_t>(i) * 441);
    r.sourceCpu = threadCpuSeconds() - start;
  }
  Child ours = spawn({self(), "--child-publish", o.server, "bench_pub_ours", std::to_string(o.publishSeconds)},
                     false, false);
  Child ff = spawn(ffmpegPublishArgs(publishUrl(o, "bench_pub_ff"), o.publishSeconds), true, false);
  {
    auto feeder = feedFfmpeg(ff);
    std::this_thread::sleep_for(std::chrono::seconds(o.publishSeconds + 1));
  }
  r.ours = waitCpu(ours);
  r.ffmpeg = waitCpu(ff);
  if (r.ours > 0) r.ours = std::max(0.0, r.ours - r.sourceCpu);
  return r;
}

struct OurLatency {
  Percentiles latency;
  Percentiles avOffset;  // sound onset minus the time its picture was shown, ms
};

// Sound-to-picture offsets: for each picture that carries a burst, the onset heard
// nearest to it (within half a burst period).
std::vector<double> pairOffsets(const std::vector<double>& pictures, const std::vector<double>& onsets) {
  std::vector<double> out;
  const double halfPeriodMs = 1000.0 * media::testing::kBurstEveryFrames / 15 / 2;
  for (const double shown : pictures) {
    double best = 1e9;
    for (const double heard : onsets)
      if (std::abs(heard - shown) < std::abs(best)) best = heard - shown;
    if (std::abs(best) < halfPeriodMs) out.push_back(best);
  }
  return out;
}

OurLatency benchLatencyOurs(const Options& o, EncoderTuning tuning) {
  const std::string name = std::string("bench_lat_") + tuningName(tuning);
  Publisher pub(o.server, name, tuning, true);
  std::mutex lock;
  std::vector<double> latencies, burstPictures;
  media::testing::BurstOnsets sound;
  const double warmUntil = nowSeconds() + 3;
  media::RtmpLive live;
  live.setOnVideo([&](const std::uint8_t* d, std::size_t n) {
    const double now = nowSeconds();
    const auto counter = SyntheticCamera::readCounter(d, n);
    if (!counter || now < warmUntil) return;
    std::lock_guard<std::mutex> g(lock);
    latencies.push_back((now - pub.source->capturedAt(*counter)) * 1000);
    if (*counter % media::testing::kBurstEveryFrames == 0) burstPictures.push_back(now * 1000);
  });
  live.setOnAudio([&](const std::uint8_t* d, std::size_t n) {
    // The player hands each block on when it is due: that is when its first sample plays.
    const double now = nowSeconds();
    std::lock_guard<std::mutex> g(lock);
    if (now >= warmUntil) sound.feed(reinterpret_cast<const std::int16_t*>(d), n / 2, now * 1000);
  });
  live.start({o.server}, name);
  std::this_thread::sleep_for(std::chrono::seconds(o.latencySeconds));
  live.stop();
  std::lock_guard<std::mutex> g(lock);
  return {percentiles(latencies), percentiles(pairOffsets(burstPictures, sound.onsets()))};
}

// Milliseconds from starting a player to its first picture, one fresh player at a time,
// on a low-latency stream that is already running.
Percentiles benchFirstPicture(const Options& o) {
  Publisher pub(o.server, "bench_first");
  std::this_thread::sleep_for(2s);
  std::vector<double> times;
  for (int i = 0; i < o.firstPictureRuns; ++i) {
    std::mutex lock;
    std::condition_variable shown;
    double firstAt = 0;
    media::RtmpLive live;
    live.setOnVideo([&](const std::uint8_t*, std::size_t) {
      std::lock_guard<std::mutex> g(lock);
      if (firstAt == 0) firstAt = nowSeconds();
      shown.notify_all();
    });
    live.setOnAudio([](const std::uint8_t*, std::size_t) {});
    const double started = nowSeconds();
    live.start({o.server}, "bench_first");
    {
      std::unique_lock<std::mutex> g(lock);
      if (shown.wait_for(g, 10s, [&] { return firstAt != 0; })) times.push_back((firstAt - started) * 1000);
    }
    live.stop();
    // Start the next one at another point of the key-frame interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(137 * (i % 7)));
  }
  return percentiles(times);
}

Percentiles benchLatencyFfmpeg(const Options& o, EncoderTuning tuning) {
  const std::string name = std::string("bench_lat_ff_") + tuningName(tuning);
  Child pub = spawn(ffmpegPublishArgs(publishUrl(o, name), o.latencySeconds + 4, tuning), true, false);
  auto feeder = feedFfmpeg(pub);
  std::this_thread::sleep_for(1s);
  Child reader = spawn({"ffmpeg", "-v", "error", "-fflags", "nobuffer", "-flags", "low_delay", "-i",
                        playUrl(o, name), "-map", "0:v", "-vf", "vflip", "-pix_fmt", "bgr24", "-f",
                        "rawvideo", "-"},
                       false, true);
  std::vector<double> latencies;
  std::vector<std::uint8_t> frame(SyntheticCamera::kFrameBytes);
  const double warmUntil = nowSeconds() + 3;
  const double end = nowSeconds() + o.latencySeconds;
  std::size_t have = 0;
  while (nowSeconds() < end) {
    pollfd p{reader.out, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = read(reader.out, frame.data() + have, frame.size() - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
    if (have < frame.size()) continue;
    have = 0;
    const double now = nowSeconds();
    const auto counter = SyntheticCamera::readCounter(frame.data(), frame.size());
    if (counter && now >= warmUntil) latencies.push_back((now - feeder->capturedAt(*counter)) * 1000);
  }
  kill(reader.pid, SIGKILL);
  waitCpu(reader);
  feeder.reset();
  kill(pub.pid, SIGKILL);
  waitCpu(pub);
  return percentiles(latencies);
}

// True when all `n` players of one stream keep at least 14 pictures a second.
// Whether `n` players of one stream each keep at least 14 pictures a second over a 5 s
// window; `worstRate` is the slowest one's, `cpuMsPerPlayerSecond` this process's CPU
// over the window (the in-process publisher included) per player and second.
bool playersKeepUp(const Options& o, int n, double& worstRate, double& cpuMsPerPlayerSecond) {
  std::vector<std::unique_ptr<media::RtmpLive>> players;
  std::vector<std::unique_ptr<std::atomic<int>>> counts;
  for (int i = 0; i < n; ++i) {
    counts.push_back(std::make_unique<std::atomic<int>>(0));
    auto live = std::make_unique<media::RtmpLive>();
    std::atomic<int>* c = counts.back().get();
    live->setOnVideo([c](const std::uint8_t*, std::size_t) { ++*c; });
    live->setOnAudio([](const std::uint8_t*, std::size_t) {});
    live->start({o.server}, "bench_many");
    players.push_back(std::move(live));
    // Hundreds of RTMP handshakes at one instant time some out on a single-worker server
    // (and those players then retry 2 s later): a room's viewers do not all press play in
    // the same millisecond, and what is measured here is how many keep playing.
    std::this_thread::sleep_for(5ms);
  }
  // Until every player shows pictures (or 10 s are over), then a second to settle.
  const auto connectDeadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < connectDeadline &&
         std::any_of(counts.begin(), counts.end(), [](const auto& c) { return c->load() == 0; }))
    std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(1s);
  std::vector<int> before;
  for (auto& c : counts) before.push_back(c->load());
  constexpr double kWindowSeconds = 5;
  const double cpuBefore = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
  cpuMsPerPlayerSecond = (processCpuSeconds() - cpuBefore) * 1000 / (kWindowSeconds * n);
  worstRate = 1e9;
  int slow = 0, silent = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const double rate = (counts[i]->load() - before[i]) / kWindowSeconds;
    worstRate = std::min(worstRate, rate);
    slow += rate < 14.0;
    silent += rate == 0;
  }
  if (slow > 0) std::printf("    %d of %d players under 14 pictures/s, %d with none\n", slow, n, silent);
  players.clear();
  return worstRate >= 14.0;
}

struct IdleResult {
  double player = -1, publisher = -1;              // whole process, start-up included
  double playerWindow = -1, publisherWindow = -1;  // the idle seconds only
};
IdleResult benchIdle(const Options& o) {
  const std::string secs = std::to_string(o.idleSeconds);
  Child play = spawn({self(), "--child-idle-play", o.server, "bench_idle_nobody", secs}, false, true);
  Child publish = spawn({self(), "--child-idle-publish", o.server, "bench_idle_pub", secs}, false, true);
  IdleResult r;
  const std::string playWindow = readAllFd(play.out);
  const std::string publishWindow = readAllFd(publish.out);
  r.player = waitCpu(play);
  r.publisher = waitCpu(publish);
  if (!playWindow.empty()) r.playerWindow = std::atof(playWindow.c_str());
  if (!publishWindow.empty()) r.publisherWindow = std::atof(publishWindow.c_str());
  return r;
}

int benchMaxStreams(const Options& o) {
  Publisher pub(o.server, "bench_many");
  std::this_thread::sleep_for(2s);
  int good = 0, bad = 0;
  double rate = 0, cpu = 0;
  // Doubling, then halving the gap: at most about a dozen rounds of ~10 s.
  for (int n = 1; n <= o.maxStreams; n *= 2) {
    const bool ok = playersKeepUp(o, n, rate, cpu);
    std::printf("  %3d players: worst %.1f pictures/s, %.1f ms CPU per player-second%s\n", n, rate, cpu,
                ok ? "" : "  (too few)");
    std::fflush(stdout);
    if (!ok) {
      bad = n;
      break;
    }
    good = n;
  }
  while (bad && bad - good > 1 && bad - good > good / 8) {
    const int n = (good + bad) / 2;
    const bool ok = playersKeepUp(o, n, rate, cpu);
    std::printf("  %3d players: worst %.1f pictures/s, %.1f ms CPU per player-second%s\n", n, rate, cpu,
                ok ? "" : "  (too few)");
    std::fflush(stdout);
    (ok ? good : bad) = n;
  }
  return good;
}

void usage() {
  std::puts(
      "usage: bench_media [--server ADDR] [--no-nginx] [--decode-seconds N] [--publish-seconds N]\n"
      "                   [--latency-seconds N] [--first-picture-runs N] [--max-streams N]\n"
      "                   [--idle-seconds N] [--idle-only] [--decode-only] [--players N]\n"
      "Measures our RTMP player and publisher next to ffmpeg over nginx-rtmp on loopback.\n"
      "  --server ADDR        loopback address of the server (default 127.0.0.3)\n"
      "  --no-nginx           use an nginx-rtmp already listening on ADDR:6665 and ADDR:1935\n"
      "  --decode-seconds N   length of the decoding run (default 30)\n"
      "  --publish-seconds N  length of the publishing run (default 20)\n"
      "  --latency-seconds N  length of each latency run (default 12)\n"
      "  --first-picture-runs N  players started one after another for the first picture (default 9)\n"
      "  --max-streams N      upper bound of the player search (default 512)\n"
      "  --idle-seconds N     length of the idle player and publisher run (default 10)\n"
      "  --idle-only          measure only the idle player and publisher\n"
      "  --decode-only        measure only the decoding runs\n"
      "  --players N          only N simultaneous players of one stream, for a profiler's run\n"
      "Needs ffmpeg, nginx-light and libnginx-mod-rtmp. Ends with one line of figures.");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "--child-play") return childPlay(args[1], args[2], std::atoi(args[3].c_str()));
  if (args.size() == 4 && args[0] == "--child-publish")
    return childPublish(args[1], args[2], std::atoi(args[3].c_str()));
  if (args.size() == 4 && args[0] == "--child-idle-play")
    return childIdlePlay(args[1], args[2], std::atoi(args[3].c_str()));
  if (args.size() == 4 && args[0] == "--child-idle-publish")
    return childIdlePublish(args[1], args[2], std::atoi(args[3].c_str()));
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "bench_media: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (a == "--server") {
      o.server = next();
    } else if (a == "--no-nginx") {
      o.startNginx = false;
    } else if (a == "--decode-seconds") {
      o.decodeSeconds = std::max(5, std::atoi(next().c_str()));
    } else if (a == "--publish-seconds") {
      o.publishSeconds = std::max(5, std::atoi(next().c_str()));
    } else if (a == "--latency-seconds") {
      o.latencySeconds = std::max(6, std::atoi(next().c_str()));
    } else if (a == "--first-picture-runs") {
      o.firstPictureRuns = std::max(1, std::atoi(next().c_str()));
    } else if (a == "--max-streams") {
      o.maxStreams = std::max(1, std::atoi(next().c_str()));
    } else if (a == "--idle-seconds") {
      o.idleSeconds = std::max(2, std::atoi(next().c_str()));
    } else if (a == "--idle-only") {
      o.idleOnly = true;
    } else if (a == "--decode-only") {
      o.decodeOnly = true;
    } else if (a == "--players") {
      o.playersOnly = std::max(1, std::atoi(next().c_str()));
    } else {
      std::fprintf(stderr, "bench_media: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }

  const std::string nginxDir = (std::filesystem::temp_directory_path() / ("bench_media_nginx_" + std::to_string(getpid()))).string();
  if (o.startNginx) {
    Child s = spawn({script(), "start", nginxDir, o.server}, false, false);
    if (waitCpu(s) < 0) {
      std::fprintf(stderr, "bench_media: nginx-rtmp did not start on %s (see above)\n", o.server.c_str());
      return 1;
    }
  }
  std::printf("bench_media: nginx-rtmp on %s, synthetic camera 320x240 at 15/s + 440 Hz tone\n", o.server.c_str());
  if (o.decodeOnly || o.playersOnly > 0) {
    if (o.decodeOnly) {
      for (EncoderTuning t : {EncoderTuning::LowLatency, EncoderTuning::LibraryDefault}) {
        const DecodeResult d = benchDecode(o, t);
        std::printf("decode CPU s, %s: ours %.2f (%d pictures), ffmpeg %.2f, ratio %.2f\n", tuningName(t), d.ours,
                    d.ourPictures, d.ffmpeg, d.ours > 0 && d.ffmpeg > 0 ? d.ours / d.ffmpeg : -1.0);
      }
    } else {
      Publisher pub(o.server, "bench_many");
      std::this_thread::sleep_for(2s);
      double rate = 0, cpu = 0;
      const bool ok = playersKeepUp(o, o.playersOnly, rate, cpu);
      std::printf("%d players: worst %.1f pictures/s, %.1f ms CPU per player-second%s\n", o.playersOnly, rate, cpu,
                  ok ? "" : "  (too few)");
    }
    if (o.startNginx) {
      Child s = spawn({script(), "stop", nginxDir}, false, false);
      waitCpu(s);
      std::filesystem::remove_all(nginxDir);
    }
    return 0;
  }
  DecodeResult dec, decDefault;
  PublishResult pub;
  OurLatency ours, oursLow;
  Percentiles ff, ffLow, first;
  int maxStreams = -1;
  if (!o.idleOnly) {
    std::printf("[1/6] decoding one stream for %d s, in each encoder tuning ...\n", o.decodeSeconds);
    std::fflush(stdout);
    dec = benchDecode(o, EncoderTuning::LowLatency);
    decDefault = benchDecode(o, EncoderTuning::LibraryDefault);
    std::printf("[2/6] publishing for %d s ...\n", o.publishSeconds);
    std::fflush(stdout);
    pub = benchPublish(o);
    std::printf("[3/6] glass-to-glass latency and sound-to-picture offset, %d s each ...\n", o.latencySeconds);
    std::fflush(stdout);
    ours = benchLatencyOurs(o, EncoderTuning::LibraryDefault);
    ff = benchLatencyFfmpeg(o, EncoderTuning::LibraryDefault);
    oursLow = benchLatencyOurs(o, EncoderTuning::LowLatency);
    ffLow = benchLatencyFfmpeg(o, EncoderTuning::LowLatency);
    std::printf("[4/6] first picture after a player starts, %d players ...\n", o.firstPictureRuns);
    std::fflush(stdout);
    first = benchFirstPicture(o);
    std::printf("[5/6] simultaneous players of one stream ...\n");
    std::fflush(stdout);
    maxStreams = benchMaxStreams(o);
  }
  std::printf("[6/6] idle player and idle publisher for %d s ...\n", o.idleSeconds);
  std::fflush(stdout);
  const IdleResult idle = benchIdle(o);
  if (o.startNginx) {
    Child s = spawn({script(), "stop", nginxDir}, false, false);
    waitCpu(s);
    std::filesystem::remove_all(nginxDir);
  }

  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
  double load[3] = {-1, -1, -1};
  getloadavg(load, 3);
  std::printf("\n%-40s %12s %12s %8s\n", "measure", "ours", "ffmpeg", "ratio");
  if (!o.idleOnly) {
    std::printf("%-40s %12.2f %12.2f %8.2f\n", "decode CPU s, one stream, low latency", dec.ours, dec.ffmpeg,
                ratio(dec.ours, dec.ffmpeg));
    std::printf("%-40s %12d %12s\n", "  pictures our player delivered", dec.ourPictures, "-");
    std::printf("%-40s %12.2f %12.2f %8.2f\n", "decode CPU s, one stream, defaults", decDefault.ours,
                decDefault.ffmpeg, ratio(decDefault.ours, decDefault.ffmpeg));
    std::printf("%-40s %12d %12s\n", "  pictures our player delivered", decDefault.ourPictures, "-");
    std::printf("%-40s %12.2f %12.2f %8.2f\n", "publish CPU seconds (source taken off)", pub.ours, pub.ffmpeg,
                ratio(pub.ours, pub.ffmpeg));
    std::printf("%-40s %12.0f %12.0f %8.2f\n", "latency p50 ms, library defaults", ours.latency.p50, ff.p50,
                ratio(ours.latency.p50, ff.p50));
    std::printf("%-40s %12.0f %12.0f\n", "latency p95 ms, library defaults", ours.latency.p95, ff.p95);
    std::printf("%-40s %12zu %12zu\n", "  pictures measured", ours.latency.n, ff.n);
    std::printf("%-40s %12.0f %12.0f %8.2f\n", "latency p50 ms, low latency", oursLow.latency.p50, ffLow.p50,
                ratio(oursLow.latency.p50, ffLow.p50));
    std::printf("%-40s %12.0f %12.0f\n", "latency p95 ms, low latency", oursLow.latency.p95, ffLow.p95);
    std::printf("%-40s %12zu %12zu\n", "  pictures measured", oursLow.latency.n, ffLow.n);
    std::printf("%-40s %12.0f %12s\n", "sound after picture p50 ms, defaults", ours.avOffset.p50, "-");
    std::printf("%-40s %12.0f %12s\n", "sound after picture p50 ms, low latency", oursLow.avOffset.p50, "-");
    std::printf("%-40s %12zu %12s\n", "  bursts measured (low latency)", oursLow.avOffset.n, "-");
    std::printf("%-40s %12.0f %12s\n", "first picture p50 ms", first.p50, "-");
    std::printf("%-40s %12.0f %12s\n", "first picture p95 ms", first.p95, "-");
    std::printf("%-40s %12d %12s\n", "players keeping >= 14 pictures/s", maxStreams, "-");
  }
  const std::string idleSecs = std::to_string(o.idleSeconds);
  std::printf("%-40s %12.3f %12s\n", ("idle player CPU s, process (" + idleSecs + " s)").c_str(), idle.player, "-");
  std::printf("%-40s %12.4f %12s\n", ("  of it while idle (" + idleSecs + " s)").c_str(), idle.playerWindow, "-");
  std::printf("%-40s %12.3f %12s\n", ("idle publisher CPU s, process (" + idleSecs + " s)").c_str(), idle.publisher,
              "-");
  std::printf("%-40s %12.4f %12s\n", ("  of it while idle (" + idleSecs + " s)").c_str(), idle.publisherWindow, "-");
  std::printf("%-40s %12.2f %12.2f %12.2f\n", "load average 1/5/15 min at the end", load[0], load[1], load[2]);
  std::printf("decode_cpu_ratio=%.2f decode_cpu_ratio_lowlat=%.2f decode_cpu_ratio_default=%.2f "
              "publish_cpu_ratio=%.2f latency_p50_ms=%.0f ffmpeg_latency_p50_ms=%.0f "
              "lowlat_p50_ms=%.0f ffmpeg_lowlat_p50_ms=%.0f first_picture_p50_ms=%.0f av_offset_ms=%.0f "
              "av_offset_default_ms=%.0f max_streams=%d idle_player_cpu_s=%.3f idle_publisher_cpu_s=%.3f "
              "idle_player_window_cpu_s=%.4f idle_publisher_window_cpu_s=%.4f load_avg_1m=%.2f\n",
              ratio(dec.ours, dec.ffmpeg), ratio(dec.ours, dec.ffmpeg), ratio(decDefault.ours, decDefault.ffmpeg),
              ratio(pub.ours, pub.ffmpeg), ours.latency.p50, ff.p50, oursLow.latency.p50,
              ffLow.p50, first.p50, oursLow.avOffset.p50, ours.avOffset.p50, maxStreams, idle.player, idle.publisher,
              idle.playerWindow, idle.publisherWindow, load[0]);
  return 0;
}
