/*
 * Handles the hall commands that come before a session: the probe, account and guest logins, and
 * registrations. An account login or registration is parked in `logins_` or `registrations_` under
 * a fresh job id and its password work is submitted; `finishPasswordWork` later drains the
 * outcomes on the dispatch thread, takes each parked request out by its id and finishes it. Guest
 * logins need no hashing and finish at once. A successful login reads the hall's state first, ends
 * any older session of the same user, and then opens the new session through `welcome`.
 */
#include "server/hall/login_handlers.h"

#include <algorithm>
#include <cctype>

#include "base/net_address.h"
#include "base/ole_date.h"
#include "server/server_texts.h"

namespace server {

namespace {

// True only for exactly 32 hex digits in either case: a 31-character text, or one holding 'g',
// fails.
bool isDigestText(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// Lower-cases ASCII letters of a copy; login and registration both pass the password through here,
// so "AB12…" and "ab12…" derive the same hash.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// An ack that carries only the refusal text, with every other field left at its default.
proto::Bytes loginRefusal(std::string_view text) {
  proto::HallLoginAck ack;
  ack.errorText = std::string(text);
  return proto::build(ack);
}

}  // namespace

void LoginHandlers::answerLoginFailure(const Request& req) {
  req.reply(loginRefusal(kTextServerBusy));
}

void LoginHandlers::answerRegisterFailure(const Request& req) {
  req.reply(proto::build(proto::RegisterAck{0, kRegisterFailed}));
}

void LoginHandlers::onHallProbe(const proto::HallProbe&, const Request& req) {
  req.reply(proto::build(proto::HallProbeAck{ctx_.publicIP, ctx_.config.hallPort}));
}

void LoginHandlers::refuseLogin(const Peer& to, std::string_view text, Out& out) {
  sendTo(out, to, loginRefusal(text));
}

const PasswordHash& LoginHandlers::dummyHash() {
  // Checked in place of an unknown id's password: the same rounds as a new password, and
  // a hash nothing matches, so an unknown id costs what a known one does.
  if (!dummy_) {
    PasswordHash h;
    // Sizes 16 and 32 match the salt and hash sizes in password_hash.cpp, so the length check in
    // `verifyPassword` passes and the full derivation runs against the dummy.
    h.salt.resize(16);
    h.hash.resize(32);
    randomBytes(h.salt.data(), h.salt.size());
    randomBytes(h.hash.data(), h.hash.size());
    // Built once with the configured round count and cached in `dummy_` for every later unknown
    // id.
    h.iterations = ctx_.config.passwordIterations;
    dummy_ = std::move(h);
  }
  return *dummy_;
}

void LoginHandlers::onHallLogin(const proto::HallLogin& login, const Request& req) {
  // Only id 0 with an empty password is a guest; id 0 with a password goes on as an account login,
  // finds no account and is checked against the dummy.
  if (login.userId == 0 && login.password.empty()) {
    guestLogin(req);
    return;
  }
  // Limited by address and user id before any hashing is queued, so refused attempts cost no
  // PBKDF2 work.
  if (!ctx_.limits.login(req.in.ip, login.userId, req.now)) {
    ++ctx_.drops.rateLimited;
    refuseLogin(req.from(), kTextLoginTooOften, req.out);
    ctx_.log.info("login refused (too often) " + who(login.userId, req.in.ip, req.in.port));
    return;
  }
  // The store is asked only for a positive id with a digest-shaped password; otherwise `account`
  // stays empty and the login is refused after the dummy check.
  LoginWaiting waiting{req.from(), login.userId, lower(login.password), std::nullopt};
  if (login.userId > 0 && isDigestText(login.password)) waiting.account = ctx_.store.account(login.userId);
  // Either way a full verification runs: against the account's stored hash, or against the dummy.
  HashJob job{nextJobId_++, HashJob::Kind::Verify, waiting.digest,
              waiting.account ? waiting.account->password : dummyHash()};
  // The id is read before the job is moved into `submit`.
  std::uint64_t id = job.id;
  // The entry is parked before submitting so that it is already there whenever the outcome is
  // taken.
  logins_.emplace(id, std::move(waiting));
  if (!ctx_.work.submit(std::move(job))) {
    // A refused submit removes the parked entry, so no outcome and no entry are left waiting for
    // each other.
    logins_.erase(id);
    ++ctx_.drops.shed;
    refuseLogin(req.from(), kTextServerBusy, req.out);
    ctx_.log.info("login shed (password workers busy) " + who(login.userId, req.in.ip, req.in.port));
  }
}

// Checks run in order (guests allowed, rate per address, guests per address, guests in all), and
// the first that fails names the refusal; rate refusals and cap refusals are counted apart.
void LoginHandlers::guestLogin(const Request& req) {
  const ServerLimits& limits = ctx_.config.limits;
  std::string_view refusal;
  if (!ctx_.config.allowGuests) {
    refusal = kTextGuestsClosed;
  } else if (!ctx_.limits.guestLogin(req.in.ip, req.now)) {
    ++ctx_.drops.rateLimited;
    refusal = kTextGuestTooOften;
  } else if (ctx_.sessions.guestsAt(req.in.ip) >= limits.guestsPerAddress) {
    ++ctx_.drops.overCap;
    refusal = kTextGuestsFromAddress;
  } else if (ctx_.sessions.guestCount() >= limits.guestsTotal) {
    ++ctx_.drops.overCap;
    refusal = kTextGuestsFull;
  }
  std::optional<std::uint32_t> number;
  if (refusal.empty()) {
    number = ctx_.sessions.freshGuestNumber();
    // Even past every cap check, running out of guest numbers refuses with the same text as a full
    // hall.
    if (!number) refusal = kTextGuestsFull;
  }
  if (!refusal.empty()) {
    refuseLogin(req.from(), refusal, req.out);
    ctx_.log.info("guest login refused (" + std::string(refusal) + ") " + who(0, req.in.ip, req.in.port));
    return;
  }
  // A guest session has user id 0 and takes the fresh number as its room user id.
  HallSession session{0, *number, std::string(kGuestNick), req.in.ip, req.in.port, req.now};
  Out state;
  pushHallState(req.from(), state);
  welcome(req.from(), session, std::nullopt, {}, state, req.out);
}

void LoginHandlers::onRegistration(const proto::Registration& reg, const Request& req) {
  if (!ctx_.limits.registration(req.in.ip, req.now)) {
    ++ctx_.drops.rateLimited;
    req.reply(proto::build(proto::RegisterAck{0, kRegisterTooOften}));
    ctx_.log.info("registration refused (too often) from=" + base::ipToText(req.in.ip));
    return;
  }
  std::string nick = reg.nick;
  // Only leading spaces are stripped; a nick of nothing but spaces ends empty and is refused.
  nick.erase(0, nick.find_first_not_of(' '));
  if (nick.empty() || !isDigestText(reg.password)) {
    req.reply(proto::build(proto::RegisterAck{0, kRegisterRefused}));
    ctx_.log.info("registration refused from=" + base::ipToText(req.in.ip));
    return;
  }
  // The account is filled in now; its password is set only when the hash job returns.
  RegistrationWaiting waiting{req.from(), {}};
  Account& account = waiting.account;
  account.nick = nick;
  account.level = kLevelRegistered;
  account.maxRooms = ctx_.config.maxRooms;
  account.profile = Profile{reg.picture,  reg.sex,   reg.age,    reg.country, reg.province,
                            reg.phone,    reg.mobile, reg.email, reg.qq,      reg.note};
  // A Hash job needs no stored hash, so that field stays empty.
  HashJob job{nextJobId_++, HashJob::Kind::Hash, lower(reg.password), {}};
  std::uint64_t id = job.id;
  registrations_.emplace(id, std::move(waiting));
  if (!ctx_.work.submit(std::move(job))) {
    registrations_.erase(id);
    ++ctx_.drops.shed;
    req.reply(proto::build(proto::RegisterAck{0, kRegisterFailed}));
    ctx_.log.info("registration shed (password workers busy) from=" + base::ipToText(req.in.ip));
  }
}

void LoginHandlers::finishPasswordWork(base::TickMs now, Out& out, const OtherJobs& others) {
  for (const HashOutcome& outcome : ctx_.work.takeDone()) {
    // Each outcome is its own request: a failure answers that one peer and goes on.
    Out answers;
    // `extract` takes the entry out of the map; an id found in neither map goes to `others`, or is
    // dropped when none is given.
    if (auto login = logins_.extract(outcome.id)) {
      // `from` refers into the extracted node, which lives to the end of this branch, so the catch
      // blocks can still use it.
      const Peer& from = login.mapped().from;
      try {
        // A hasher failure counts as a mismatch, so the user sees the ordinary wrong-password
        // answer.
        finishLogin(login.mapped(), outcome.matched && !outcome.failed, now, answers);
      } catch (const StoreError& e) {
        ++ctx_.drops.storeFailures;
        answers.clear();
        refuseLogin(from, kTextServerBusy, answers);
        ctx_.log.error(std::string("login failed: ") + e.what() + " " + who(login.mapped().userId, from.ip, from.port));
      } catch (const std::exception& e) {
        ++ctx_.drops.handlerFailures;
        answers.clear();
        refuseLogin(from, kTextServerBusy, answers);
        ctx_.log.error(std::string("login failed: ") + e.what());
      }
    } else if (auto reg = registrations_.extract(outcome.id)) {
      const Peer& from = reg.mapped().from;
      try {
        finishRegistration(reg.mapped(), outcome, answers);
      } catch (const StoreError& e) {
        ++ctx_.drops.storeFailures;
        answers.clear();
        sendTo(answers, from, proto::build(proto::RegisterAck{0, kRegisterFailed}));
        ctx_.log.error((e.diskFull() ? std::string("registration refused: the disk is full")
                                     : std::string("registration failed: ") + e.what()) +
                       " from=" + base::ipToText(from.ip));
      } catch (const std::exception& e) {
        ++ctx_.drops.handlerFailures;
        answers.clear();
        sendTo(answers, from, proto::build(proto::RegisterAck{0, kRegisterFailed}));
        ctx_.log.error(std::string("registration failed: ") + e.what());
      }
    } else if (others) {
      others(outcome, answers);
    }
    // Each outcome's answers are appended in the order the outcomes were taken.
    out.insert(out.end(), answers.begin(), answers.end());
  }
}

void LoginHandlers::finishLogin(const LoginWaiting& waiting, bool matched, base::TickMs now, Out& out) {
  const Peer& from = waiting.from;
  // Unknown ids and wrong passwords get the same answer: no one learns which ids exist.
  if (!matched || !waiting.account) {
    refuseLogin(from, kTextLoginWrong, out);
    ctx_.log.info("login refused " + who(waiting.userId, from.ip, from.port));
    return;
  }
  // The hall's state is read before anything changes: a store failure leaves no trace.
  Out state;
  pushHallState(from, state);
  // A second login of the same user ends the first session, which is told so.
  for (std::int32_t key : ctx_.sessions.keysOfUser(waiting.userId)) {
    const HallSession* old = ctx_.sessions.find(key);
    // The notice goes to the old session's own address on the hall port before that session is
    // ended.
    sendTo(out, Peer{ctx_.config.hallPort, old->ip, old->port},
           proto::build(proto::HallKicked{waiting.userId}));
    // Ending a session may write its own messages into `out`, after the notice.
    ctx_.sessions.end(key, "kicked (logged in elsewhere)", now, out);
  }
  const Account& account = *waiting.account;
  // For an account the room user id is the account id itself.
  HallSession session{account.id, static_cast<std::uint32_t>(account.id), account.nick,
                      from.ip, from.port, now};
  welcome(from, session, account, waiting.digest, state, out);
}

// A guest's ack keeps the guest level and no password; an account also gets its digest echoed, its
// level, hide flag and room maximum.
void LoginHandlers::welcome(const Peer& to, const HallSession& session,
                            const std::optional<Account>& account, std::string_view digest,
                            const Out& hallState, Out& out) {
  proto::HallLoginAck ack;
  ack.self.level = kLevelGuest;
  if (account) {
    ack.self.password = std::string(digest);
    ack.self.level = account->level;
    ack.self.isHide = account->isHide;
    ack.self.maxRooms = account->maxRooms;
  }
  // The session is opened before the ack is filled in, because the ack carries its key.
  std::int32_t key = ctx_.sessions.open(session);
  ack.hallUrl = ctx_.config.hallUrl;
  ack.roomPictureBase = ctx_.config.roomPictureBase;
  ack.chatFilter = ctx_.config.chatFilter;
  ack.bitrateUnit = ctx_.config.bitrateUnit;
  ack.self.userId = session.userId;
  ack.self.nick = session.nick;
  // A room maximum of zero or less, whether the account's or the default, is replaced by the
  // configured one.
  if (ack.self.maxRooms <= 0) ack.self.maxRooms = ctx_.config.maxRooms;
  ack.self.sessionKey = key;
  ack.self.keepAliveA = static_cast<std::int32_t>(random32());
  // The cast keeps only the low 16 bits of the random value.
  ack.self.keepAliveB = static_cast<std::int16_t>(random32());
  sendTo(out, to, proto::build(ack));
  // The hall's state follows the ack, so the client gets its login answer first.
  out.insert(out.end(), hallState.begin(), hallState.end());
  ctx_.log.info("login " + who(session.userId, to.ip, to.port) +
                (session.userId == 0 ? " guest=" + std::to_string(session.roomUserId) : ""));
}

// Week and month star lists are always sent; the castle record and its rights only when the castle
// is enabled. Both time fields are the current local time as an OLE date, and a nick is filled in
// only when that account exists.
void LoginHandlers::pushHallState(const Peer& to, Out& out) {
  const ServerConfig& config = ctx_.config;
  sendTo(out, to, proto::build(proto::HallWeekStars{config.weekStars}));
  sendTo(out, to, proto::build(proto::HallMonthStars{config.monthStars}));
  if (!config.castle.enabled) return;
  double now = base::oleNowLocal();
  proto::HallKingQueen castle{config.castle.kind, now, config.castle.value,
                              config.castle.kingId, config.castle.queenId, now, now};
  if (auto king = ctx_.store.account(castle.kingId)) castle.kingNick = king->nick;
  if (auto queen = ctx_.store.account(castle.queenId)) castle.queenNick = queen->nick;
  castle.troops = config.castle.troops;
  sendTo(out, to, proto::build(castle));
  proto::HallKingQueenRights rights;
  // Castle template 0 supplies the king's rights and template 1 the queen's; a missing template
  // leaves those rights at their default.
  if (auto king = ctx_.store.roleTemplate(TemplateKind::Castle, 0)) rights.king = king->rights;
  if (auto queen = ctx_.store.roleTemplate(TemplateKind::Castle, 1)) rights.queen = queen->rights;
  sendTo(out, to, proto::build(rights));
}

void LoginHandlers::finishRegistration(RegistrationWaiting& waiting, const HashOutcome& outcome,
                                       Out& out) {
  const Peer& from = waiting.from;
  // The answer starts as a failure and turns to success only when hashing worked and the store
  // returned a nonzero id.
  proto::RegisterAck ack{0, kRegisterFailed};
  if (!outcome.failed) {
    waiting.account.password = outcome.made;
    std::int32_t id = ctx_.store.addAccount(waiting.account);
    if (id != 0) ack = proto::RegisterAck{id, 0};
  }
  sendTo(out, from, proto::build(ack));
  ctx_.log.info(ack.result == 0 ? "registered " + who(ack.newUserId, from.ip, from.port)
                                : "registration refused from=" + base::ipToText(from.ip));
}

}  // namespace server
