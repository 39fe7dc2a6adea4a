// The test camera's environment switch is taken out of the environment at start: the
// program still offers the test camera, and nothing it starts inherits the switch. A program
// of its own, since the adopted answer lasts for the whole process.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/video/camera_choice.h"

extern char** environ;

namespace {

// What a started program sees of the variable: its standard output of `printenv NAME`.
std::string childSees(const char* name) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char program[] = "printenv";
  std::string variable = name;
  char* argv[] = {program, variable.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "printenv", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  std::array<char, 64> buffer{};
  for (ssize_t n; (n = ::read(fds[0], buffer.data(), buffer.size())) > 0;) out.append(buffer.data(), static_cast<std::size_t>(n));
  ::close(fds[0]);
  if (spawned != 0) return "spawn failed";
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST(TestCameraEnvironment, AdoptedAtStartAndNotPassedOn) {
  const std::filesystem::path none = std::filesystem::temp_directory_path() / "no-such-config.ini";
  ::setenv(media::kTestCameraEnv, "1", 1);
  ASSERT_EQ(childSees(media::kTestCameraEnv), "1\n");
  media::adoptTestCameraEnvironment();
  EXPECT_EQ(std::getenv(media::kTestCameraEnv), nullptr);
  EXPECT_EQ(childSees(media::kTestCameraEnv), "");
  EXPECT_TRUE(media::testCameraWanted(none));
}

}  // namespace
