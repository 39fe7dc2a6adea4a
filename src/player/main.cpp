// GiftPlayer: plays one gift card on the desktop for about five seconds and ends.
//   GiftPlayer SENDER RECEIVER GIFT_PICTURE COUNT TEXT
// The card configuration is "v<COUNT>.xml" in the program's own folder. Anything wrong with
// the parameters, the configuration or the pictures ends it at once without a window, with
// one line on standard error and the ParamErrorID (1 to 4) as exit status.

#include <QApplication>
#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <iostream>

#include "player/anime_window.h"
#include "player/background_window.h"
#include "player/player_setup.h"

namespace {

std::string programFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::optional<player::Size> pictureSize(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return player::Size{image.width(), image.height()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << "usage: GiftPlayer SENDER RECEIVER GIFT_PICTURE COUNT TEXT\n"
                 "Plays the gift card v<COUNT>.xml of the program's folder for about 5 s.\n"
                 "Exit status 1 to 4 when the parameters, configuration or pictures are wrong.\n";
    return 0;
  }
  // Everything is read before the application exists, so that a wrong start never opens a
  // window or even talks to the display.
  player::RandomEngine engine;
  engine.setUnique(true);
  player::PlayerSetup setup = player::loadPlayerSetup(args, programFolder(argv[0]), pictureSize, engine);
  if (setup.error != player::ParamErrorID::kReady) {
    std::cerr << "GiftPlayer: " << setup.detail << " (ParamErrorID " << static_cast<int>(setup.error) << ")\n";
    return static_cast<int>(setup.error);
  }

  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  player::BackgroundWindow background(QImage(QString::fromStdString(setup.backgroundFile)));
  player::AnimeWindow anime(setup, QImage(QString::fromStdString(setup.params.giftFile)), background);
  background.setAnimeWindow(&anime);
  background.show();
  return app.exec();
}
