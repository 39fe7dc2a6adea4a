#pragma once
// The hall side of roomcli: logs in with the hall session, keeps it, and enters a room
// through the hall's room link, printing what the hall tells its window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "config/chat_cfg.h"
#include "net/packet_cipher.h"
#include "session/hall/chat_cfg_login_store.h"
#include "session/hall/hall_driver.h"
#include "session/hall/hall_view.h"
#include "proto/room_id.h"

namespace roomcli {

class PrintingHallView;

class Hall {
 public:
  // `home` empty: a private temporary program folder; `server` empty: Config.ini's servers.
  Hall(const std::string& home, const std::string& server, const std::string& roomPassword);
  ~Hall();
  Hall(const Hall&) = delete;
  Hall& operator=(const Hall&) = delete;

  // Logs in and waits (stepping) for the hall page; false on failure.
  bool login(std::int32_t userId, const std::string& password);
  // Asks the hall for the room and waits for its entry; nullopt on refusal or time-out.
  std::optional<session::RoomEntry> enterRoom(proto::RoomId roomId);
  // One 100 ms step of the hall.
  void step();
  bool failed() const;

  const net::PacketCipher& cipher() const { return *cipher_; }
  std::int32_t clientId() const { return cfg_->clientId; }
  const std::string& adapterAddress() const { return settings_.adapterAddress; }
  int keepAliveAnswers() const;

 private:
  template <typename Done>
  bool stepUntil(int ms, Done done);

  std::unique_ptr<config::ChatCfg> cfg_;
  std::unique_ptr<net::PacketCipher> cipher_;
  std::unique_ptr<PrintingHallView> view_;
  std::unique_ptr<session::ChatCfgLoginStore> store_;
  session::LoginSettings settings_;
  session::HallShared shared_;
  std::unique_ptr<session::HallDriver> driver_;
};

}  // namespace roomcli
