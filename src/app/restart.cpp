/*
 * Builds the environment for a fresh copy of the program and starts that copy detached.
 * restartProgram passes the system environment through restartEnvironment before starting.
 */
#include "app/restart.h"

#include <QProcess>

#include "media/video/camera_choice.h"

namespace app {

QProcessEnvironment restartEnvironment(const QProcessEnvironment& current, const std::string& appPath) {
  QProcessEnvironment env = current;
  env.insert("ROOMCLIENT_HOME", QString::fromStdString(appPath));
  // The switch is put back only when this run adopted it, so an ordinary run never hands it on.
  if (media::testCameraAdoptedFromEnvironment()) env.insert(media::kTestCameraEnv, "1");
  return env;
}

bool restartProgram(const QString& program, const std::string& appPath) {
  QProcess process;
  process.setProcessEnvironment(restartEnvironment(QProcessEnvironment::systemEnvironment(), appPath));
  process.setProgram(program);
  return process.startDetached();
}

}  // namespace app
