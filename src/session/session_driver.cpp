#include "session/session_driver.h"

#include "proto/record.h"

namespace session {

PeerCheck onlyFrom(std::uint32_t ip, std::uint16_t port) {
  return [ip, port](std::uint32_t fromIp, std::uint16_t fromPort, std::span<const std::uint8_t>) {
    return ip != 0 && fromIp == ip && fromPort == port;
  };
}

SessionDriver::SessionDriver(const net::PacketCipher& cipher, const base::Clock& clock,
                             PeerCheck believe, MessageSink deliver)
    : channel_(std::make_unique<net::MessageChannel>(cipher, proto::isMessage, clock)),
      believe_(std::move(believe)),
      deliver_(std::move(deliver)) {}

SessionDriver::~SessionDriver() {
  stop();
}

void SessionDriver::start(base::TickMs now) {
  channel_->setActive(true);
  lastTransportStep_ = now;
}

void SessionDriver::stop() {
  channel_->setActive(false);
  channel_->clear();
}

std::size_t SessionDriver::step(base::TickMs now) {
  if (base::elapsedMs(now, lastTransportStep_) >= kTransportStepMs) {
    lastTransportStep_ = now;
    channel_->tick(now);
  }
  auto batch = channel_->takeBatch(kMaxMessagesPerStep);
  for (auto& message : batch) {
    if (!believe_ || !believe_(message.ip, message.port, message.data)) {
      ++droppedFromStrangers_;
      continue;
    }
    deliver_(now, message.ip, message.port, message.data);
  }
  const std::size_t taken = batch.size();
  return taken;
}

void SessionDriver::send(std::uint32_t ip, std::uint16_t port,
                         std::span<const std::uint8_t> record) {
  // On Linux a datagram to 0.0.0.0 reaches this machine: an address that did not resolve
  // names no server.
  if (ip == 0) return;
  channel_->send(ip, port, record);
}

RecordSender SessionDriver::sender() {
  return [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record) {
    send(ip, port, record);
  };
}

}  // namespace session
