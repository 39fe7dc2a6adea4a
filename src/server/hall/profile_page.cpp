/*
 * Serves the personal-details page over HTTP on loopback, on its own thread from `start` until
 * `stop`. A GET authenticates by user id and password digest in the query, limited per user, then
 * issues a one-use token bound to the user and the salt of the verified hash. A POST must come
 * from the page's own origin and hand that token back; it then checks the fields and saves a
 * `ProfileChange` through `accounts_`. A bad post gets the form again with a fresh token.
 */
#include "server/hall/profile_page.h"

#include <httplib.h>

#include <stdexcept>

#include "base/text.h"
#include "server/store_admin.h"
#include "server/hall/profile_html.h"

namespace server {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A page may wait a quarter of an hour for its post.
constexpr std::uint32_t kTokenLifetimeMs = 15 * 60 * 1000;
constexpr std::size_t kTokenCapacity = 4096;
constexpr std::size_t kLimitKeys = 65536;
// The login dialog's password box takes as many characters.
constexpr std::size_t kMaxPasswordChars = 32;

// Unlike the login check, only lower-case hex digits pass here.
bool isDigestText(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  // Counts code points by skipping continuation bytes: "ab" counts 2, and a two-byte character
  // counts 1.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// One value of a form or query field; none when missing or given twice.
std::optional<std::string> single(const httplib::Request& req, const char* name) {
  // A parameter given twice is treated as missing, so a duplicated field can't choose which value
  // is read.
  if (req.get_param_value_count(name) != 1) return std::nullopt;
  return req.get_param_value(name);
}

void page(httplib::Response& res, int status, std::string html) {
  res.status = status;
  // The page runs no script and is framed by no one; its address carries the password
  // digest, which only its own origin may see as a referrer.
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Referrer-Policy", "same-origin");
  res.set_header("Cache-Control", "no-store");
  res.set_content(std::move(html), "text/html; charset=utf-8");
}

}  // namespace

bool fromOwnOrigin(const std::string& host, const std::string& origin, const std::string& referer) {
  if (host.empty()) return false;
  const std::string own[] = {"http://" + host, "https://" + host};
  if (!origin.empty()) return origin == own[0] || origin == own[1];
  for (const std::string& o : own) {
    if (referer.starts_with(o + "/")) return true;
  }
  return false;
}

ProfilePage::ProfilePage(ProfileAccounts& accounts, const PasswordHasher& hasher,
                         const base::Clock& clock, ServerLog& log, base::BucketRule perUser)
    : accounts_(accounts),
      hasher_(hasher),
      clock_(clock),
      log_(log),
      tokens_(kTokenLifetimeMs, kTokenCapacity),
      perUser_(perUser, kLimitKeys),
      http_(std::make_unique<httplib::Server>()) {
  http_->Get(kPath, [this](const httplib::Request& req, httplib::Response& res) { showForm(req, res); });
  http_->Post(kPath, [this](const httplib::Request& req, httplib::Response& res) { takeForm(req, res); });
  // Requests with bodies over 8 KiB are refused.
  http_->set_payload_max_length(8 * 1024);
  http_->set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      log_.error(std::string("profile page: ") + e.what());
    }
    // Every handler exception is logged and answered with the same busy page and status 503.
    page(res, 503, profileMessagePage("个人资料", "服务器忙，请稍后再试。"));
  });
}

ProfilePage::~ProfilePage() { stop(); }

void ProfilePage::showForm(const httplib::Request& req, httplib::Response& res) {
  const auto idText = single(req, "UserID");
  const auto digest = single(req, "password");
  // A missing or non-numeric id becomes 0, which skips the limiter and is then refused.
  const std::int32_t userId = idText ? base::parseInteger(*idText).value_or(0) : 0;
  if (userId > 0) {
    bool allowed = false;
    {
      std::lock_guard guard(limitLock_);
      const base::TickMs now = clock_.now();
      // Stale entries are pruned before each take; the limiter is shared with other request
      // threads, hence the lock.
      perUser_.prune(now);
      allowed = perUser_.take(static_cast<std::uint32_t>(userId), now);
    }
    if (!allowed) {
      log_.info("profile: page of user=" + std::to_string(userId) + " asked too often");
      return page(res, 429, profileMessagePage("个人资料", "打开太频繁，请稍后再试。"));
    }
  }
  std::optional<Account> account;
  if (userId > 0 && digest && isDigestText(*digest)) account = accounts_.account(userId);
  // `account` is set only when a digest-shaped value was given, so `*digest` is present whenever
  // `verify` runs.
  if (!account || !hasher_.verify(*digest, account->password)) {
    log_.info("profile: page refused for user=" + std::to_string(userId));
    return page(res, 403, profileMessagePage("个人资料", "请先登录：游客和未登录的用户没有个人资料。"));
  }
  // The token binds the user to the salt of the hash just verified, and that salt travels on to
  // the save.
  const std::string token = tokens_.issue(FormGrant{userId, account->password.salt}, clock_.now());
  // Posting to the request's own path keeps the query with the digest out of the post.
  page(res, 200, profileFormPage(req.path, account->nick, token, ""));
}

void ProfilePage::takeForm(const httplib::Request& req, httplib::Response& res) {
  if (!fromOwnOrigin(req.get_header_value("Host"), req.get_header_value("Origin"),
                     req.get_header_value("Referer"))) {
    log_.info("profile: post from another origin refused (Origin=" +
              req.get_header_value("Origin").substr(0, 80) + ")");
    return page(res, 403, profileMessagePage("个人资料", "请求来自别的网站，已拒绝。"));
  }
  const auto token = single(req, "token");
  std::optional<FormGrant> grant;
  // Taking the token uses it up; an unknown, expired or already-used token yields nothing.
  if (token) grant = tokens_.take(*token, clock_.now());
  if (!grant) {
    return page(res, 403, profileMessagePage("个人资料", "页面已过期，请重新打开个人资料。"));
  }
  const std::string nick(base::trimBlanks(single(req, "nick").value_or("")));
  const std::string password(base::trimBlanks(single(req, "password").value_or("")));
  const std::string password2(base::trimBlanks(single(req, "password2").value_or("")));
  std::string problem = profileNickProblem(nick);
  if (problem.empty() && password != password2) problem = "两次输入的新密码不相同。";
  // The limit is in characters, not bytes.
  if (problem.empty() && utf8Length(password) > kMaxPasswordChars) problem = "新密码最多 32 个字符。";
  if (!problem.empty()) {
    // The same user may try again on a fresh token.
    const std::string again = tokens_.issue(*grant, clock_.now());
    return page(res, 400, profileFormPage(req.path, nick, again, problem));
  }
  // No new password means `change.password` stays empty.
  ProfileChange change{grant->userId, nick, std::nullopt, grant->verifiedSalt};
  // The typed password goes through `clientDigest` before hashing, the same form a login sends.
  if (!password.empty()) change.password = hasher_.hash(clientDigest(password));
  // Any result other than `kProfileSaved` is answered with 409 and a prompt to reopen the page.
  if (accounts_.save(change) == kProfileSaved) {
    return page(res, 200, profileMessagePage("个人资料", "个人资料已保存。"));
  }
  page(res, 409, profileMessagePage("个人资料", "保存失败：请重新打开个人资料再试。"));
}

std::uint16_t ProfilePage::start(std::uint16_t port) {
  int bound = port;
  // Port 0 lets the server choose any free port, whose number is returned.
  if (port == 0) {
    bound = http_->bind_to_any_port(kLoopback);
  } else if (!http_->bind_to_port(kLoopback, port)) {
    bound = -1;
  }
  // A failed bind throws before any thread is started.
  if (bound <= 0) throw std::runtime_error("profile page: cannot listen on port " + std::to_string(port));
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  log_.info("profile page on " + std::string(kLoopback) + ":" + std::to_string(bound) + kPath);
  return static_cast<std::uint16_t>(bound);
}

void ProfilePage::stop() {
  // It returns at once when never started or already stopped, so the destructor's call after an
  // explicit `stop` does nothing.
  if (!thread_.joinable()) return;
  http_->stop();
  thread_.join();
}

}  // namespace server
