#pragma once
// RoomServer as a process and roomcli clients started against it, each logging to a file
// in the test's scratch folder (kept when the test failed).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../session/server_process.h"
#include "roomcli_process.h"

namespace server_test {

class RoomcliE2E : public ::testing::Test {
 protected:
  // `prefix` names the scratch folder; the demo accounts' password is "pw", rooms' "door".
  void startServer(const std::string& prefix) {
    dir_ = std::filesystem::temp_directory_path() /
           (prefix + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    server_ = std::make_unique<session::test::ServerProcess>(dir_ / "server", "pw", "door");
  }
  void TearDown() override {
    clients_.clear();
    server_.reset();
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  // roomcli with `words` after the server's address, logging to `name`.log.
  RoomcliProcess& start(const std::vector<std::string>& words, const std::string& name) {
    std::vector<std::string> args{"--server", server_->address()};
    args.insert(args.end(), words.begin(), words.end());
    clients_.push_back(std::make_unique<RoomcliProcess>(args, dir_ / (name + ".log")));
    return *clients_.back();
  }

  std::filesystem::path dir_;
  std::unique_ptr<session::test::ServerProcess> server_;
  std::vector<std::unique_ptr<RoomcliProcess>> clients_;
};

}  // namespace server_test
