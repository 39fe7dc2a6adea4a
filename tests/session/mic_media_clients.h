#pragma once
// Mic clients with the media side running: RoomServer with its media gate, and nginx with the
// RTMP module beside it on the server's own loopback address, asking the gate before every
// publish and play. The room hands out that address as its media server.

#include <sys/wait.h>

#include "mic_clients.h"

namespace session::test {

class MicMediaClients : public MicClients {
 protected:
  void SetUp() override {
    gatePort = static_cast<std::uint16_t>(30000 + ::getpid() % 20000);
    startServer("MediaGatePort=" + std::to_string(gatePort) + "\n[Media]\nServers=" +
                ServerProcess::kAddressMark + "\n");
    nginxDir = dir / "nginx";
    ASSERT_EQ(script("start", "http://127.0.0.1:" + std::to_string(gatePort)), 0) << "nginx did not start";
  }
  void TearDown() override {
    script("stop", "");
    MicClients::TearDown();
  }
  int script(const std::string& action, const std::string& gate) {
    std::vector<std::string> args{std::string(RC_SOURCE_DIR) + "/tests/e2e/nginx_rtmp.sh", action,
                                  nginxDir.string()};
    if (action == "start") {
      args.push_back(server->address());
      args.push_back(gate);
    }
    return waitFor(runProgram(args, (dir / ("nginx-" + action + ".log")).string()));
  }
  static int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::uint16_t gatePort = 0;
  std::filesystem::path nginxDir;
};

}  // namespace session::test
