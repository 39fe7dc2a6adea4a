// The about box's text: name, version, and the licences of what the folder really holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "session/hall/about_text.h"

namespace session {
namespace {

namespace fs = std::filesystem;

TEST(AboutText, NamesVersionAndTheLicencesOfTheBundledData) {
  const fs::path dir = fs::temp_directory_path() / ("rc-about-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Picture");
  const std::string app = dir.string() + "/";

  // A bare folder: no licence is claimed.
  std::string bare = aboutText("1.2.3", app, app + "ip.mmdb");
  EXPECT_EQ(bare.rfind("RoomClient 1.2.3\n", 0), 0u);
  EXPECT_EQ(bare.find("CC BY-SA"), std::string::npos);
  EXPECT_EQ(bare.find("Licences"), std::string::npos);

  std::ofstream(dir / "Picture/Licence.txt") << "Pictures: SIL Open\nFont License\n\nIcons: ours\n";
  std::ofstream(dir / "ip.mmdb") << "db";
  const std::string full = aboutText("1.2.3", app, app + "ip.mmdb");
  // The notes' paragraphs, each on one line for the box to wrap.
  EXPECT_NE(full.find("Pictures: SIL Open Font License\n\nIcons: ours\n"), std::string::npos);
  EXPECT_NE(full.find(kIpDataAttribution), std::string::npos);
  EXPECT_NE(full.find("CC BY-SA 4.0"), std::string::npos);
  // Without the database configured, its attribution is not shown.
  EXPECT_EQ(aboutText("1.2.3", app, "").find("CC BY-SA"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace session
