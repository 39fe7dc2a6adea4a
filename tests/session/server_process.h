#pragma once
// The reference server as a child process on its own loopback address, for end-to-end tests.
// Each test picks a different 127.x address so that tests running side by side never share
// the fixed hall and room ports.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace session::test {

inline int runProgram(const std::vector<std::string>& args, const std::string& outFile) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

class ServerProcess {
 public:
  static constexpr const char* kAddressMark = "{ADDRESS}";
  // A demo database whose users all have `password`; room 1003 has `roomPassword`.
  ServerProcess(const std::filesystem::path& dir, const std::string& password,
                const std::string& roomPassword,
                const std::string& hallUrl = "http://127.0.0.1:1/hall/index.html",
                const std::string& extraServerLines = "", const std::string& extraHallLines = "",
                const std::vector<std::string>& extraInitArgs = {}) {
    const std::string server = std::string(RC_BINARY_DIR) + "/src/server/RoomServer";
    std::filesystem::create_directories(dir);
    const auto db = (dir / "demo.db").string();
    int status = 0;
    std::vector<std::string> initArgs{server, "--init-demo", db, "--password", password,
                                      "--room-password", roomPassword, "--iterations", "1000"};
    initArgs.insert(initArgs.end(), extraInitArgs.begin(), extraInitArgs.end());
    const pid_t init = runProgram(initArgs, (dir / "init.log").string());
    waitpid(init, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("demo database failed");

    std::random_device random;
    address_ = "127." + std::to_string(100 + random() % 100) + "." + std::to_string(random() % 250 + 1) +
               "." + std::to_string(random() % 250 + 2);
    // "{ADDRESS}" in the extra lines stands for the server's own address (media servers
    // that listen beside it).
    std::string extra = extraServerLines;
    for (auto at = extra.find(kAddressMark); at != std::string::npos; at = extra.find(kAddressMark)) {
      extra.replace(at, std::string(kAddressMark).size(), address_);
    }
    const auto config = dir / "server.ini";
    std::ofstream(config) << "[Server]\nBindAddress=" << address_ << "\nDatabase=" << db
                          << "\nLogLevel=debug\n" << extra << "[Hall]\nHallURL=" << hallUrl << "\n"
                          << "MaxRooms=2\n" << extraHallLines;
    const auto log = dir / "server.log";
    pid_ = runProgram({server, "--config", config.string()}, log.string());
    waitUntilListening(log);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  std::uint32_t ip() const { return inet_addr(address_.c_str()); }
  const std::string& address() const { return address_; }

 private:
  // The server says so in its log once its sockets are bound and its threads run; a slow
  // first run under the sanitizers takes its time, a server that failed says why.
  void waitUntilListening(const std::filesystem::path& log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::ifstream in(log);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("listening on ") != std::string::npos) return;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("the server ended at start: " + text);
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        throw std::runtime_error("the server never listened: " + text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace session::test
