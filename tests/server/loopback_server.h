#pragma once
// A RoomServer loop on loopback for one test: a scratch folder named after the test, free
// hall and room ports, and the loop on a thread of its own. A fixture derives from it, sets
// what it needs in config_ after scratch(), seeds the store, then calls startLoop().

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "config/keys.h"
#include "loopback_client.h"
#include "net/packet_cipher.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_loop.h"
#include "server/store.h"

namespace server {

class LoopbackServerTest : public ::testing::Test {
 protected:
  // The test's scratch folder (emptied), its database and three room ports; password work
  // cheap enough for tests.
  void scratch(const std::string& prefix) {
    dir_ = std::filesystem::temp_directory_path() /
           (prefix + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    config_.database = dir_ / "server.db";
    config_.hallPort = freeUdpPort();
    config_.roomPorts = {freeUdpPort(), freeUdpPort(), freeUdpPort()};
    config_.passwordIterations = 1000;
  }
  // The loop on the seeded store; `logTo` null keeps even errors quiet.
  void startLoop(std::FILE* logTo = stderr) {
    store_ = std::make_unique<Store>(config_.database.string());
    log_ = std::make_unique<ServerLog>(LogLevel::Error, logTo);
    loop_ = std::make_unique<ServerLoop>(config_, *store_, *log_, cipher_);
    loop_->start();
    thread_ = std::thread([this] { loop_->run(stop_); });
  }
  void TearDown() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    loop_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  ServerConfig config_;
  net::PacketCipher cipher_{config::Keys{}.packetKey};
  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<ServerLog> log_;
  std::unique_ptr<ServerLoop> loop_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace server
