#pragma once
// The personal-details page of the operator's site, served by the server's own HTTP
// endpoint on loopback; the site's web server proxies the page's path to it, and nothing
// else (the media gate listens on a port of its own that is never proxied).
//
// GET  /profile?UserID=ID&password=DIGEST  authenticated like the hall page: the account's
//      id and the password digest the client logged in with. Answers the form with the
//      nickname and a one-time token.
// POST /profile  the form: token, nick, password, password2. Taken only from the page's
//      own origin (Origin, else Referer, must name the Host the request was sent to) and
//      with a live token of this user; on success the account is updated and the user's
//      hall sessions are told the result (19022).
// Requests run on the HTTP library's threads; the account is read and written through
// ProfileAccounts, which carries the work to the thread that owns the store. Password
// hashing runs here, never on that thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/clock.h"
#include "server/hall/form_tokens.h"
#include "server/keyed_buckets.h"
#include "server/hall/profile_save.h"
#include "server/hall/password_hash.h"
#include "server/server_log.h"
#include "server/store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

class ProfileAccounts {
 public:
  virtual ~ProfileAccounts() = default;
  // Throw std::runtime_error when the store's thread does not get to the work in time.
  virtual std::optional<Account> account(std::int32_t userId) = 0;
  virtual std::int32_t save(const ProfileChange& change) = 0;
};

class ProfilePage {
 public:
  static constexpr const char* kPath = "/profile";

  // `perUser`: how often one account's page may be opened (each opening checks its password
  // with PBKDF2, as a login does, so guessing through the page is paced like logging in).
  ProfilePage(ProfileAccounts& accounts, const PasswordHasher& hasher, const base::Clock& clock,
              ServerLog& log, base::BucketRule perUser);
  ~ProfilePage();
  ProfilePage(const ProfilePage&) = delete;
  ProfilePage& operator=(const ProfilePage&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port) and returns the port; throws
  // std::runtime_error when it cannot listen.
  std::uint16_t start(std::uint16_t port);
  void stop();

 private:
  void showForm(const httplib::Request& req, httplib::Response& res);
  void takeForm(const httplib::Request& req, httplib::Response& res);

  ProfileAccounts& accounts_;
  const PasswordHasher& hasher_;
  const base::Clock& clock_;
  ServerLog& log_;
  FormTokens tokens_;
  std::mutex limitLock_;
  KeyedBuckets perUser_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

// True when the request comes from a page of the origin it was sent to: its Origin header
// (or, without one, its Referer) names the scheme "http" or "https" and the Host header.
// A request that carries neither is refused.
bool fromOwnOrigin(const std::string& host, const std::string& origin, const std::string& referer);

}  // namespace server
