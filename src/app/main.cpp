// RoomClient: logs in (from the launcher's two parameters or the login dialog), then runs the
// hall as the main window until it closes.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/restart.h"
#include "app/startup.h"
#include "base/hex.h"
#include "base/program_folder.h"
#include "base/user_folder.h"
#include "gui/hall_window.h"
#include "gui/login_dialog.h"
#include "gui/room/chat_screen.h"
#include "media/video/camera_choice.h"
#include "session/hall/launcher_args.h"

namespace {

void printHelp() {
  std::puts(
      "usage: RoomClient [--home DIR] [USERID-PARAM PASSWORD-PARAM]\n"
      "\n"
      "Logs in to the chat hall. With exactly two parameters (the enciphered user id and\n"
      "password digest a web launcher writes; make them with \"rc-credentials launcher\") it\n"
      "logs in at once; otherwise it shows the login dialog.\n"
      "\n"
      "  --home DIR   program folder holding Config.ini, site.ini, Skin/ and Picture/\n"
      "               (default: ROOMCLIENT_HOME, else the executable's folder when it holds\n"
      "               Config.ini, else - installed - $XDG_DATA_HOME/roomclient, seeded on\n"
      "               first run from the shipped files in ../share/roomclient)\n"
      "  --version    the program's version\n"
      "  --help       this text");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("RoomClient " ROOMCLIENT_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printHelp();
      return 0;
    }
  }
  // Before any thread: the test camera's switch stays with this process, not its children.
  media::adoptTestCameraEnvironment();
  // The chat screens' own URL scheme must be known before the web engine starts.
  gui::room::registerChatScheme();
  QApplication application(argc, argv);
  base::ProgramFolder folder;
  try {
    folder = base::findProgramFolder(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "RoomClient: %s (see --help)\n", e.what());
    return 2;
  }

  // An installed client works in the user's own folder, seeded from the shipped files.
  if (!folder.shipped.empty()) {
    try {
      base::seedUserFolder(folder.shipped, folder.path);
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, "RoomClient",
                            QString("无法准备用户文件夹 %1：%2")
                                .arg(QString::fromStdString(folder.path), QString::fromStdString(e.what())));
      return 1;
    }
  }

  std::unique_ptr<app::Program> program;
  try {
    program = std::make_unique<app::Program>(folder.path);
  } catch (const app::StartupError& e) {
    QMessageBox::critical(nullptr, "RoomClient", QString::fromStdString(e.what()));
    return 1;
  }
  program->skins->applyStartSkin(nullptr);

  std::int32_t userId = 0;
  std::string digest;
  // Qt has taken its own options out of argv; the launcher's are what is left.
  if (folder.arguments.size() == 2) {
    try {
      const auto login = session::decodeLauncherArgs(
          folder.arguments[0], folder.arguments[1], program->cfg->keys().launcherIdKey,
          program->cfg->keys().launcherPasswordKey);
      userId = login.userId;
      digest = login.passwordDigest;
    } catch (const base::DecodeError& e) {
      QMessageBox::critical(nullptr, "RoomClient",
                            QString("登录参数无法解码：%1\n请从网页重新启动客户端，或不带参数启动后在登录框中登录。")
                                .arg(QString::fromStdString(e.what())));
      return 1;
    }
  } else {
    gui::LoginDialog login(*program->cfg, *program->skin, *program->cipher);
    if (login.exec() != QDialog::Accepted) return 0;
    userId = login.result().userId;
    digest = login.result().passwordDigest;
  }

  const std::string appPath = folder.path;
  gui::HallWindow hall(program->hallContext(
      userId, digest, [appPath] { app::restartProgram(QCoreApplication::applicationFilePath(), appPath); }));
  hall.show();
  return application.exec();
}
