#include "session/hall/register_exchange.h"

#include <algorithm>

namespace session {

RegisterExchange::RegisterExchange(std::vector<std::uint32_t> loginServers,
                                   std::string adapterAddress, RegisterView& view,
                                   RecordSender send)
    : servers_(std::move(loginServers)), adapter_(std::move(adapterAddress)), view_(view),
      send_(std::move(send)) {}

void RegisterExchange::start(base::TickMs now, proto::Registration form) {
  form_ = std::move(form);
  form_.userId = 0;
  counter_ = 0;
  asked_.clear();
  lastStep_ = now;
  running_ = true;
}

void RegisterExchange::tick(base::TickMs now) {
  if (!running_ || base::elapsedMs(now, lastStep_) < kRetryMs) return;
  lastStep_ = now;
  // An entry that did not resolve (address 0) keeps its place but is never sent to: the
  // next server is asked at once.
  while (counter_ < static_cast<int>(servers_.size()) &&
         servers_[static_cast<std::size_t>(counter_)] == 0) {
    ++counter_;
  }
  if (counter_ < static_cast<int>(servers_.size())) {
    const std::uint32_t ip = servers_[static_cast<std::size_t>(counter_)];
    form_.adapter = adapter_;
    asked_.push_back(ip);
    send_(ip, kHallPort, proto::build(form_));
    ++counter_;
    return;
  }
  stop();
  view_.registrationFailed("注册失败！");
}

bool RegisterExchange::wasAsked(std::uint32_t ip, std::uint16_t port) const {
  return port == kHallPort && std::find(asked_.begin(), asked_.end(), ip) != asked_.end();
}

void RegisterExchange::dispatch(std::span<const std::uint8_t> record) {
  // A late answer still counts: the server has registered the user, who must learn the id.
  if (asked_.empty()) return;
  auto ack = proto::read<proto::RegisterAck>(record);
  if (!ack) return;
  stop();
  if (ack->result != 0) {
    view_.registrationFailed("注册失败！");
    return;
  }
  view_.registered(ack->newUserId, "请牢记您的ID：" + std::to_string(ack->newUserId));
}

}  // namespace session
