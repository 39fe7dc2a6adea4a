#pragma once
// Which stream names may be published and played on the media server right now. The room
// server hands a name out with a mic and takes it back when the mic is left; the media
// server asks here (through the media gate's HTTP callbacks, on their own thread) before it
// lets anybody publish or play. Names are random, so nobody can guess a name he was not
// given, and a name is good only while its mic is held.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace server {

struct StreamGrant {
  std::uint32_t roomId = 0;
  std::uint32_t userId = 0;
  // A private mic is watched only with a ticket the room handed to an allowed viewer.
  bool isPrivate = false;
};

// Thread-safe: the loop thread grants and revokes, the media gate's thread asks.
class StreamGrants {
 public:
  // A fresh unguessable name for the user's mic.
  std::string grant(const StreamGrant& grant);
  void revoke(const std::string& name);
  // A fresh ticket that lets one viewer play the private stream `name` (none: no such grant).
  std::optional<std::string> addViewer(const std::string& name, std::uint32_t viewerId);
  void removeViewer(const std::string& name, std::uint32_t viewerId);

  bool mayPublish(const std::string& name) const;
  // A public mic's stream plays for anyone who knows it; a private one needs a ticket.
  bool mayPlay(const std::string& name, const std::string& ticket) const;
  std::optional<StreamGrant> find(const std::string& name) const;
  std::size_t size() const;

 private:
  struct Entry {
    StreamGrant grant;
    std::map<std::uint32_t, std::string> tickets;  // by viewer
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> grants_;
};

// 128 random bits as 32 lower-case hex digits, from the system's random source.
std::string randomToken();

}  // namespace server
