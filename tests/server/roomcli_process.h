#pragma once
// roomcli as a child process for end-to-end tests: its standard input is a pipe the test
// writes commands to, its output goes to a file the test waits on for the lines it expects.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace server_test {

class RoomcliProcess {
 public:
  // The longest any one awaited line may take: a fresh machine under load is slow.
  static constexpr int kWaitLimitMs = 60000;

  RoomcliProcess(const std::vector<std::string>& args, std::filesystem::path outFile)
      : outFile_(std::move(outFile)) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> all{std::string(RC_BINARY_DIR) + "/tools/roomcli/roomcli"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    input_ = fds[1];
    if (rc != 0) throw std::runtime_error("cannot start roomcli");
  }
  ~RoomcliProcess() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("roomcli's input is closed");
    }
  }
  std::string output() const {
    std::ifstream in(outFile_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits for `text` to appear in the output; false if it does not within the limit.
  bool waitFor(const std::string& text) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (std::chrono::steady_clock::now() < until) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return output().find(text) != std::string::npos;
  }
  bool contains(const std::string& text) const { return output().find(text) != std::string::npos; }
  void signal(int sig) { ::kill(pid_, sig); }
  // Waits for the process to end; its exit code, or -1 when it did not end by itself.
  int wait() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  std::filesystem::path outFile_;
  pid_t pid_ = -1;
  int input_ = -1;
};

}  // namespace server_test
