/*
 * Runs the network shell around the dispatcher. start binds one message channel per hall and room
 * port and gives each a pump thread, which only pushes datagrams into the shared inbound queue
 * under lock_ and wakes the loop. run, on the caller's thread, waits on arrived_, swaps out
 * everything queued, then handles page jobs, operator commands, incoming datagrams and finished
 * password work in that order. Each answer goes out through the listener whose port matches. Other
 * threads reach the dispatcher through runOnLoop and runControl, which queue a job carrying a
 * promise and wait up to 5 s. shutdown fails the queued jobs, drops the side services and joins
 * the pumps.
 */
#include "server/server_loop.h"

#include <arpa/inet.h>

#include <chrono>
#include <stdexcept>

#include "proto/record.h"
#include "server/hall/web_game_list.h"

namespace server {

// Lets the profile page, which calls from its own thread, read and save accounts by running each
// dispatcher call on the loop's thread through runOnLoop.
class ServerLoop::PageAccounts final : public ProfileAccounts {
 public:
  explicit PageAccounts(ServerLoop& loop) : loop_(loop) {}
  std::optional<Account> account(std::int32_t userId) override {
    // The slot is shared with the job, so it stays valid even if runOnLoop times out and throws
    // while the job is still queued and later writes into it.
    auto found = std::make_shared<std::optional<Account>>();
    loop_.runOnLoop([this, found, userId](Out&) { *found = loop_.dispatcher_.account(userId); });
    return *found;
  }
  std::int32_t save(const ProfileChange& change) override {
    auto result = std::make_shared<std::int32_t>(kProfileNotSaved);
    // The change is captured by value because the caller's reference may be gone by the time a
    // late job runs.
    loop_.runOnLoop([this, result, change](Out& out) { *result = loop_.dispatcher_.saveProfile(change, out); });
    return *result;
  }

 private:
  ServerLoop& loop_;
};

// Members are built in declaration order, not in the order of this list: inbound_, then hasher_,
// then passwords_ (which uses hasher_), then dispatcher_ (which uses passwords_).
ServerLoop::ServerLoop(const ServerConfig& config, Store& store, ServerLog& log,
                       const net::PacketCipher& cipher)
    : config_(config),
      store_(store),
      log_(log),
      cipher_(cipher),
      inbound_(config.hallPort, config.limits.inboundQueue, config.limits.inboundUnauthenticated,
               config.limits.inboundUnauthenticatedPerAddress, config.limits.hashQueue),
      hasher_(config.passwordIterations),
      passwords_(hasher_, config.limits.hashThreads, config.limits.hashQueue,
                 [this] {
                   {
                     // Runs on a password worker thread. The flag is set under lock_ so that run's
                     // wait predicate sees it. Several completions that land before the loop looks
                     // fold into one flag.
                     std::lock_guard guard(lock_);
                     passwordsDone_ = true;
                   }
                   arrived_.notify_one();
                 }),
      dispatcher_(store, config, log, passwords_) {}

// shutdown joins the pumps and drops the side services before the members they use are destroyed.
ServerLoop::~ServerLoop() { shutdown(); }

void ServerLoop::start() {
  in_addr bind{};
  if (::inet_pton(AF_INET, config_.bindAddress.c_str(), &bind) != 1) {
    throw std::runtime_error("BindAddress is not an IPv4 address: " + config_.bindAddress);
  }
  // The hall port comes first, then the room ports in their configured order. Each port gets its
  // own listener so that answers can leave from the port the peer wrote to.
  std::vector<std::uint16_t> ports{config_.hallPort};
  ports.insert(ports.end(), config_.roomPorts.begin(), config_.roomPorts.end());
  for (std::uint16_t port : ports) {
    auto listener = std::make_unique<Listener>();
    listener->port = port;
    listener->channel = std::make_unique<net::MessageChannel>(cipher_, proto::isMessage);
    listener->channel->udp().setLocalPort(port);
    listener->channel->udp().setBindAddress(bind.s_addr);
    listener->channel->setActive(true);
    listeners_.push_back(std::move(listener));
  }
  if (!config_.controlSocket.empty()) {
    // Without its socket the server still serves its users; the operator reads why here.
    try {
      control_ = std::make_unique<ControlSocket>(
          config_.controlSocket, [this](const ControlCommand& c) { return runControl(c); }, log_);
    } catch (const std::exception& e) {
      log_.error(std::string("no operator commands: ") + e.what());
    }
  }
  // A port of 0 leaves the media gate off; the profile page below follows the same rule.
  if (config_.mediaGatePort != 0) {
    mediaGate_ = std::make_unique<MediaGate>(dispatcher_.streamGrants(), log_);
    mediaGate_->start(config_.mediaGatePort);
  }
  if (config_.profilePort != 0) {
    pageAccounts_ = std::make_unique<PageAccounts>(*this);
    profilePage_ = std::make_unique<ProfilePage>(*pageAccounts_, hasher_, base::SystemClock::instance(), log_,
                                                 config_.limits.profilePerUser);
    // Keeps what start returns, which profilePort() reports.
    profilePort_ = profilePage_->start(config_.profilePort);
  }
  // Each pump holds a raw Listener pointer. It stays valid because listeners_ holds unique_ptrs
  // and is cleared only after every pump has been joined.
  for (auto& listener : listeners_) {
    listener->pump = std::thread([this, l = listener.get()] { pump(*l); });
  }
  // Room ports are read by index 0 to 2, so the configuration must supply three of them.
  log_.info("listening on " + config_.bindAddress + " hall port " +
            std::to_string(config_.hallPort) + ", room ports " +
            std::to_string(config_.roomPorts[0]) + " " + std::to_string(config_.roomPorts[1]) +
            " " + std::to_string(config_.roomPorts[2]));
}

void ServerLoop::pump(Listener& listener) {
  // Each wait lasts at most 200 ms, so a stop set by shutdown is noticed within about that time
  // even when no traffic arrives.
  while (!stopping_.load()) {
    auto message = listener.channel->waitForMessage(200);
    if (!message) continue;
    bool queued = false;
    {
      std::lock_guard guard(lock_);
      // push may refuse the datagram under the queue's own caps. The loop is woken only for a
      // datagram that was kept.
      queued = inbound_.push(Datagram{listener.port, message->ip, message->port,
                                      std::move(message->data)});
    }
    if (queued) arrived_.notify_one();
  }
}

void ServerLoop::sendAll(const std::vector<Datagram>& out) {
  // A datagram goes out only through the listener bound to its localPort. One naming a port that
  // is not listened on is sent nowhere.
  for (const Datagram& d : out) {
    for (auto& listener : listeners_) {
      if (listener->port == d.localPort) listener->channel->send(d.ip, d.port, d.data);
    }
  }
}

// stopping_ is checked under lock_, so a command either lands before shutdown drains controls_ and
// gets its answer there, or is refused here. It cannot be queued and then left unanswered.
std::string ServerLoop::runControl(const ControlCommand& command) {
  auto job = std::make_shared<ControlJob>();
  job->command = command;
  std::future<std::string> answer = job->answer.get_future();
  {
    std::lock_guard guard(lock_);
    if (stopping_.load()) return "error: the server is stopping";
    controls_.push_back(job);
  }
  arrived_.notify_one();
  // On a time-out the job stays queued and is still carried out later. Its promise, kept alive by
  // the shared pointer, is simply never read.
  if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    return "error: the server did not get to it in 5 s; try again";
  }
  return answer.get();
}

void ServerLoop::runOnLoop(std::function<void(Out&)> work) {
  auto job = std::make_shared<LoopJob>();
  job->work = std::move(work);
  std::future<void> done = job->done.get_future();
  {
    std::lock_guard guard(lock_);
    // The same lock-and-check as runControl: a job is either refused here or failed by shutdown,
    // never stranded.
    if (stopping_.load()) throw std::runtime_error("the server is stopping");
    jobs_.push_back(job);
  }
  arrived_.notify_one();
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    throw std::runtime_error("the server did not get to it in 5 s");
  }
  // get rethrows whatever work threw, which the loop stored with set_exception.
  done.get();
}

// Any std::exception from the dispatcher or the store becomes an "error: …" answer plus a log
// line, so a failing command does not escape into run and stop the loop.
std::string ServerLoop::carryOut(const ControlCommand& command) {
  try {
    switch (command.kind) {
      case ControlCommand::Kind::RestartNotice: {
        auto out = dispatcher_.restartNotice(command.reason);
        sendAll(out);
        // The count reported is the number of datagrams built, one per member told.
        return "ok: restart notice sent to " + std::to_string(out.size()) + " members";
      }
      case ControlCommand::Kind::RoomChanged: {
        auto out = dispatcher_.roomChanged(command.roomId);
        if (!out) return "error: no room " + std::to_string(command.roomId) + " in the database";
        sendAll(*out);
        return "ok: room " + std::to_string(command.roomId) + " sent to " +
               std::to_string(out->size()) + " members";
      }
      case ControlCommand::Kind::WebGames:
        return webGameList(store_.webGameReports(command.count));
      case ControlCommand::Kind::None: break;
    }
  } catch (const std::exception& e) {
    log_.error(std::string("operator command failed: ") + e.what());
    return std::string("error: ") + e.what();
  }
  // Reached for Kind::None, which breaks out of the switch.
  return "error: nothing to do";
}

void ServerLoop::run(const std::atomic<bool>& stop) {
  base::SystemClock& clock = base::SystemClock::instance();
  // Both timers start at now, so the first transport step comes after 500 ms and the first
  // dispatcher tick after 1 s.
  base::TickMs lastTransportTick = clock.now();
  base::TickMs lastSessionTick = clock.now();
  while (!stop.load()) {
    std::vector<Datagram> batch;
    bool passwordsDone = false;
    std::deque<std::shared_ptr<ControlJob>> controls;
    std::deque<std::shared_ptr<LoopJob>> jobs;
    {
      std::unique_lock guard(lock_);
      // Wakes on any queued work, or after at most 100 ms, so the timed steps below still run when
      // nothing arrives.
      arrived_.wait_for(guard, std::chrono::milliseconds(100), [&] {
        return !inbound_.empty() || passwordsDone_ || !controls_.empty() || !jobs_.empty();
      });
      batch = inbound_.takeBatch();
      // Swapping with the cleared local reads and resets the flag in one step under the lock. A
      // completion signalled after this point sets it again for the next round.
      std::swap(passwordsDone, passwordsDone_);
      std::swap(controls, controls_);
      std::swap(jobs, jobs_);
    }
    // Jobs run before commands and datagrams. A job's Out is sent even when the job threw, and the
    // exception goes back to the waiting thread.
    for (auto& job : jobs) {
      Out out;
      try {
        job->work(out);
        job->done.set_value();
      } catch (...) {
        job->done.set_exception(std::current_exception());
      }
      sendAll(out);
    }
    for (auto& job : controls) job->answer.set_value(carryOut(job->command));
    // Each datagram is dispatched with the time it is handled, not the time it arrived, and its
    // answers are sent before the next datagram is handled.
    for (const Datagram& in : batch) sendAll(dispatcher_.handle(in, clock.now()));
    // Runs once per round, however many hashes completed since the last round.
    if (passwordsDone) sendAll(dispatcher_.finishPasswordWork(clock.now()));
    base::TickMs now = clock.now();
    // The timed steps use the time after the batch, so a long batch delays them instead of
    // skipping them. For example, a batch ending 520 ms after the last step runs the step then,
    // and the count restarts from that moment.
    if (base::elapsedMs(now, lastTransportTick) >= 500) {
      for (auto& listener : listeners_) listener->channel->tick(now);
      lastTransportTick = now;
    }
    if (base::elapsedMs(now, lastSessionTick) >= 1000) {
      sendAll(dispatcher_.tick(now));
      lastSessionTick = now;
    }
  }
  // The inbound queue's shed counts are read under lock_ because the pumps are still running until
  // shutdown.
  const DropCounters& d = dispatcher_.drops();
  std::uint64_t shedSession = 0, shedUnauthenticated = 0;
  {
    std::lock_guard guard(lock_);
    shedSession = inbound_.shedSession();
    shedUnauthenticated = inbound_.shedUnauthenticated();
  }
  log_.info("stopping; dropped malformed=" + std::to_string(d.malformed) +
            " short=" + std::to_string(d.tooShort) + " bad-session=" +
            std::to_string(d.badSession) + " unknown=" + std::to_string(d.unknownCommand) +
            " rate-limited=" + std::to_string(d.rateLimited) + " over-cap=" +
            std::to_string(d.overCap) + " shed=" + std::to_string(d.shed) +
            " queue-shed=" + std::to_string(shedUnauthenticated) + "/" +
            std::to_string(shedSession) + " store-failures=" + std::to_string(d.storeFailures) +
            " handler-failures=" + std::to_string(d.handlerFailures));
}

// Queued commands get a stopping answer and queued jobs a stopping exception, so no waiting thread
// blocks for its full 5 s.
void ServerLoop::shutdown() {
  {
    std::lock_guard guard(lock_);
    stopping_.store(true);
    for (auto& job : controls_) job->answer.set_value("error: the server is stopping");
    controls_.clear();
    for (auto& job : jobs_) job->done.set_exception(std::make_exception_ptr(std::runtime_error("the server is stopping")));
    jobs_.clear();
  }
  // stopping_ is already set, so new commands and page jobs are refused at the door while these
  // services are dropped.
  control_.reset();
  profilePage_.reset();
  mediaGate_.reset();
  for (auto& listener : listeners_) {
    // A listener whose pump was never spawned, because start threw first, is not joined.
    if (listener->pump.joinable()) listener->pump.join();
    listener->channel->setActive(false);
  }
  listeners_.clear();
}

}  // namespace server
