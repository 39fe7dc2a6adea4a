#pragma once
// The media server's doorkeeper: a small HTTP endpoint on loopback that answers the RTMP
// server's publish, play and update callbacks from the room server's stream grants. A
// publish is allowed only for a name a user holds on a mic right now, with the publish key
// only its holder was told ("key=" in the publish URL); a play of a public mic's name for
// anyone who was told it, of a private mic's only with a viewer's ticket ("ticket=") from
// the address it was issued for. The updates nginx-rtmp sends while a publish or play runs
// are judged the same way, so a refusal ends a stream that was allowed when it began. Its
// requests are served on the HTTP library's own threads, which only read the thread-safe
// grants.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/server_log.h"
#include "server/mic/stream_grants.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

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
  bool allowPublish(const httplib::Request& req) const;
  bool allowPlay(const httplib::Request& req) const;
  // 200 or 403 (which ends the publish or play), and a log line for a refusal.
  void answer(const char* what, bool allowed, const httplib::Request& req, httplib::Response& res);

  const StreamGrants& grants_;
  ServerLog& log_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

}  // namespace server
