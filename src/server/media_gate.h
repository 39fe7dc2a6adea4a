#pragma once
// The media server's doorkeeper: a small HTTP endpoint on loopback that answers the RTMP
// server's publish and play callbacks from the room server's stream grants. A publish is
// allowed only for a name a user holds on a mic right now; a play of a public mic's name for
// anyone who was told it, of a private mic's only with a viewer's ticket. Its requests are
// served on the HTTP library's own threads, which only read the thread-safe grants.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/server_log.h"
#include "server/stream_grants.h"

namespace httplib {
class Server;
}

namespace server {

class MediaGate {
 public:
  MediaGate(const StreamGrants& grants, ServerLog& log);
  ~MediaGate();
  MediaGate(const MediaGate&) = delete;
  MediaGate& operator=(const MediaGate&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port) and returns the port; throws
  // std::runtime_error when it cannot listen.
  std::uint16_t start(std::uint16_t port);
  void stop();

 private:
  const StreamGrants& grants_;
  ServerLog& log_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

}  // namespace server
