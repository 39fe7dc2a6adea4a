#pragma once
// What every room window borrows from the process: the program folder, the cipher, the
// settings, the shared hall data and the objects made once at start-up (catalogues and word
// lists, audio configuration and devices, the player manager, the IP location). The program
// owns them all and outlives every window; a pointer left empty means the window goes
// without (tests that need no sound give none).

#include <QString>
#include <cstdint>
#include <string>

namespace net {
class PacketCipher;
}  // namespace net
namespace config {
class ChatCfg;
}  // namespace config
namespace chat {
class Catalogues;
}  // namespace chat
namespace media {
class AudioConfig;
class AudioSet;
class AudioPlayManage;
}  // namespace media
namespace gifts {
class GiftShowLauncher;
}  // namespace gifts
namespace session {
class IpLocation;
struct HallShared;
}  // namespace session

namespace gui::room {

struct RoomContext {
  QString appPath;  // with trailing '/'
  const net::PacketCipher* cipher = nullptr;
  config::ChatCfg* cfg = nullptr;  // the chat frame stores the user's switches in it
  const session::HallShared* shared = nullptr;
  const chat::Catalogues* catalogues = nullptr;
  media::AudioConfig* audioConfig = nullptr;
  media::AudioSet* audioSet = nullptr;
  media::AudioPlayManage* players = nullptr;
  const session::IpLocation* ipLocation = nullptr;
  // Starts the effect player and GiftPlayer for what the room's gift desk shows.
  gifts::GiftShowLauncher* giftShows = nullptr;
  // What the join request carries besides the own record.
  std::int32_t clientId = 0;
  std::string adapterAddress;
};

}  // namespace gui::room
