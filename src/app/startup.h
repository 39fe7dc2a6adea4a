#pragma once
// The program's start-up, shared by main and the window tests: reading the program folder's
// settings, the skin, and the hall's context.

#include <QString>
#include <memory>
#include <string>

#include "session/hall/chat_cfg_login_store.h"
#include "chat/catalogues.h"
#include "config/chat_cfg.h"
#include "config/skin_settings.h"
#include "gifts/gift_show_launcher.h"
#include "gui/hall_window.h"
#include "gui/skin_manager.h"
#include "media/audio/audio_config.h"
#include "media/audio/audio_play_manage.h"
#include "media/audio/audio_set.h"
#include "net/packet_cipher.h"
#include "session/hall/hall_shared.h"
#include "session/users/ip_location.h"

namespace app {

// A start-up problem the user must fix; the text says what to do.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process-wide objects, in the order they are made; freed in reverse.
struct Program {
  // Throws StartupError when Config.ini is missing or a [LoginServer] line does not decode.
  explicit Program(const std::string& appPath);
  // Ends the media log's writer after everything that writes to it has gone.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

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
  // The gift, seal and emotion catalogues and the flower and fun-word lists: made empty
  // here, loaded by the hall after the first login.
  chat::Catalogues catalogues;
  // The room's sound: the device choices of Config.ini, the mixer lines, and the owner of
  // every player the rooms open.
  std::unique_ptr<media::AudioConfig> audioConfig;
  std::unique_ptr<media::AudioSet> audioSet;
  media::AudioPlayManage* players = nullptr;
  // Where a user's address is: the data file `IPDataFile` names (none: every place empty).
  std::unique_ptr<session::IpLocation> ipLocation;
  // The outside gift players (effect player, GiftPlayer): one of each at most, for every room;
  // freed before the log so that ending them can still be logged.
  std::unique_ptr<gifts::GiftShowLauncher> giftShows;
};

// Whether a video capture device is present (the own record tells rooms so).
bool hasCamera();

}  // namespace app
