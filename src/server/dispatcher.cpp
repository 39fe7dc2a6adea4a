/*
 * Turns one deciphered datagram into the datagrams to send. handle picks the hall or room dispatch
 * set by the local port the datagram came in on; the generated dispatch decodes the record and
 * calls a forwarder, which passes it with request() to the topic's handler. current_ points at the
 * local Request only while handle runs, so forwarders work only from inside it. All handlers share
 * context_, whose now is set before each message and each tick. Any exception ends only its own
 * message, whose partial output is dropped, and password outcomes are answered after each message
 * or through finishPasswordWork.
 */
#include "server/dispatcher.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "server/operator_notices.h"

namespace server {

namespace {

// Gives the address in network byte order, as inet_pton stores it, or 0 when the text is not a
// dotted IPv4 address, such as a host name.
std::uint32_t parseIPv4(const std::string& text) {
  in_addr parsed{};
  return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1 ? parsed.s_addr : 0;
}

}  // namespace

// Owns a PBKDF2 hasher with the configured iteration count. The null work makes the private
// constructor build inline work on that hasher.
Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log)
    : Dispatcher(store, config, log, nullptr,
                 std::make_unique<Pbkdf2Hasher>(config.passwordIterations)) {}

Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log, PasswordWork& work)
    : Dispatcher(store, config, log, &work, nullptr) {}

// Members start in declaration order, so ownHasher_ exists before ownWork_ wraps it, and chat_
// exists before room_ and admin_ take its bans. Without outside work, the work is owned here; with
// it, ownWork_ stays null and the ternary never dereferences it. The public IP comes from
// publicAddress, or from bindAddress when that is empty.
Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log,
                       PasswordWork* work, std::unique_ptr<PasswordHasher> ownHasher)
    // A record shorter than the fields its handler reads never reaches the handler.
    : HallServerHandlers(proto::ShortRecords::Refuse),
      RoomServerHandlers(proto::ShortRecords::Refuse),
      log_(log),
      config_(config),
      ownHasher_(std::move(ownHasher)),
      ownWork_(work ? nullptr : std::make_unique<InlinePasswordWork>(*ownHasher_)),
      rooms_(store),
      sessions_(config, log, drops_),
      limits_(config.limits),
      mics_(streams_),
      context_{store,   rooms_,  config,  log, drops_, sessions_, limits_, work ? *work : *ownWork_,
               mics_, parseIPv4(config.publicAddress.empty() ? config.bindAddress : config.publicAddress)},
      login_(context_),
      hall_(context_),
      chat_(context_),
      room_(context_, chat_.bans()),
      mic_(context_),
      gift_(context_),
      admin_(context_, chat_.bans()) {}

bool Dispatcher::isRoomPort(std::uint16_t port) const {
  return std::find(config_.roomPorts.begin(), config_.roomPorts.end(), port) !=
         config_.roomPorts.end();
}

// A datagram without a readable command is counted as malformed and gets no answer. On a throw,
// the replies gathered so far are discarded, so the sender never gets half an answer; a store
// failure may then add the one failure answer its command has.
std::vector<Datagram> Dispatcher::handle(const Datagram& in, base::TickMs now) {
  Out out;
  auto command = proto::messageCommand(in.data);
  if (!command) {
    ++drops_.malformed;
    return out;
  }
  Request req{in, now, out};
  current_ = &req;
  context_.now = now;
  // This message's failure boundary: whatever a handler throws costs this request only.
  try {
    if (in.localPort == config_.hallPort) {
      routeHall(*command, req);
    } else if (isRoomPort(in.localPort)) {
      routeRoomPort(*command, req);
    } else {
      ++drops_.unknownCommand;
    }
  } catch (const StoreError& e) {
    ++drops_.storeFailures;
    out.clear();
    answerStoreFailure(*command, req);
    log_.error("store failed on command " + std::to_string(*command) + ": " + e.what() + " " +
               who(0, in.ip, in.port));
  } catch (const std::exception& e) {
    ++drops_.handlerFailures;
    out.clear();
    log_.error("handler failed on command " + std::to_string(*command) + ": " + e.what() + " " +
               who(0, in.ip, in.port));
  }
  // current_ pointed at the local req, which dies with this call.
  current_ = nullptr;
  // Inline password work is done by now: its logins are answered with this message.
  finishPasswords(now, out);
  return out;
}

std::vector<Datagram> Dispatcher::finishPasswordWork(base::TickMs now) {
  Out out;
  finishPasswords(now, out);
  return out;
}

// Each outcome that login_ hands back is passed on to gift_ for exchanges. When that throws, only
// that outcome's answers are cleared and counted as a store failure; the other outcomes still go
// out.
void Dispatcher::finishPasswords(base::TickMs now, Out& out) {
  login_.finishPasswordWork(now, out, [&](const HashOutcome& outcome, Out& answers) {
    // Each outcome is its own request: a failure costs that exchange only.
    try {
      gift_.finishPasswordJob(outcome, answers);
    } catch (const std::exception& e) {
      ++drops_.storeFailures;
      answers.clear();
      log_.error(std::string("exchange failed: ") + e.what());
    }
  });
}

void Dispatcher::routeHall(std::uint32_t command, const Request& req) {
  // The room entry is a hall command sent to the room's port; here it is no one's.
  if (command == proto::cmdHallEnterRoom) {
    ++drops_.unknownCommand;
    return;
  }
  countRefusal(HallServerHandlers::dispatchRecord(req.in.data),
               HallServerHandlers::recordFieldsEndOf(command), req);
}

void Dispatcher::routeRoomPort(std::uint32_t command, const Request& req) {
  // The hall's room entry arrives here too: it is sent to the room's line port.
  if (command == proto::cmdHallEnterRoom) {
    countRefusal(HallServerHandlers::dispatchRecord(req.in.data),
                 HallServerHandlers::recordFieldsEndOf(command), req);
    return;
  }
  countRefusal(RoomServerHandlers::dispatchRecord(req.in.data),
               RoomServerHandlers::recordFieldsEndOf(command), req);
}

// Handled counts nothing. Undecodable is split by length: with fieldsEnd 40, a 30-byte message
// counts as too short and a 50-byte one as malformed.
void Dispatcher::countRefusal(proto::DispatchResult result, std::size_t fieldsEnd,
                              const Request& req) {
  switch (result) {
    case proto::DispatchResult::Handled: break;
    case proto::DispatchResult::NotAMessage: ++drops_.malformed; break;
    case proto::DispatchResult::Unrouted: ++drops_.unknownCommand; break;
    case proto::DispatchResult::Undecodable:
      if (req.in.data.size() < fieldsEnd) {
        ++drops_.tooShort;
      } else {
        ++drops_.malformed;
      }
      break;
  }
}

// Only four commands have a failure answer: login, registration and room search on the hall port,
// and room entry on a room port. Any other command that hit a store failure gets no answer.
void Dispatcher::answerStoreFailure(std::uint32_t command, const Request& req) {
  const bool hall = req.in.localPort == config_.hallPort;
  if (hall && command == proto::cmdHallLogin) LoginHandlers::answerLoginFailure(req);
  if (hall && command == proto::cmdRegister) LoginHandlers::answerRegisterFailure(req);
  if (hall && command == proto::cmdHallFindRoom) HallHandlers::answerFindRoomFailure(req);
  if (!hall && command == proto::cmdHallEnterRoom) HallHandlers::answerEnterRoomFailure(req);
}

std::vector<Datagram> Dispatcher::restartNotice(const std::string& reason) {
  log_.info("operator: restart notice to every room");
  return restartNoticeToAll(sessions_, reason);
}

std::optional<std::vector<Datagram>> Dispatcher::roomChanged(std::uint32_t roomId) {
  log_.info("operator: room " + std::to_string(roomId) + " changed");
  return roomChangedNotice(sessions_, rooms_, roomId, context_.publicIP, config_.roomPorts);
}

std::optional<Account> Dispatcher::account(std::int32_t userId) { return context_.store.account(userId); }

std::int32_t Dispatcher::saveProfile(const ProfileChange& change, Out& out) {
  return server::saveProfile(context_.store, sessions_, config_.hallPort, log_, change, out);
}

// The steps run in this order under one catch. A throw skips the later steps until the next tick,
// and whatever the earlier steps put in out is still returned.
std::vector<Datagram> Dispatcher::tick(base::TickMs now) {
  Out out;
  try {
    context_.now = now;
    sessions_.expire(now, out);
    chat_.tick(now, out);
    mic_.tick(now, out);
    gift_.tick(now, out);
    limits_.prune(now);
  } catch (const std::exception& e) {
    ++drops_.handlerFailures;
    log_.error(std::string("time-outs failed: ") + e.what());
  }
  return out;
}

}  // namespace server
