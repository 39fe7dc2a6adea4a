#pragma once
// Finding a live login server and logging in: probe every login server at once and twice
// more 3 s apart, take the first answer as the hall server, send the login, and take over the
// login reply. Runs inside the hall session from the hall window's creation.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/hall_records.h"
#include "session/hall/hall_shared.h"
#include "session/hall/hall_view.h"
#include "session/hall/login_store.h"

namespace session {

// Sends one plain record to ip:port (network-order IPv4, host-order port); the channel
// enciphers it and sends it reliably.
using RecordSender =
    std::function<void(std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record)>;

constexpr std::uint16_t kHallPort = 23456;

struct LoginSettings {
  std::vector<std::uint32_t> loginServers;  // network order; 0 for a host that did not resolve
  std::string siteName;
  std::string adapterAddress;  // 12 uppercase hex digits or empty
  bool hasCamera = false;
  // Whether the login dialog's box was checked, and the password as typed there.
  bool rememberPassword = false;
  std::string typedPassword;
  std::uint32_t randomSeed = 0;
  // The program folder (trailing '/'), where the hall reads UserLevel.ini; empty: no entry
  // templates are read.
  std::string programFolder;
};

class LoginExchange {
 public:
  enum class State { Invalid = 0, Probing, Connected, LoggedIn, Failed };
  static constexpr base::TickMs kProbeIntervalMs = 3000;
  static constexpr int kProbeRounds = 3;

  LoginExchange(LoginSettings settings, HallShared& shared, HallView& view, LoginStore& store,
                RecordSender send);

  // Sends the first probe round with the credentials already in the shared own record.
  void start(base::TickMs now);
  void tick(base::TickMs now);

  // Whether ip:port is a configured login server: the only senders whose probe answers
  // count. An entry of 0 (a host that did not resolve) matches nothing.
  bool isLoginServer(std::uint32_t ip, std::uint16_t port) const;
  // A probe answer from ip (the datagram's sender). Returns whether it was taken.
  bool onProbeAck(base::TickMs now, std::uint32_t ip);
  // The login reply, decoded.
  void onLoginAck(const proto::HallLoginAck& reply);

  State state() const { return state_; }
  bool connected() const { return state_ == State::Connected || state_ == State::LoggedIn; }
  std::uint32_t serverIp() const { return serverIp_; }
  int probeRoundsSent() const { return roundsSent_; }
  const std::string& hallPageUrl() const { return hallPageUrl_; }

 private:
  void sendProbeRound(base::TickMs now);
  void sendLogin(base::TickMs now);
  void applyTitles();

  LoginSettings settings_;
  HallShared& shared_;
  HallView& view_;
  LoginStore& store_;
  RecordSender send_;

  State state_ = State::Invalid;
  int roundsSent_ = 0;
  base::TickMs lastRoundTick_ = 0;
  std::uint32_t serverIp_ = 0;
  std::string hallPageUrl_;
};

}  // namespace session
