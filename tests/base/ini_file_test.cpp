/*
 * Pins IniFile's reading, writing and saving. Section and key names match without regard to case,
 * and for repeated keys and repeated sections only the first one counts. GBK bytes on disk come
 * out as UTF-8, and unreadable input passes through byte for byte. Edits touch only the line
 * concerned, and saves replace the file without leaving a temporary behind or changing its
 * permissions.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/gbk.h"

namespace {

using base::IniFile;

std::string fixture(const char* name) {
  // RC_SOURCE_DIR comes from the build, so fixtures are found however the test is started.
  return std::string(RC_SOURCE_DIR) + "/tests/fixtures/ini/" + name;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own folder, named by process id and test name, which is emptied before and
// removed after.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("ini-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// The table covers these rules. Of "Key" and "key", the first wins. Names and values are trimmed.
// A ';' line is neither a key nor a section. Matching quotes are stripped, but a lone opening
// quote stays. The value starts after the first '='. Lines without a name or without '=' give
// nothing. "[ other ]" is found as "Other". A key before any section cannot be reached, even with
// an empty section name.
TEST(IniRead, LookUpTable) {
  IniFile ini = IniFile::fromBytes(
      "orphan=before any section\n"
      "[Main]\n"
      "Key=first\n"
      "key=second\n"
      "  Spaced  =  padded value  \n"
      ";Commented=yes\n"
      "Quoted=\"a b\"\n"
      "Single='x'\n"
      "Half=\"open\n"
      "Empty=\n"
      "Equals=a=b\n"
      "no equals sign here\n"
      "=nameless\n"
      "[ other ]\n"
      "Key=other section\n"
      "[MAIN]\n"
      "Late=in a repeated section\n");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Main", "Key", "first"},
      {"main", "KEY", "first"},
      {"Main", "Spaced", "padded value"},
      {"Main", "Commented", std::nullopt},
      {";Commented", "", std::nullopt},
      {"Main", "Quoted", "a b"},
      {"Main", "Single", "x"},
      {"Main", "Half", "\"open"},
      {"Main", "Empty", ""},
      {"Main", "Equals", "a=b"},
      {"Main", "no equals sign here", std::nullopt},
      {"Main", "", std::nullopt},
      {"Other", "key", "other section"},
      {"Main", "Late", std::nullopt},  // only the first section of a name counts
      {"", "orphan", std::nullopt},
      {"Missing", "Key", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.value(c.section, c.key), c.value) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ini.readString("Main", "Missing", "dflt"), "dflt");
  // The default applies only when the key is absent.
  EXPECT_EQ(ini.readString("Main", "Empty", "dflt"), "");  // present but empty is not missing
}

TEST(IniRead, IntegersAndSwitches) {
  // CR LF endings here are read like LF.
  IniFile ini = IniFile::fromBytes(
      "[S]\r\nA=12\r\nB= 7 \r\nC=abc\r\nD=$10\r\nE=-3\r\nF=\r\nG=true\r\nH=0\r\nI=2\r\n");
  struct Case {
    const char* key;
    std::int32_t integer;
    bool flag;
  } cases[] = {
      {"A", 12, true}, {"B", 7, true},  {"C", -1, true}, {"D", 16, true}, {"E", -3, true},
      {"F", -1, true}, {"G", -1, true}, {"H", 0, false}, {"I", 2, true},  {"Missing", -1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.readInteger("S", c.key, -1), c.integer) << c.key;
    EXPECT_EQ(ini.readBool("S", c.key, true), c.flag) << c.key;
  }
  EXPECT_FALSE(ini.readBool("S", "G", false));  // "true" is not a number: the default
}

TEST(IniRead, EnumerationKeepsOrderAndRepeatsWithFirstValue) {
  IniFile ini = IniFile::fromBytes("[L]\nb=1\na=2\nB=3\nc=4\n[M]\nz=9\n");
  // sectionKeys lists every key line in file order, the case-variant repeat "B" included.
  // sectionValues gives each the value of the first matching key, so "B" reads 1.
  EXPECT_EQ(ini.sectionKeys("l"), (std::vector<std::string>{"b", "a", "B", "c"}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.sectionValues("L"), (Pairs{{"b", "1"}, {"a", "2"}, {"B", "1"}, {"c", "4"}}));
  EXPECT_TRUE(ini.sectionKeys("none").empty());
  EXPECT_TRUE(ini.hasSection("m"));
  EXPECT_FALSE(ini.hasSection("none"));
}

TEST(IniRead, GbkFileGivesUtf8) {
  // The fixture is GBK with CR LF line endings.
  IniFile ini(fixture("gbk_crlf.ini"));
  EXPECT_TRUE(ini.existed());
  EXPECT_EQ(ini.readString("set", "sitename"), "房间大厅");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.sectionValues("Skins"), (Pairs{{"默认", "Default.skn"}, {"蓝色", "Blue.skn"}}));
  // 癩 is B0 5D in GBK: its second byte is ']' and must not end the section name.
  EXPECT_EQ(ini.readString("癩", "名字"), "  带空格  ");
}

// A missing file reads as empty, reports existed() false and writes out no bytes.
TEST(IniRead, MissingFileIsEmpty) {
  IniFile ini(fixture("does_not_exist.ini"));
  EXPECT_FALSE(ini.existed());
  EXPECT_EQ(ini.readInteger("Set", "SkinIndex", 0), 0);
  EXPECT_EQ(ini.toBytes(), "");
}

// Each input must parse and serialise back unchanged, and a look-up must not fail on it.
TEST(IniRead, GarbageNeverBreaksTheReader) {
  for (std::string bytes :
       {std::string("["), std::string("]"), std::string("=\n=\n"), std::string("[]\n=x\nk=v"),
        std::string("\r\r\r\n\n"), std::string("[S]\nk=\0v\n", 9),
        std::string("[\x81]\n\x81=\xFF\n"), std::string("[S\nk=v\n")}) {
    IniFile ini = IniFile::fromBytes(bytes);
    EXPECT_EQ(ini.toBytes(), bytes);  // unchanged bytes come back unchanged
    ini.sectionValues("S");
  }
  // An unclosed "[S" still opens section S.
  EXPECT_EQ(IniFile::fromBytes("[S\nk=v\n").readString("s", "k"), "v");
}

TEST(IniWrite, ChangesOnlyTheLineConcerned) {
  std::string original = readBytes(fixture("gbk_crlf.ini"));
  IniFile ini = IniFile::fromBytes(original);
  // The key is matched without regard to case, and the line keeps the file's own spelling
  // "SiteName". Only the value changes, and every other byte stays as it was.
  ini.writeString("set", "SITENAME", "新名字");
  std::string expected = original;
  std::string oldLine = base::utf8ToGbk("SiteName=房间大厅");
  expected.replace(expected.find(oldLine), oldLine.size(), base::utf8ToGbk("SiteName=新名字"));
  EXPECT_EQ(ini.toBytes(), expected);
}

TEST(IniWrite, AddsKeysAndSectionsWhereAPersonWould) {
  struct Case {
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      // New key: after the section's last line, before the blank line that separates it.
      {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "z", "3",
       "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\nx=1\n", "A", "z", "3", "[A]\nx=1\nz=3\n"},           // an LF file stays LF
      {"[A]\nx=1", "A", "z", "3", "[A]\nx=1\nz=3\n"},             // no final line ending
      {"", "Set", "SkinIndex", "2", "[Set]\r\nSkinIndex=2\r\n"},  // new file: CR LF
      {"; c\n[A]\nx=1\n", "B", "k", "v", "; c\n[A]\nx=1\n[B]\nk=v\n"},
      {"[A]\r\nX = old\r\nx=dup\r\n", "A", "x", "new", "[A]\r\nX=new\r\nx=dup\r\n"},
      {"[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
      {"[A]\n", "A", "k", "two\r\nlines", "[A]\nk=two  lines\n"},
  };
  for (const auto& c : cases) {
    IniFile ini = IniFile::fromBytes(c.before);
    ini.writeString(c.section, c.key, c.value);
    EXPECT_EQ(ini.toBytes(), c.after) << c.before;
  }
}

TEST(IniWrite, ValuesReadBackAsWritten) {
  // A default-constructed IniFile starts empty, and what it serialises is parsed again to read the
  // values back.
  IniFile ini;
  ini.writeInteger("Set", "Count", -42);
  ini.writeBool("Set", "On", true);
  ini.writeBool("Set", "Off", false);
  ini.writeString("中文", "名字", "值");
  IniFile back = IniFile::fromBytes(ini.toBytes());
  EXPECT_EQ(back.readInteger("set", "count", 0), -42);
  EXPECT_TRUE(back.readBool("set", "on", false));
  EXPECT_FALSE(back.readBool("set", "off", true));
  EXPECT_EQ(back.readString("中文", "名字"), "值");
  EXPECT_NE(ini.toBytes().find("[\xD6\xD0\xCE\xC4]\r\n"), std::string::npos);  // GBK in the file
}

TEST(IniWrite, DeleteKeyRemovesEveryLineOfIt) {
  // Only the first section of a repeated name is the section, as on look-up.
  IniFile ini = IniFile::fromBytes("[L]\n0=a\n1=b\n 0 =c\n[M]\n0=keep\n[l]\n0=second\n");
  ini.deleteKey("l", "0");
  EXPECT_EQ(ini.toBytes(), "[L]\n1=b\n[M]\n0=keep\n[l]\n0=second\n");
  ini.deleteKey("none", "0");
  EXPECT_EQ(ini.toBytes(), "[L]\n1=b\n[M]\n0=keep\n[l]\n0=second\n");
}

TEST_F(TempDir, SaveWritesAtomicallyAndKeepsPermissions) {
  auto path = dir_ / "Config.ini";
  // A file that does not exist yet is written with CR LF on its first save.
  IniFile fresh(path);
  EXPECT_FALSE(fresh.existed());
  fresh.writeString("Set", "RoomLayout", "1");
  fresh.save();
  EXPECT_EQ(readBytes(path), "[Set]\r\nRoomLayout=1\r\n");
  // Owner-only permissions set here must survive the second save, which rewrites the file.
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  IniFile again(path);
  EXPECT_TRUE(again.existed());
  again.writeInteger("set", "roomlayout", 0);
  again.save();
  EXPECT_EQ(IniFile(path).readInteger("Set", "RoomLayout", 7), 0);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

// A folder that does not exist and an IniFile without a path both make save throw
// std::runtime_error.
TEST_F(TempDir, SaveIntoAMissingFolderFailsWithAMessage) {
  IniFile ini(dir_ / "no" / "such" / "Config.ini");
  ini.writeString("a", "b", "c");
  EXPECT_THROW(ini.save(), std::runtime_error);
  EXPECT_THROW(IniFile().save(), std::runtime_error);
}

}  // namespace
