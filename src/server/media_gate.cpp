#include "server/media_gate.h"

#include <httplib.h>

#include <stdexcept>

namespace server {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

std::string param(const httplib::Request& req, const char* name) {
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

}  // namespace

MediaGate::MediaGate(const StreamGrants& grants, ServerLog& log)
    : grants_(grants), log_(log), http_(std::make_unique<httplib::Server>()) {
  // The RTMP server sends the stream's name and the URL's query arguments as a form.
  http_->Post("/on_publish", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = param(req, "name");
    const bool allowed = grants_.mayPublish(name);
    res.status = allowed ? 200 : 403;
    res.set_content(allowed ? "ok" : "refused", "text/plain");
    if (!allowed) log_.info("media: publish refused name=" + name.substr(0, 64) + " from=" + param(req, "addr"));
  });
  http_->Post("/on_play", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = param(req, "name");
    const bool allowed = grants_.mayPlay(name, param(req, "ticket"));
    res.status = allowed ? 200 : 403;
    res.set_content(allowed ? "ok" : "refused", "text/plain");
    if (!allowed) log_.info("media: play refused name=" + name.substr(0, 64) + " from=" + param(req, "addr"));
  });
  // Callbacks are small forms; anything large is not one.
  http_->set_payload_max_length(16 * 1024);
}

MediaGate::~MediaGate() { stop(); }

std::uint16_t MediaGate::start(std::uint16_t port) {
  int bound = port;
  if (port == 0) {
    bound = http_->bind_to_any_port(kLoopback);
  } else if (!http_->bind_to_port(kLoopback, port)) {
    bound = -1;
  }
  if (bound <= 0) throw std::runtime_error("media gate: cannot listen on port " + std::to_string(port));
  // Bound already: callbacks that come before the accept loop runs wait in the backlog.
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  log_.info("media gate on " + std::string(kLoopback) + ":" + std::to_string(bound));
  return static_cast<std::uint16_t>(bound);
}

void MediaGate::stop() {
  if (!thread_.joinable()) return;
  http_->stop();
  thread_.join();
}

}  // namespace server
