#include "server/inbound_queue.h"

#include "proto/commands.h"
#include "proto/message.h"

namespace server {

InboundQueue::InboundQueue(std::uint16_t hallPort, std::size_t maxSession,
                           std::size_t maxUnauthenticated, std::size_t unauthenticatedPerBatch)
    : hallPort_(hallPort),
      maxSession_(maxSession),
      maxUnauthenticated_(maxUnauthenticated),
      unauthenticatedPerBatch_(unauthenticatedPerBatch) {}

bool InboundQueue::isUnauthenticated(const Datagram& message) const {
  if (message.localPort != hallPort_) return false;
  auto command = proto::messageCommand(message.data);
  return command && (*command == proto::cmdHallProbe || *command == proto::cmdHallLogin ||
                     *command == proto::cmdRegister);
}

bool InboundQueue::push(Datagram message) {
  bool unauthenticated = isUnauthenticated(message);
  auto& lane = unauthenticated ? unauthenticated_ : session_;
  if (lane.size() >= (unauthenticated ? maxUnauthenticated_ : maxSession_)) {
    ++(unauthenticated ? shedUnauthenticated_ : shedSession_);
    return false;
  }
  lane.push_back(std::move(message));
  return true;
}

std::vector<Datagram> InboundQueue::takeBatch() {
  std::vector<Datagram> batch;
  batch.reserve(session_.size() + std::min(unauthenticated_.size(), unauthenticatedPerBatch_));
  for (auto& m : session_) batch.push_back(std::move(m));
  session_.clear();
  for (std::size_t i = 0; i < unauthenticatedPerBatch_ && !unauthenticated_.empty(); ++i) {
    batch.push_back(std::move(unauthenticated_.front()));
    unauthenticated_.pop_front();
  }
  return batch;
}

}  // namespace server
