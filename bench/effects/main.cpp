// bench_effects: what the two gift players cost over a whole run each.
//   bench_effects [--display :N]
// Runs the effect player on the demo Lottie effect (400 x 400, 30 fps) and on the same drawing
// at 1920 x 1080, and GiftPlayer on the 520 card, each as its own process on the display (an
// Xvfb of its own when none is given and DISPLAY is unset). Prints per run: CPU time and share
// of one core over the run's wall time, peak resident memory, and for the effect player the
// frame pacing (p50/p99/max gap between painted frames against the animation's frame time).
// The peer is the render floor: rlottie rendering the same frames in this process, no window.
// Goals: p99 gap within 1.5x the frame time at 1080p; under 10 % of one core at 30 fps.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/lottie_source.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunFigures {
  int status = -1;
  double wallS = 0;
  double cpuS = 0;
  double peakMb = 0;
};

RunFigures runProcess(std::vector<std::string> argv, const std::string& display) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
  }
  env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  RunFigures f;
  pid_t pid = 0;
  auto start = Clock::now();
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return f;
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  f.wallS = std::chrono::duration<double>(Clock::now() - start).count();
  f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  f.cpuS = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  f.peakMb = usage.ru_maxrss / 1024.0;
  return f;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void effectRun(const char* label, const fs::path& file, const std::string& display, const fs::path& work) {
  fs::path log = work / "frames.txt";
  RunFigures f = runProcess({RC_EFFECT_PLAYER, file.string(), "--frame-log", log.string()}, display);
  std::vector<double> paints;
  std::ifstream in(log);
  for (double ms; in >> ms;) paints.push_back(ms);
  std::vector<double> gaps;
  for (size_t i = 1; i < paints.size(); ++i) gaps.push_back(paints[i] - paints[i - 1]);
  auto source = effects::LottieSource::load(readAll(file), file.parent_path().string() + "/", QSize(1920, 1080));
  double frameMs = source ? 1000.0 / source->frameRate() : 0;
  // The peer: the same frames rendered here with no window and no pacing.
  double renderMs = 0;
  int rendered = 0;
  if (source) {
    auto t0 = Clock::now();
    while (source->next()) ++rendered;
    renderMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / std::max(rendered, 1);
  }
  double p99 = percentile(gaps, 0.99);
  std::printf("%-22s status %d  wall %.2f s  cpu %.2f s = %5.1f %% of a core  peak %6.1f MiB\n", label, f.status,
              f.wallS, f.cpuS, 100 * f.cpuS / std::max(f.wallS, 1e-9), f.peakMb);
  std::printf("%-22s frames painted %zu  gap p50 %.1f ms  p99 %.1f ms  max %.1f ms  frame time %.1f ms  "
              "p99/frame %.2f (goal <= 1.5)\n",
              "", paints.size(), percentile(gaps, 0.5), p99, gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()),
              frameMs, frameMs > 0 ? p99 / frameMs : 0);
  std::printf("%-22s peer: render floor %.2f ms a frame in-process (%.1f %% of a core at its frame rate)\n", "",
              renderMs, frameMs > 0 ? 100 * renderMs / frameMs : 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string display;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--display" && i + 1 < argc) {
      display = argv[++i];
    } else {
      std::printf("usage: bench_effects [--display :N]\n");
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }
  if (display.empty() && std::getenv("DISPLAY")) display = std::getenv("DISPLAY");
  pid_t xvfb = 0;
  if (display.empty()) {
    display = ":" + std::to_string(700 + getpid() % 200);
    std::vector<std::string> a{"/usr/bin/Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& s : a) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn(&xvfb, args[0], nullptr, nullptr, args.data(), environ);
    std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("bench_effects: own Xvfb on %s (1920x1080)\n", display.c_str());
  }
  fs::path work = fs::temp_directory_path() / ("bench_effects_" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::path source = RC_SOURCE_DIR;
  fs::path big = work / "castle-1080p.json";
  std::system(("python3 '" + (source / "tools/make-effects.py").string() + "' --size 1920x1080 '" + big.string() + "'").c_str());

  effectRun("effect 400x400 30fps", source / "data/Picture/Flash/castle.json", display, work);
  effectRun("effect 1920x1080 30fps", big, display, work);

  // GiftPlayer in a player folder of its own with the shipped cards.
  fs::path folder = work / "RuvuRarov";
  fs::copy(source / "data/RuvuRarov", folder);
  fs::copy_file(RC_GIFT_PLAYER, folder / "GiftPlayer");
  RunFigures g = runProcess({(folder / "GiftPlayer").string(), " 送礼的人", " 收礼的人",
                             (source / "data/Picture/Gift/rose.png").string(), "520", "玫瑰"},
                            display);
  std::printf("%-22s status %d  wall %.2f s  cpu %.2f s = %5.1f %% of a core  peak %6.1f MiB\n", "GiftPlayer 520",
              g.status, g.wallS, g.cpuS, 100 * g.cpuS / std::max(g.wallS, 1e-9), g.peakMb);
  fs::remove_all(work);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return 0;
}
