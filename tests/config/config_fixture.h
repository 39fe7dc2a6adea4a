#pragma once
// A temporary program folder and key folder per test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/gbk.h"

namespace config_test {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("cfg-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "app");
    appPath_ = (root_ / "app").string() + "/";
    keyFolder_ = root_ / "data" / "roomclient";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes UTF-8 text to a program-folder file in GBK, as the system's files are.
  void writeFile(const std::string& name, const std::string& utf8) {
    std::filesystem::path path = appPath_ + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << base::utf8ToGbk(utf8);
  }
  std::string readFile(const std::string& name) {
    std::ifstream in(appPath_ + name, std::ios::binary);
    return base::gbkToUtf8(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  bool exists(const std::string& name) { return std::filesystem::exists(appPath_ + name); }

  std::filesystem::path root_;
  std::string appPath_;
  std::filesystem::path keyFolder_;
};

}  // namespace config_test
