#pragma once
// The program's start-up, shared by main and the window tests: reading the program folder's
// settings, the skin, and the hall's context.

#include <QString>
#include <memory>
#include <string>

#include "session/chat_cfg_login_store.h"
#include "chat/catalogues.h"
#include "config/chat_cfg.h"
#include "config/skin_settings.h"
#include "gui/hall_window.h"
#include "gui/skin_manager.h"
#include "net/packet_cipher.h"
#include "session/hall_shared.h"

namespace app {

// A start-up problem the user must fix; the text says what to do.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process-wide objects, in the order they are made.
struct Program {
  // Throws StartupError when Config.ini is missing or a [LoginServer] line does not decode.
  explicit Program(const std::string& appPath);

  // The hall's context for the credentials in hand. `restart` starts the fresh copy.
  gui::HallContext hallContext(std::int32_t userId, const std::string& passwordDigest,
                               std::function<void()> restart);

  std::string appPath;
  std::unique_ptr<config::ChatCfg> cfg;
  std::unique_ptr<net::PacketCipher> cipher;
  std::unique_ptr<config::SkinSettings> skin;
  std::unique_ptr<gui::SkinManager> skins;
  std::unique_ptr<session::ChatCfgLoginStore> store;
  session::HallShared shared;
  chat::Catalogues catalogues;
};

// Whether a video capture device is present (the own record tells rooms so).
bool hasCamera();

}  // namespace app
