/*
 * Keeps the set of stream names that may currently be published, each with its room, user and
 * private flag, plus per-viewer tickets for private streams. grant issues a fresh random name,
 * revoke drops it along with all its tickets, and addViewer and removeViewer manage tickets under
 * a name. mayPublish, mayPlay and find answer queries against the same map. Every method takes the
 * one mutex, so the granting and querying threads see consistent state.
 */
#include "server/stream_grants.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace server {

// Each byte becomes two hex digits, high nibble first: the byte 0xa7 becomes "a7". A failing
// random source throws rather than returning a weaker name.
std::string randomToken() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a stream name");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string StreamGrants::grant(const StreamGrant& grant) {
  std::lock_guard lock(mutex_);
  std::string name;
  // Drawing is repeated until the name is not already in the map, so an existing grant is never
  // overwritten. Every name starts with "m".
  do {
    name = "m" + randomToken();
  } while (grants_.contains(name));
  grants_[name] = Entry{grant, {}};
  return name;
}

void StreamGrants::revoke(const std::string& name) {
  std::lock_guard lock(mutex_);
  grants_.erase(name);
}

std::optional<std::string> StreamGrants::addViewer(const std::string& name, std::uint32_t viewerId) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it == grants_.end()) return std::nullopt;
  auto& tickets = it->second.tickets;
  auto known = tickets.find(viewerId);
  // Asking again for the same viewer returns that viewer's existing ticket instead of issuing a
  // new one.
  if (known != tickets.end()) return known->second;
  return tickets[viewerId] = randomToken();
}

void StreamGrants::removeViewer(const std::string& name, std::uint32_t viewerId) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it != grants_.end()) it->second.tickets.erase(viewerId);
}

bool StreamGrants::mayPublish(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return grants_.contains(name);
}

bool StreamGrants::mayPlay(const std::string& name, const std::string& ticket) const {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it == grants_.end()) return false;
  // Public streams ignore the ticket. Private ones accept an exact match with any viewer's ticket
  // under this name, found by a linear scan, and an empty ticket is refused.
  if (!it->second.grant.isPrivate) return true;
  if (ticket.empty()) return false;
  for (const auto& [viewer, issued] : it->second.tickets) {
    if (issued == ticket) return true;
  }
  return false;
}

std::optional<StreamGrant> StreamGrants::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it == grants_.end()) return std::nullopt;
  return it->second.grant;
}

std::size_t StreamGrants::size() const {
  std::lock_guard lock(mutex_);
  return grants_.size();
}

}  // namespace server
