/*
 * Keeps the table of stream names that may be published and played, each with its publish key and
 * its private viewers' tickets, behind one mutex so that grants and revocations on one thread and
 * checks from another never see a half-written entry. grant issues a fresh name and key, addViewer
 * adds tickets for a private stream, and mayPublish and mayPlay test offered secrets against the
 * table until revoke drops the name with all its tickets.
 */
#include "server/mic/stream_grants.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace server {

namespace {

// Keys and tickets are compared without telling by the time taken how much of one matched.
bool sameSecret(const std::string& a, const std::string& b) {
  // An empty offered value never matches, so a missing key or ticket does not pass; the sizes are
  // compared first because CRYPTO_memcmp reads the same length from both.
  return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string randomToken() {
  std::array<unsigned char, 16> bytes{};
  // Without random bytes no token is made at all: the throw keeps a weak name, key or ticket from
  // being handed out.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a stream name");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // High nibble first: byte 0xa3 gives "a3", so 16 bytes give 32 characters, and a name is "m"
    // plus those 32.
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string IssuedStream::publishPath() const {
  return name + "?" + kPublishKeyArg + "=" + publishKey;
}

IssuedStream StreamGrants::grant(const StreamGrant& grant) {
  std::lock_guard lock(mutex_);
  IssuedStream issued;
  // Drawn again until unused, so a new grant never overwrites the entry and key of a mic still
  // held.
  do {
    issued.name = "m" + randomToken();
  } while (grants_.contains(issued.name));
  issued.publishKey = randomToken();
  grants_[issued.name] = Entry{grant, issued.publishKey, {}};
  return issued;
}

void StreamGrants::revoke(const std::string& name) {
  std::lock_guard lock(mutex_);
  grants_.erase(name);
}

std::optional<std::string> StreamGrants::addViewer(const std::string& name, std::uint32_t viewerId,
                                                   std::uint32_t viewerIp) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it == grants_.end()) return std::nullopt;
  // The first ask creates an empty ticket, which the next line fills because its value is empty.
  Ticket& ticket = it->second.tickets[viewerId];
  if (ticket.value.empty() || ticket.ip != viewerIp) ticket = Ticket{randomToken(), viewerIp};
  return ticket.value;
}

void StreamGrants::removeViewer(const std::string& name, std::uint32_t viewerId) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it != grants_.end()) it->second.tickets.erase(viewerId);
}

bool StreamGrants::mayPublish(const std::string& name, const std::string& publishKey) const {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  return it != grants_.end() && sameSecret(publishKey, it->second.publishKey);
}

bool StreamGrants::mayPlay(const std::string& name, const std::string& ticket,
                           std::uint32_t ip) const {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(name);
  if (it == grants_.end()) return false;
  // A public name plays whatever ticket and address come with it.
  if (!it->second.grant.isPrivate) return true;
  for (const auto& [viewer, issued] : it->second.tickets) {
    // A matching ticket plays only from the address it was issued for, and never when the address
    // is 0.
    if (sameSecret(ticket, issued.value)) return ip != 0 && issued.ip == ip;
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
