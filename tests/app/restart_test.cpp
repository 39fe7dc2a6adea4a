// A restart starts a fresh copy, with no parameters, in the same program folder and, when
// this run was started with the test camera's switch, with that switch again: main took it
// out of the environment so that nothing else inherits it, and the restart must not lose it.
// The fresh copy here is a small script that writes down what it was given.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/restart.h"
#include "media/video/camera_choice.h"

namespace {

namespace fs = std::filesystem;

class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rc-restart-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // What the started copy saw: the switch (or "unset"), its program folder, its number of
    // parameters. Written aside and renamed, so a reader never sees half of it.
    std::ofstream(script()) << "#!/bin/sh\n"
                               "{ printf '%s\\n' \"${ROOMCLIENT_TEST_CAMERA-unset}\" \"$ROOMCLIENT_HOME\" \"$#\"; }"
                               " > \"$ROOMCLIENT_HOME/seen.tmp\" && mv \"$ROOMCLIENT_HOME/seen.tmp\" \"$ROOMCLIENT_HOME/seen\"\n";
    fs::permissions(script(), fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path script() const { return dir_ / "fresh-copy.sh"; }
  std::string appPath() const { return dir_.string() + "/"; }

  // Restarts and returns what the fresh copy wrote down, once it has.
  std::string restartAndRead() {
    fs::remove(dir_ / "seen");
    EXPECT_TRUE(app::restartProgram(QString::fromStdString(script().string()), appPath()));
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !fs::exists(dir_ / "seen") && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(dir_ / "seen");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

TEST_F(Restart, TheFreshCopyKeepsTheFolderAndTheTestCameraSwitchItWasStartedWith) {
  // A run started without the switch restarts without it.
  ::unsetenv(media::kTestCameraEnv);
  media::adoptTestCameraEnvironment();
  EXPECT_EQ(restartAndRead(), "unset\n" + appPath() + "\n0\n");

  // Started with it: taken out of this environment, given back to the fresh copy.
  ::setenv(media::kTestCameraEnv, "1", 1);
  media::adoptTestCameraEnvironment();
  ASSERT_EQ(std::getenv(media::kTestCameraEnv), nullptr);
  EXPECT_EQ(restartAndRead(), "1\n" + appPath() + "\n0\n");
}

}  // namespace
