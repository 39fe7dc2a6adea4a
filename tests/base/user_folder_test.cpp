// Seeding the installed client's per-user folder, and finding it.

#include "base/user_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/program_folder.h"

namespace base {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::add);
  if (fs::exists(file)) fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(file, std::ios::trunc) << text;
}

std::string read(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Shipped files as a package installs them: owned by someone else, so read-only here.
void makeReadOnly(const fs::path& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

struct Seeding : ::testing::Test {
  void SetUp() override {
    root = fs::temp_directory_path() / ("rc-seed-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    shipped = root / "usr/share/roomclient";
    user = root / "home/.local/share/roomclient";
    write(shipped / "Config.ini", "[ServerHall]\nSiteName=星光\n");
    write(shipped / "Picture/Gift/Gift.dat", "gifts v1");
    write(shipped / "Skin/Skin.ini", "[Set]\nSkinIndex=0\n");
    makeReadOnly(shipped);
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(root);
  }
  fs::path root, shipped, user;
};

TEST_F(Seeding, FirstRunCopiesEverythingAsTheUsersOwn) {
  const SeedReport r = seedUserFolder(shipped, user);
  EXPECT_EQ(r.copied, 3u);
  EXPECT_EQ(read(user / "Picture/Gift/Gift.dat"), "gifts v1");
  EXPECT_EQ(read(user / "Config.ini"), read(shipped / "Config.ini"));
  // The copy can be changed by the user, the shipped file cannot.
  EXPECT_TRUE((fs::status(user / "Config.ini").permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_TRUE(fs::exists(user / kSeedManifest));
  // A second run with nothing new changes nothing.
  const SeedReport again = seedUserFolder(shipped, user);
  EXPECT_EQ(again.copied + again.updated + again.kept, 0u);
}

TEST_F(Seeding, AnUpgradeReplacesOnlyWhatTheUserLeftAlone) {
  seedUserFolder(shipped, user);
  write(user / "Config.ini", "[ServerHall]\nSiteName=我的\n");  // the user's change
  fs::remove(user / "Skin/Skin.ini");                            // the user removed it
  // The upgrade: new versions of two files and one new file.
  write(shipped / "Config.ini", "[ServerHall]\nSiteName=星光 2\n");
  write(shipped / "Picture/Gift/Gift.dat", "gifts v2");
  write(shipped / "Picture/Gift/New.png", "new");
  makeReadOnly(shipped);

  const SeedReport r = seedUserFolder(shipped, user);
  EXPECT_EQ(r.updated, 1u);
  EXPECT_EQ(r.kept, 1u);
  EXPECT_EQ(r.copied, 2u);
  EXPECT_EQ(read(user / "Config.ini"), "[ServerHall]\nSiteName=我的\n");
  EXPECT_EQ(read(user / "Picture/Gift/Gift.dat"), "gifts v2");
  EXPECT_EQ(read(user / "Picture/Gift/New.png"), "new");
  EXPECT_TRUE(fs::exists(user / "Skin/Skin.ini"));

  // Still the user's at the next upgrade too: his copy never became the record's.
  write(shipped / "Config.ini", "[ServerHall]\nSiteName=星光 3\n");
  makeReadOnly(shipped);
  EXPECT_EQ(seedUserFolder(shipped, user).kept, 1u);
  EXPECT_EQ(read(user / "Config.ini"), "[ServerHall]\nSiteName=我的\n");
}

TEST_F(Seeding, FilesTheUserHadBeforeAnySeedingAreHis) {
  write(user / "Config.ini", "mine");
  write(user / "10001/Config.ini", "per-user settings");
  const SeedReport r = seedUserFolder(shipped, user);
  EXPECT_EQ(r.kept, 1u);
  EXPECT_EQ(r.copied, 2u);
  EXPECT_EQ(read(user / "Config.ini"), "mine");
  EXPECT_EQ(read(user / "10001/Config.ini"), "per-user settings");
}

TEST_F(Seeding, LinksToTheProgramsBecomeLinksToTheSamePlace) {
  const fs::path programs = root / "usr/lib/roomclient/RuvuRarov";
  write(programs / "GiftPlayer", "elf");
  fs::create_directory_symlink("../../lib/roomclient/RuvuRarov", shipped / "RuvuRarov");
  EXPECT_EQ(seedUserFolder(shipped, user).copied, 4u);
  ASSERT_TRUE(fs::is_symlink(user / "RuvuRarov"));
  EXPECT_EQ(fs::read_symlink(user / "RuvuRarov"), fs::canonical(programs));
  EXPECT_EQ(read(user / "RuvuRarov/GiftPlayer"), "elf");
  // The files behind the link are not copied, and a second run leaves the link alone.
  EXPECT_EQ(read(user / kSeedManifest).find("GiftPlayer"), std::string::npos);
  EXPECT_EQ(seedUserFolder(shipped, user).copied, 0u);
}

TEST_F(Seeding, NoShippedFolderIsAnError) {
  EXPECT_THROW(seedUserFolder(root / "nowhere", user), std::runtime_error);
}

TEST_F(Seeding, AnInstalledClientFindsItsShippedFilesAndTheUsersFolder) {
  const fs::path bin = root / "usr/bin";
  fs::create_directories(bin);
  const char* argv[] = {"RoomClient"};
  unsetenv("ROOMCLIENT_HOME");
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", (root / "home").c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  ProgramFolder installed = findProgramFolder(1, argv, bin);
  EXPECT_EQ(installed.shipped, shipped.string() + "/");
  EXPECT_EQ(installed.path, user.string() + "/");
  EXPECT_FALSE(fs::exists(user));  // finding seeds nothing

  setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  EXPECT_EQ(findProgramFolder(1, argv, bin).path, (root / "xdg/roomclient").string() + "/");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
  EXPECT_EQ(findProgramFolder(1, argv, bin).path, user.string() + "/");
  unsetenv("XDG_DATA_HOME");

  // --home still points anywhere, and an unpacked copy with its files beside the
  // executable runs from there.
  const char* withHome[] = {"RoomClient", "--home", "/tmp/elsewhere"};
  ProgramFolder chosen = findProgramFolder(3, withHome, bin);
  EXPECT_EQ(chosen.path, "/tmp/elsewhere/");
  EXPECT_TRUE(chosen.shipped.empty());
  write(bin / "Config.ini", "");
  ProgramFolder portable = findProgramFolder(1, argv, bin);
  EXPECT_EQ(portable.path, bin.string() + "/");
  EXPECT_TRUE(portable.shipped.empty());
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace base
