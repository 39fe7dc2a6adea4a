#pragma once
// Handlers of the hall port that come before a session: the probe, logins of users and
// guests, and registrations. Password checks and new password hashes go to the password
// workers; the login or registration is finished on the dispatch thread when the outcome
// comes back (`finishPasswordWork`). One handler per command, taking its decoded record.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "proto/hall_records.h"
#include "server/server_context.h"

namespace server {

class LoginHandlers {
 public:
  explicit LoginHandlers(ServerContext& ctx) : ctx_(ctx) {}

  void onHallProbe(const proto::HallProbe& probe, const Request& req);
  void onHallLogin(const proto::HallLogin& login, const Request& req);
  void onRegistration(const proto::Registration& reg, const Request& req);

  // Finishes every login and registration whose password work is done; an outcome of
  // another topic's job goes to `others`.
  using OtherJobs = std::function<void(const HashOutcome&, Out&)>;
  void finishPasswordWork(base::TickMs now, Out& out, const OtherJobs& others = {});
  std::size_t waitingForPasswords() const { return logins_.size() + registrations_.size(); }

  // The answers to a login or registration the store failed on.
  static void answerLoginFailure(const Request& req);
  static void answerRegisterFailure(const Request& req);

 private:
  struct LoginWaiting {
    Peer from;
    std::int32_t userId = 0;
    std::string digest;
    std::optional<Account> account;  // none: an unknown id, checked against a dummy
  };
  struct RegistrationWaiting {
    Peer from;
    Account account;
  };

  void guestLogin(const Request& req);
  void refuseLogin(const Peer& to, std::string_view text, Out& out);
  void finishLogin(const LoginWaiting& waiting, bool matched, base::TickMs now, Out& out);
  void finishRegistration(RegistrationWaiting& waiting, const HashOutcome& outcome, Out& out);
  // Opens the session and sends the login answer, then the hall's state read before.
  void welcome(const Peer& to, const HallSession& session, const std::optional<Account>& account,
               std::string_view digest, const Out& hallState, Out& out);
  void pushHallState(const Peer& to, Out& out);
  const PasswordHash& dummyHash();

  ServerContext& ctx_;
  std::uint64_t nextJobId_ = 1;
  std::optional<PasswordHash> dummy_;
  std::map<std::uint64_t, LoginWaiting> logins_;                // by job id
  std::map<std::uint64_t, RegistrationWaiting> registrations_;  // by job id
};

}  // namespace server
