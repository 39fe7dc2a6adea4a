/*
 * Launches the volume control program without waiting for it and reaps it on a background thread.
 */
#include "media/audio/volume_control.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace media {

bool startVolumeControl(std::string& message) {
  // An argument array and the program's name only: nothing here goes through a shell.
  std::string program = kVolumeControlProgram;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns the error number itself; ENOENT means the program is
  // not on PATH.
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error == ENOENT) {
    message = program + " was not found: install the package \"" + program +
              "\" to set the volumes of every device and program";
    return false;
  }
  if (error != 0) {
    message = "cannot start " + program + ": " + std::strerror(error);
    return false;
  }
  // Waiting keeps the exited child from lingering as a zombie; a wait interrupted by a signal is
  // retried.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  message.clear();
  return true;
}

}  // namespace media
