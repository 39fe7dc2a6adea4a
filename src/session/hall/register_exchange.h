#pragma once
// The registration request: the form goes to one login server every 2 s, in the order they
// are configured, until one answers or every server was tried.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/hall_records.h"
#include "session/hall/login_exchange.h"

namespace session {

class RegisterView {
 public:
  virtual ~RegisterView() = default;
  // "注册失败！" and the button enabled again.
  virtual void registrationFailed(const std::string& text) = 0;
  // "请牢记您的ID：%d", then the dialog closes with OK.
  virtual void registered(std::int32_t newUserId, const std::string& text) = 0;
};

class RegisterExchange {
 public:
  static constexpr base::TickMs kRetryMs = 2000;

  RegisterExchange(std::vector<std::uint32_t> loginServers, std::string adapterAddress,
                   RegisterView& view, RecordSender send);

  // The form was checked: the first request leaves on the first 2 s step.
  void start(base::TickMs now, proto::Registration form);
  void tick(base::TickMs now);
  // Whether ip:port is a login server this request was sent to: the only senders whose
  // answer counts (a late answer from an earlier server still does).
  bool wasAsked(std::uint32_t ip, std::uint16_t port) const;
  // One received message from a server asked; only the registration answer is used.
  void dispatch(std::span<const std::uint8_t> record);

  bool running() const { return running_; }
  int requestsSent() const { return static_cast<int>(asked_.size()); }

 private:
  void stop() { running_ = false; }

  std::vector<std::uint32_t> servers_;
  std::string adapter_;
  RegisterView& view_;
  RecordSender send_;
  proto::Registration form_;
  bool running_ = false;
  int counter_ = 0;
  std::vector<std::uint32_t> asked_;
  base::TickMs lastStep_ = 0;
};

}  // namespace session
