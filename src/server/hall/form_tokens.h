#pragma once
// The tokens that make a form post count only when it comes from a page this server
// rendered: each page gets a fresh random token bound to the user it was rendered for, and
// a post is taken once, within a time limit. A site elsewhere cannot read the token out of
// the page, so a form it makes the user's browser post carries none. Thread-safe: the HTTP
// server's threads issue and take them.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace server {

struct FormGrant {
  std::int32_t userId = 0;
  // The salt of the stored password the page's user was checked against.
  std::vector<std::uint8_t> verifiedSalt;
};

class FormTokens {
 public:
  // `lifetimeMs`: how long a rendered page may wait for its post; `capacity`: tokens kept
  // at most (the oldest go first, so a flood of page loads costs bounded memory).
  FormTokens(std::uint32_t lifetimeMs, std::size_t capacity);

  // 32 hexadecimal digits from the cryptographic random source.
  std::string issue(const FormGrant& grant, base::TickMs now);
  // The grant of a live token, which is used up by this call; none for an unknown, used or
  // expired token.
  std::optional<FormGrant> take(const std::string& token, base::TickMs now);
  std::size_t size() const;

 private:
  struct Entry {
    FormGrant grant;
    base::TickMs issued = 0;
    std::uint64_t order = 0;
  };
  void dropExpired(base::TickMs now);

  const std::uint32_t lifetimeMs_;
  const std::size_t capacity_;
  mutable std::mutex lock_;
  std::map<std::string, Entry> tokens_;
  std::map<std::uint64_t, std::string> byOrder_;  // issue order -> token
  std::uint64_t next_ = 0;
};

}  // namespace server
