#include "server/server_loop.h"

#include <arpa/inet.h>

#include <chrono>
#include <stdexcept>

#include "proto/record.h"

namespace server {

ServerLoop::ServerLoop(const ServerConfig& config, Store& store, ServerLog& log,
                       const net::PacketCipher& cipher)
    : config_(config), log_(log), cipher_(cipher), dispatcher_(store, config, log) {}

ServerLoop::~ServerLoop() { shutdown(); }

void ServerLoop::start() {
  in_addr bind{};
  if (::inet_pton(AF_INET, config_.bindAddress.c_str(), &bind) != 1) {
    throw std::runtime_error("BindAddress is not an IPv4 address: " + config_.bindAddress);
  }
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
  for (auto& listener : listeners_) {
    listener->pump = std::thread([this, l = listener.get()] { pump(*l); });
  }
  log_.info("listening on " + config_.bindAddress + " hall port " +
            std::to_string(config_.hallPort) + ", room ports " +
            std::to_string(config_.roomPorts[0]) + " " + std::to_string(config_.roomPorts[1]) +
            " " + std::to_string(config_.roomPorts[2]));
}

void ServerLoop::pump(Listener& listener) {
  while (!stopping_.load()) {
    auto message = listener.channel->waitForMessage(200);
    if (!message) continue;
    {
      std::lock_guard guard(lock_);
      inbound_.push_back(Datagram{listener.port, message->ip, message->port,
                                  std::move(message->data)});
    }
    arrived_.notify_one();
  }
}

void ServerLoop::sendAll(const std::vector<Datagram>& out) {
  for (const Datagram& d : out) {
    for (auto& listener : listeners_) {
      if (listener->port == d.localPort) listener->channel->send(d.ip, d.port, d.data);
    }
  }
}

void ServerLoop::run(const std::atomic<bool>& stop) {
  base::SystemClock& clock = base::SystemClock::instance();
  base::TickMs lastTransportTick = clock.now();
  base::TickMs lastSessionTick = clock.now();
  while (!stop.load()) {
    std::deque<Datagram> batch;
    {
      std::unique_lock guard(lock_);
      arrived_.wait_for(guard, std::chrono::milliseconds(100), [&] { return !inbound_.empty(); });
      batch.swap(inbound_);
    }
    for (const Datagram& in : batch) sendAll(dispatcher_.handle(in, clock.now()));
    base::TickMs now = clock.now();
    if (base::elapsedMs(now, lastTransportTick) >= 500) {
      for (auto& listener : listeners_) listener->channel->tick(now);
      lastTransportTick = now;
    }
    if (base::elapsedMs(now, lastSessionTick) >= 1000) {
      sendAll(dispatcher_.tick(now));
      lastSessionTick = now;
    }
  }
  const DropCounters& d = dispatcher_.drops();
  log_.info("stopping; dropped malformed=" + std::to_string(d.malformed) +
            " short=" + std::to_string(d.tooShort) + " bad-session=" +
            std::to_string(d.badSession) + " unknown=" + std::to_string(d.unknownCommand));
}

void ServerLoop::shutdown() {
  stopping_.store(true);
  for (auto& listener : listeners_) {
    if (listener->pump.joinable()) listener->pump.join();
    listener->channel->setActive(false);
  }
  listeners_.clear();
}

}  // namespace server
