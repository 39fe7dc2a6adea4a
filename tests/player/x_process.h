#pragma once
// Helpers for tests that run a window program under the test display: start it with an
// argument list, wait for it, list the display's windows and take screenshots.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace xtest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits for a state; the bound only keeps a broken build from hanging.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = 30s) {
  auto until = Clock::now() + bound;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

inline std::string windowTree(const std::string& display);

class Process {
 public:
  // Standard error goes to `errFile`; the display is set in the child's environment only.
  Process(const std::string& program, const std::vector<std::string>& args, const std::string& display,
          const std::string& errFile) {
    // The shared test display serves one window test after another; the program starts once
    // it answers, so a moment between two tests' connections is not the program's failure.
    waitFor([&] { return !windowTree(display).empty(); }, 10s);
    std::vector<std::string> owned{program};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : owned) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    started_ = Clock::now();
  }
  ~Process() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  bool running() { return pid_ > 0 && !poll(); }
  // The exit status once it has ended (a signal counts as 128 + its number).
  std::optional<int> poll() {
    if (status_ || pid_ <= 0) return status_;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      ended_ = Clock::now();
    }
    return status_;
  }
  std::optional<int> waitEnd(std::chrono::milliseconds bound = 30s) {
    waitFor([this] { return poll().has_value(); }, bound);
    return status_;
  }
  Clock::time_point started() const { return started_; }
  Clock::time_point ended() const { return ended_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  Clock::time_point started_, ended_;
};

inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Ids of the display's mapped windows whose title is `name`.
inline std::vector<std::string> windowsNamed(const std::string& display, const std::string& name) {
  std::istringstream lines(run("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
  std::vector<std::string> ids;
  for (std::string id; std::getline(lines, id);) {
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

// Every window the display knows, as xwininfo lists them (for "no window at all" checks).
inline std::string windowTree(const std::string& display) {
  return run("xwininfo -display " + display + " -root -tree 2>/dev/null");
}

inline QImage screenshot(const std::string& display, const std::string& file) {
  run("import -display " + display + " -window root '" + file + "' 2>/dev/null");
  return QImage(QString::fromStdString(file));
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace xtest
