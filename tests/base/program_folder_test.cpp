/*
 * Tests how the program folder and the remaining arguments are chosen: a --home option first, then
 * the ROOMCLIENT_HOME variable, then the executable's own folder. Each result ends in exactly one
 * separator. Tests that set the variable clear it before they end.
 */
#include "base/program_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// Lets a test pass an argument list; argv[0] is the program name, and only the arguments after it
// come back.
base::ProgramFolder find(std::vector<const char*> argv) {
  return base::findProgramFolder(static_cast<int>(argv.size()), argv.data());
}

TEST(ProgramFolder, HomeOptionWinsAndIsTakenOutOfTheArguments) {
  setenv("ROOMCLIENT_HOME", "/tmp/from-env", 1);
  auto a = find({"RoomClient", "--home", "/tmp/rc-home/", "p1", "p2"});
  EXPECT_EQ(a.path, "/tmp/rc-home/");
  EXPECT_EQ(a.arguments, (std::vector<std::string>{"p1", "p2"}));
  // The --home=value form is normalised: ".." is resolved and a separator is added at the end.
  auto b = find({"RoomClient", "p1", "--home=/tmp/x/../rc"});
  EXPECT_EQ(b.path, "/tmp/rc/");
  EXPECT_EQ(b.arguments, (std::vector<std::string>{"p1"}));
  unsetenv("ROOMCLIENT_HOME");
}

TEST(ProgramFolder, EnvironmentThenExecutableFolder) {
  setenv("ROOMCLIENT_HOME", "/tmp/from-env", 1);
  EXPECT_EQ(find({"RoomClient"}).path, "/tmp/from-env/");
  unsetenv("ROOMCLIENT_HOME");
  auto own = find({"RoomClient"});
  // On Linux, /proc/self/exe is a symlink to the running executable.
  auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(own.path, exe.parent_path().string() + "/");
  EXPECT_TRUE(own.arguments.empty());
}

TEST(ProgramFolder, HomeWithoutValueIsRefused) {
  EXPECT_THROW(find({"RoomClient", "--home"}), std::invalid_argument);
  EXPECT_THROW(find({"RoomClient", "--home="}), std::invalid_argument);
}

TEST(ProgramFolder, TrailingSeparatorExactlyOnce) {
  EXPECT_EQ(base::withTrailingSeparator("/a/b"), "/a/b/");
  EXPECT_EQ(base::withTrailingSeparator("/a/b//"), "/a/b/");
  EXPECT_EQ(base::withTrailingSeparator("/"), "/");
}

}  // namespace
