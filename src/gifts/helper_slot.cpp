#include "gifts/helper_slot.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace gifts {
namespace {

// How often an idle worker looks whether its helper ended by itself, so that no zombie stays.
constexpr auto kReapInterval = std::chrono::milliseconds(250);

}  // namespace

HelperSlot::HelperSlot(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) {
  worker_ = std::thread([this] { run(); });
}

HelperSlot::~HelperSlot() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void HelperSlot::start(HelperStart request) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(request);
  }
  wake_.notify_all();
}

pid_t HelperSlot::runningPid() const {
  std::lock_guard lock(mutex_);
  return pid_;
}

int HelperSlot::handled() const {
  std::lock_guard lock(mutex_);
  return handled_;
}

void HelperSlot::run() {
  for (;;) {
    std::optional<HelperStart> request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kReapInterval, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) break;
      request.swap(pending_);
    }
    if (!request) {
      reapIfEnded();
      continue;
    }
    endRunning();
    launch(*request);
  }
  endRunning();
}

void HelperSlot::reapIfEnded() {
  pid_t pid = runningPid();
  if (pid <= 0) return;
  if (waitpid(pid, nullptr, WNOHANG) == pid) {
    std::lock_guard lock(mutex_);
    pid_ = 0;
  }
}

void HelperSlot::endRunning() {
  pid_t pid = runningPid();
  if (pid <= 0) return;
  // The whole group: a helper's own children go with it.
  kill(-pid, SIGTERM);
  bool ended = false;
  for (int waited = 0; waited < kHelperGraceMs; waited += 10) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::lock_guard lock(mutex_);
  pid_ = 0;
}

void HelperSlot::launch(const HelperStart& request) {
  // Everything the child needs is prepared before fork: after it only async-signal-safe
  // calls are allowed in a process with threads.
  std::vector<std::string> owned;
  owned.reserve(request.args.size() + 1);
  owned.push_back(request.program);
  owned.insert(owned.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  for (std::string& s : owned) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();

  // The child reports a failed exec through this pipe; a successful exec closes it unseen.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    log_(name_ + ": cannot start " + request.program + ": " + std::strerror(errno));
    std::lock_guard lock(mutex_);
    ++handled_;
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The client may have died between fork and prctl: then no signal would ever come.
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], argv.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int childError = 0;
  ssize_t got = 0;
  if (pid > 0) {
    // Also set here: the parent must not signal a group that the child has not made yet.
    setpgid(pid, pid);
    do {
      got = read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
  }
  close(report[0]);
  if (pid < 0 || got > 0) {
    int error = pid < 0 ? errno : childError;
    if (pid > 0) waitpid(pid, nullptr, 0);
    log_(name_ + ": cannot start " + request.program + ": " + std::strerror(error));
    std::lock_guard lock(mutex_);
    ++handled_;
    return;
  }
  std::lock_guard lock(mutex_);
  pid_ = pid;
  ++handled_;
}

}  // namespace gifts
