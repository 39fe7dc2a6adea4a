/*
 * Builds the process-wide objects from the program folder and lends them to the hall. The
 * constructor checks for Config.ini first. It then loads the settings and makes the cipher, skins,
 * login store, sound objects, address lookup and gift players, each after the objects it reads
 * from. The destructor frees the media-related members by hand before it ends the media log.
 * hallContext copies settings and borrowed pointers into a HallContext, so this Program must
 * outlive every context it hands out.
 */
#include "app/startup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/hex.h"
#include "base/net_address.h"
#include "config/keys_file.h"
#include "media/log/media_log.h"
#include "session/hall/about_text.h"
#include "session/users/ip_location.h"

namespace app {

Program::Program(const std::string& path) : appPath(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code overload means a folder that cannot be read counts as having no Config.ini,
  // instead of throwing filesystem_error.
  if (!fs::is_regular_file(fs::path(appPath) / "Config.ini", ec)) {
    throw StartupError("程序文件夹 " + appPath +
                       " 中没有 Config.ini。\n请重新安装客户端，或用 --home 指定含有 Config.ini "
                       "的程序文件夹。");
  }
  cfg = std::make_unique<config::ChatCfg>(appPath, config::loadKeys(appPath));
  // Only a DecodeError is turned into a StartupError with advice. Any other exception from loading
  // passes through unchanged.
  try {
    cfg->loadProgramSettings();
  } catch (const base::DecodeError& e) {
    throw StartupError(std::string("Config.ini 的 [LoginServer] 中有无法解码的服务器地址（") +
                       e.what() + "）。\n请用 rc-credentials server HOST 重新生成这一行。");
  }
  cfg->loadSavePwd();
  // This is assigned after the settings are loaded, so nothing read above can change it.
  cfg->layoutMode = 2;
  cipher = std::make_unique<net::PacketCipher>(cfg->keys().packetKey);
  skin = std::make_unique<config::SkinSettings>(appPath);
  QStringList names, files;
  for (const auto& [name, file] : skin->skins) {
    names << QString::fromStdString(name);
    files << QString::fromStdString(file);
  }
  // The callback captures this and writes through skin. skin is declared before skins, so it is
  // destroyed after skins and still exists whenever skins can call back.
  skins = std::make_unique<gui::SkinManager>(QString::fromStdString(appPath), names, files,
                                             skin->skinIndex,
                                             [this](int i) { skin->writeSkinIndex(i); });
  store = std::make_unique<session::ChatCfgLoginStore>(*cfg);
  audioConfig = std::make_unique<media::AudioConfig>(fs::path(appPath) / "Config.ini");
  audioSet = std::make_unique<media::AudioSet>(base::SystemClock::instance());
  players = &media::AudioPlayManage::instance();
  // The media code writes its diagnostics below this program folder, as "log.ini" there
  // switches them on.
  media::startMediaLog(appPath);
  // The data file's path is worked out the same way here and for the about text below.
  ipLocation = std::make_unique<session::IpLocation>(session::ipDataFilePath(appPath, cfg->ipDataFile));
  // A player that cannot start is written down and the room goes on without it.
  giftShows = std::make_unique<gifts::GiftShowLauncher>(gifts::HelperPaths::under(appPath), [](const std::string& line) {
    std::fprintf(stderr, "RoomClient: %s\n", line.c_str());
    media::writeMediaLog(media::LogLevel::Error, "gift show", line);
  });
}

// These members are reset explicitly so they are gone before stopMediaLog. The remaining members
// are freed afterwards, in reverse declaration order.
Program::~Program() {
  giftShows.reset();
  ipLocation.reset();
  audioSet.reset();
  audioConfig.reset();
  media::stopMediaLog();
}

gui::HallContext Program::hallContext(std::int32_t userId, const std::string& passwordDigest,
                                      std::function<void()> restart) {
  gui::HallContext ctx;
  ctx.appPath = QString::fromStdString(appPath);
  ctx.siteName = QString::fromStdString(cfg->siteName);
  ctx.logoutAdvUrl = QString::fromStdString(cfg->logoutAdv);
  ctx.userId = userId;
  ctx.passwordDigest = passwordDigest;
  ctx.login.loginServers = cfg->loginServers;
  ctx.login.siteName = cfg->siteName;
  ctx.login.adapterAddress = base::adapterAddress();
  ctx.login.hasCamera = hasCamera();
  ctx.login.rememberPassword = cfg->rememberPassword;
  ctx.login.typedPassword = cfg->typedPassword;
  ctx.login.programFolder = appPath;
  // The steady clock's tick count is truncated to its low 32 bits.
  ctx.login.randomSeed = static_cast<std::uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  // Every pointer from here on borrows from this Program. The context owns none of them.
  ctx.shared = &shared;
  ctx.store = store.get();
  ctx.cipher = cipher.get();
  ctx.skins = skins.get();
  ctx.catalogues = &catalogues;
  ctx.restartProgram = std::move(restart);
  ctx.aboutText = QString::fromStdString(
      session::aboutText(ROOMCLIENT_VERSION, appPath, session::ipDataFilePath(appPath, cfg->ipDataFile).string()));
  ctx.room.catalogues = &catalogues;
  ctx.room.cfg = cfg.get();
  ctx.room.audioConfig = audioConfig.get();
  ctx.room.audioSet = audioSet.get();
  ctx.room.players = players;
  ctx.room.ipLocation = ipLocation.get();
  ctx.room.giftShows = giftShows.get();
  ctx.room.clientId = cfg->clientId;
  // The adapter address is read once for login and reused, so login and room report the same
  // value.
  ctx.room.adapterAddress = ctx.login.adapterAddress;
  return ctx;
}

// hasCamera looks for any entry under /sys/class/video4linux whose name starts with "video".
// rfind(..., 0) == 0 is a prefix test. Because of the error_code, a missing directory gives an
// empty range and so false.
bool hasCamera() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/sys/class/video4linux", ec)) {
    if (entry.path().filename().string().rfind("video", 0) == 0) return true;
  }
  return false;
}

}  // namespace app
