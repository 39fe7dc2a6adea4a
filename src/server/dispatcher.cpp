#include "server/dispatcher.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace server {

namespace {

// What a handler reads: a message of a listed command that is shorter is dropped before
// it gets there; a command that is not listed is not this port's.
struct Route {
  std::uint32_t command;
  std::size_t minBytes;
};

template <std::size_t N>
bool admit(const Route (&routes)[N], std::uint32_t command, std::size_t size,
           DropCounters& drops) {
  const Route* route = std::find_if(std::begin(routes), std::end(routes),
                                    [&](const Route& r) { return r.command == command; });
  if (route == std::end(routes)) {
    ++drops.unknownCommand;
    return false;
  }
  if (size < route->minBytes) {
    ++drops.tooShort;
    return false;
  }
  return true;
}

// Decodes the message as `Record` and hands it to `handler`; a message the reader refuses
// is counted as malformed.
template <typename Record, typename Handler>
void decoded(const Request& req, DropCounters& drops, Handler handler) {
  auto record = proto::read<Record>(req.in.data);
  if (!record) {
    ++drops.malformed;
    return;
  }
  handler(*record);
}

std::uint32_t parseIPv4(const std::string& text) {
  in_addr parsed{};
  return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1 ? parsed.s_addr : 0;
}

}  // namespace

Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log)
    : Dispatcher(store, config, log, nullptr,
                 std::make_unique<Pbkdf2Hasher>(config.passwordIterations)) {}

Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log, PasswordWork& work)
    : Dispatcher(store, config, log, &work, nullptr) {}

Dispatcher::Dispatcher(Store& store, const ServerConfig& config, ServerLog& log,
                       PasswordWork* work, std::unique_ptr<PasswordHasher> ownHasher)
    : log_(log),
      config_(config),
      ownHasher_(std::move(ownHasher)),
      ownWork_(work ? nullptr : std::make_unique<InlinePasswordWork>(*ownHasher_)),
      sessions_(config, log, drops_),
      limits_(config.limits),
      context_{store,   config,  log, drops_, sessions_, limits_, work ? *work : *ownWork_,
               parseIPv4(config.publicAddress.empty() ? config.bindAddress : config.publicAddress)},
      login_(context_),
      hall_(context_),
      room_(context_) {}

bool Dispatcher::isRoomPort(std::uint16_t port) const {
  return std::find(config_.roomPorts.begin(), config_.roomPorts.end(), port) !=
         config_.roomPorts.end();
}

std::vector<Datagram> Dispatcher::handle(const Datagram& in, base::TickMs now) {
  Out out;
  auto command = proto::messageCommand(in.data);
  if (!command) {
    ++drops_.malformed;
    return out;
  }
  Request req{in, now, out};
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
  // Inline password work is done by now: its logins are answered with this message.
  login_.finishPasswordWork(now, out);
  return out;
}

std::vector<Datagram> Dispatcher::finishPasswordWork(base::TickMs now) {
  Out out;
  login_.finishPasswordWork(now, out);
  return out;
}

void Dispatcher::routeHall(std::uint32_t command, const Request& req) {
  static constexpr Route kRoutes[] = {
      {proto::cmdHallProbe, proto::recordFieldsEnd<proto::HallProbe>()},
      {proto::cmdHallLogin, proto::recordFieldsEnd<proto::HallLogin>()},
      {proto::cmdRegister, proto::recordFieldsEnd<proto::Registration>()},
      {proto::cmdHallKeepAlive, proto::recordFieldsEnd<proto::HallKeepAlive>()},
      {proto::cmdHallLogout, proto::recordFieldsEnd<proto::HallLogout>()},
      {proto::cmdHallFindRoom, proto::recordFieldsEnd<proto::HallFindRoom>()},
      {proto::cmdHallWebGame, proto::recordFieldsEnd<proto::HallWebGame>()},
  };
  if (!admit(kRoutes, command, req.in.data.size(), drops_)) return;
  switch (command) {
    case proto::cmdHallProbe:
      decoded<proto::HallProbe>(req, drops_, [&](const auto& m) { login_.onHallProbe(m, req); });
      break;
    case proto::cmdHallLogin:
      decoded<proto::HallLogin>(req, drops_, [&](const auto& m) { login_.onHallLogin(m, req); });
      break;
    case proto::cmdRegister:
      decoded<proto::Registration>(req, drops_, [&](const auto& m) { login_.onRegister(m, req); });
      break;
    case proto::cmdHallKeepAlive:
      decoded<proto::HallKeepAlive>(req, drops_, [&](const auto& m) { hall_.onHallKeepAlive(m, req); });
      break;
    case proto::cmdHallLogout:
      decoded<proto::HallLogout>(req, drops_, [&](const auto& m) { hall_.onHallLogout(m, req); });
      break;
    case proto::cmdHallFindRoom:
      decoded<proto::HallFindRoom>(req, drops_, [&](const auto& m) { hall_.onHallFindRoom(m, req); });
      break;
    case proto::cmdHallWebGame:
      decoded<proto::HallWebGame>(req, drops_, [&](const auto& m) { hall_.onHallWebGame(m, req); });
      break;
    default: break;
  }
}

void Dispatcher::routeRoomPort(std::uint32_t command, const Request& req) {
  // The hall's room entry arrives here too: it is sent to the room's line port.
  static constexpr Route kRoutes[] = {
      {proto::cmdHallEnterRoom, proto::recordFieldsEnd<proto::HallEnterRoom>()},
      {proto::cmdRoomJoin, proto::recordFieldsEnd<proto::RoomJoin>()},
      {proto::cmdRoomKeepAlive, proto::room_prefix_layout::kSize},
      {proto::cmdRoomLeave, proto::room_prefix_layout::kSize},
  };
  if (!admit(kRoutes, command, req.in.data.size(), drops_)) return;
  switch (command) {
    case proto::cmdHallEnterRoom:
      decoded<proto::HallEnterRoom>(req, drops_, [&](const auto& m) { hall_.onHallEnterRoom(m, req); });
      break;
    case proto::cmdRoomJoin:
      decoded<proto::RoomJoin>(req, drops_, [&](const auto& m) { room_.onRoomJoin(m, req); });
      break;
    case proto::cmdRoomKeepAlive:
      decoded<proto::RoomKeepAlive>(req, drops_, [&](const auto& m) { room_.onRoomKeepAlive(m, req); });
      break;
    case proto::cmdRoomLeave:
      decoded<proto::RoomLeave>(req, drops_, [&](const auto& m) { room_.onRoomLeave(m, req); });
      break;
    default: break;
  }
}

void Dispatcher::answerStoreFailure(std::uint32_t command, const Request& req) {
  const bool hall = req.in.localPort == config_.hallPort;
  if (hall && command == proto::cmdHallLogin) LoginHandlers::answerLoginFailure(req);
  if (hall && command == proto::cmdRegister) LoginHandlers::answerRegisterFailure(req);
  if (hall && command == proto::cmdHallFindRoom) HallHandlers::answerFindRoomFailure(req);
  if (!hall && command == proto::cmdHallEnterRoom) HallHandlers::answerEnterRoomFailure(req);
}

std::vector<Datagram> Dispatcher::tick(base::TickMs now) {
  Out out;
  try {
    sessions_.expire(now, out);
    limits_.prune(now);
  } catch (const std::exception& e) {
    ++drops_.handlerFailures;
    log_.error(std::string("time-outs failed: ") + e.what());
  }
  return out;
}

}  // namespace server
