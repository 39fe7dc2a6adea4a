#pragma once
// Which stream names may be published and played on the media server right now. The room
// server hands a name out with a mic and takes it back when the mic is left; the media
// server asks here (through the media gate's HTTP callbacks, on their own thread) before it
// lets anybody publish or play, and again every few seconds while a publish or play runs.
//
// A name is what viewers play, so it is not secret: a public mic's name goes to the whole
// room. Publishing therefore needs a second thing, the publish key, which only the holder
// is told (in his own mic answer). A private mic's viewer plays with a ticket of his own,
// good only from the address the room server knows him at. Names, keys and tickets are
// random; a name is good only while its mic is held, a ticket only until it is taken back.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace server {

// The query arguments of the stream texts the room hands out: the holder publishes
// "NAME?key=K", a private mic's viewer plays "NAME?ticket=T".
inline constexpr const char* kPublishKeyArg = "key";
inline constexpr const char* kTicketArg = "ticket";

struct StreamGrant {
  std::uint32_t roomId = 0;
  std::uint32_t userId = 0;
  // A private mic is watched only with a ticket the room handed to an allowed viewer.
  bool isPrivate = false;
};

// A name just granted, with the key that publishes it.
struct IssuedStream {
  std::string name;
  std::string publishKey;
  // "NAME?key=K": what the holder's publisher opens, and nobody else is told.
  std::string publishPath() const;
};

// Thread-safe: the loop thread grants and revokes, the media gate's thread asks.
class StreamGrants {
 public:
  // A fresh unguessable name for the user's mic, and its publish key.
  IssuedStream grant(const StreamGrant& grant);
  void revoke(const std::string& name);
  // A ticket that lets one viewer play the private stream `name` from `viewerIp` (network
  // order) and nowhere else; asking again from the same address gives the same ticket,
  // from another a fresh one (the old one dies). None: no such grant.
  std::optional<std::string> addViewer(const std::string& name, std::uint32_t viewerId,
                                       std::uint32_t viewerIp);
  void removeViewer(const std::string& name, std::uint32_t viewerId);

  // Only with the name's own publish key: a ticket or another name's key does not publish.
  bool mayPublish(const std::string& name, const std::string& publishKey) const;
  // A public mic's stream plays for anyone who knows it; a private one needs a ticket, from
  // the address it was issued for (`ip`, network order).
  bool mayPlay(const std::string& name, const std::string& ticket, std::uint32_t ip) const;
  std::optional<StreamGrant> find(const std::string& name) const;
  std::size_t size() const;

 private:
  struct Ticket {
    std::string value;
    std::uint32_t ip = 0;
  };
  struct Entry {
    StreamGrant grant;
    std::string publishKey;
    std::map<std::uint32_t, Ticket> tickets;  // by viewer
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> grants_;
};

// 128 random bits as 32 lower-case hex digits, from the system's random source.
std::string randomToken();

}  // namespace server
