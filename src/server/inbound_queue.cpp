/*
 * Two bounded lanes. push sorts a message by its command, and unauthenticatedOf_ counts how many
 * messages each address has queued in the second lane. takeBatch empties the session lane, then
 * takes up to a slice from the other lane, lowering those counts. An address therefore stays in
 * the map only while it has messages queued.
 */
#include "server/inbound_queue.h"

#include "proto/commands.h"
#include "proto/message.h"

#include <algorithm>

namespace server {

InboundQueue::InboundQueue(std::uint16_t hallPort, std::size_t maxSession,
                           std::size_t maxUnauthenticated, std::size_t unauthenticatedPerAddress,
                           std::size_t unauthenticatedPerBatch)
    : hallPort_(hallPort),
      maxSession_(maxSession),
      maxUnauthenticated_(maxUnauthenticated),
      unauthenticatedPerAddress_(unauthenticatedPerAddress),
      unauthenticatedPerBatch_(unauthenticatedPerBatch) {}

// A message on another port, or one whose command cannot be read, goes to the session lane.
bool InboundQueue::isUnauthenticated(const Datagram& message) const {
  if (message.localPort != hallPort_) return false;
  auto command = proto::messageCommand(message.data);
  return command && (*command == proto::cmdHallProbe || *command == proto::cmdHallLogin ||
                     *command == proto::cmdRegister);
}

bool InboundQueue::push(Datagram message) {
  if (!isUnauthenticated(message)) {
    if (session_.size() >= maxSession_) {
      ++shedSession_;
      return false;
    }
    session_.push_back(std::move(message));
    return true;
  }
  // With 16 per address, a 17th login from an address that already has 16 queued is shed, even
  // when the lane holds far fewer than its total cap.
  auto held = unauthenticatedOf_.find(message.ip);
  if (unauthenticated_.size() >= maxUnauthenticated_ ||
      (held != unauthenticatedOf_.end() && held->second >= unauthenticatedPerAddress_)) {
    ++shedUnauthenticated_;
    return false;
  }
  ++unauthenticatedOf_[message.ip];
  unauthenticated_.push_back(std::move(message));
  return true;
}

std::vector<Datagram> InboundQueue::takeBatch() {
  std::vector<Datagram> batch;
  batch.reserve(session_.size() + std::min(unauthenticated_.size(), unauthenticatedPerBatch_));
  for (auto& m : session_) batch.push_back(std::move(m));
  session_.clear();
  // The oldest go first: with 8 waiting and a slice of 5, five are taken and three wait for the
  // next batch.
  for (std::size_t i = 0; i < unauthenticatedPerBatch_ && !unauthenticated_.empty(); ++i) {
    auto held = unauthenticatedOf_.find(unauthenticated_.front().ip);
    // push counted every queued message, so the entry exists. Erasing it at zero keeps the map
    // limited to addresses that still have messages queued.
    if (--held->second == 0) unauthenticatedOf_.erase(held);
    batch.push_back(std::move(unauthenticated_.front()));
    unauthenticated_.pop_front();
  }
  return batch;
}

}  // namespace server
