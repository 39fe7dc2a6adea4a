#pragma once
// Restarting the program (switching account, a failed login): a fresh copy with no
// parameters, in the same program folder.

#include <QProcessEnvironment>
#include <QString>
#include <string>

namespace app {

// The environment the fresh copy gets: this one, the program folder as ROOMCLIENT_HOME, and
// the test camera's switch when this run was started with it (main takes it out of the
// environment so that no other program inherits it; the restart is this program going on).
QProcessEnvironment restartEnvironment(const QProcessEnvironment& current, const std::string& appPath);

// Starts `program` detached with no parameters and the restart's environment; false when it
// could not be started.
bool restartProgram(const QString& program, const std::string& appPath);

}  // namespace app
