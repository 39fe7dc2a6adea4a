#include "server/mic/media_gate.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

// The one value of a form field; none when it is missing or given twice. The RTMP server
// writes its own fields (the name, the client's address) before the arguments of the URL the
// client opened, so a second value can only come from a client trying to pass for another.
std::optional<std::string> exactlyOne(const httplib::Request& req, const char* name) {
  if (req.get_param_value_count(name) != 1) return std::nullopt;
  return req.get_param_value(name);
}

// A field the URL may leave out, but not give twice.
std::optional<std::string> atMostOne(const httplib::Request& req, const char* name) {
  if (req.get_param_value_count(name) > 1) return std::nullopt;
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

// The client's address as the RTMP server saw it ("127.0.0.1", or "::ffff:127.0.0.1" from a
// dual-stack socket), in network order; 0 when it is no IPv4 address.
std::uint32_t addressOf(std::string text) {
  constexpr std::string_view kMapped = "::ffff:";
  if (text.starts_with(kMapped)) text.erase(0, kMapped.size());
  in_addr addr{};
  return inet_pton(AF_INET, text.c_str(), &addr) == 1 ? addr.s_addr : 0;
}

}  // namespace

bool MediaGate::allowPublish(const httplib::Request& req) const {
  const auto name = exactlyOne(req, "name");
  const auto key = atMostOne(req, kPublishKeyArg);
  return name && key && grants_.mayPublish(*name, *key);
}

bool MediaGate::allowPlay(const httplib::Request& req) const {
  const auto name = exactlyOne(req, "name");
  const auto ticket = atMostOne(req, kTicketArg);
  const auto addr = exactlyOne(req, "addr");
  return name && ticket && addr && grants_.mayPlay(*name, *ticket, addressOf(*addr));
}

void MediaGate::answer(const char* what, bool allowed, const httplib::Request& req,
                       httplib::Response& res) {
  res.status = allowed ? 200 : 403;
  res.set_content(allowed ? "ok" : "refused", "text/plain");
  if (allowed) return;
  const std::string name = req.has_param("name") ? req.get_param_value("name") : std::string();
  const std::string addr = req.has_param("addr") ? req.get_param_value("addr") : std::string();
  log_.info(std::string("media: ") + what + " refused name=" + name.substr(0, 64) +
            " from=" + addr.substr(0, 64));
}

MediaGate::MediaGate(const StreamGrants& grants, ServerLog& log)
    : grants_(grants), log_(log), http_(std::make_unique<httplib::Server>()) {
  // The RTMP server sends the stream's name, the client's address and the URL's query
  // arguments as a form.
  http_->Post("/on_publish", [this](const httplib::Request& req, httplib::Response& res) {
    answer("publish", allowPublish(req), req, res);
  });
  http_->Post("/on_play", [this](const httplib::Request& req, httplib::Response& res) {
    answer("play", allowPlay(req), req, res);
  });
  // Asked again every few seconds while a publish or play runs (nginx-rtmp's on_update with
  // notify_update_timeout): a refusal ends it, so a mic left, a name revoked or a ticket
  // taken back stops what already runs, not only what starts next.
  http_->Post("/on_update", [this](const httplib::Request& req, httplib::Response& res) {
    const auto call = exactlyOne(req, "call");
    if (call == "update_publish") return answer("publish update", allowPublish(req), req, res);
    if (call == "update_play") return answer("play update", allowPlay(req), req, res);
    answer("update", false, req, res);
  });
  // Callbacks are small forms; anything large is not one.
  http_->set_payload_max_length(16 * 1024);
}

MediaGate::~MediaGate() {
  stop();
}

std::uint16_t MediaGate::start(std::uint16_t port) {
  int bound = port;
  if (port == 0) {
    bound = http_->bind_to_any_port(kLoopback);
  } else if (!http_->bind_to_port(kLoopback, port)) {
    bound = -1;
  }
  if (bound <= 0)
    throw std::runtime_error("media gate: cannot listen on port " + std::to_string(port));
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
