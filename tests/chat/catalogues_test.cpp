// Emotions, phrases, welcome styles and entry lines, and loading every catalogue of the
// shipped program folder (and of a damaged one) once for the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "base/gbk.h"
#include "chat/catalogues.h"
#include "chat/chat_line.h"
#include "chat/entry_text.h"
#include "chat/welcome_style.h"
#include "config/type_cfg.h"
#include "proto/room_types.h"

namespace chat {
namespace {

namespace fs = std::filesystem;
// The shipped data folder in the source tree, located through the RC_SOURCE_DIR definition.
const fs::path kData = fs::path(RC_SOURCE_DIR) / "data";
// An existence check that accepts every path, for tests that do not depend on which picture files
// exist.
auto kAll = [](const std::string&) { return true; };

// Builds one FACE element with an id, a tip, an original picture at o/<id>.gif and a still
// picture. Both paths are relative; the table prefixes them with the folder passed to fromXml.
std::string face(const std::string& id, const std::string& fixed = "f.png", const std::string& tip = "t") {
  return "<FACE id=\"" + id + "\" tip=\"" + tip + "\"><FILEORG>o/" + id + ".gif</FILEORG><FILEFIXED>" + fixed +
         "</FILEFIXED></FACE>";
}

// Group "a" keeps A1 and A3, because A2's still picture fails the existence check. The OTHER
// element is ignored. Image indexes run on across groups, so b_interest starts at 2 and the total
// is 3. Group "a" is offered in the picker and b_interest is not.
TEST(EmotionTable, GroupsFacesAndImageIndexes) {
  std::string xml = "<?xml version=\"1.0\"?><FACESETTING><CUSTOMFACEGROUP name=\"a\">" + face("A1") +
                    face("A2", "missing.png") + face("A3") + "</CUSTOMFACEGROUP><OTHER/>" +
                    "<CUSTOMFACEGROUP name=\"b_interest\">" + face("B1") + "</CUSTOMFACEGROUP></FACESETTING>";
  std::string error;
  auto exists = [](const std::string& p) { return p.find("missing") == std::string::npos; };
  EmotionTable table = EmotionTable::fromXml(xml, "/e/", error, exists);
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(table.groups().size(), 2u);
  EXPECT_EQ(table.groups()[0].faces.size(), 2u);  // the face without its still picture is left out
  EXPECT_EQ(table.groups()[1].firstIndex, 2);
  EXPECT_EQ(table.imageCount(), 3u);
  EXPECT_FALSE(table.emotionExists("A2"));
  ASSERT_NE(table.findEmotion("A3"), nullptr);
  EXPECT_EQ(table.findEmotion("A3")->fileOrg, "/e/o/A3.gif");
  EXPECT_EQ(table.findEmotion("A3")->fileFixed, "/e/f.png");
  EXPECT_EQ(table.findEmotion("a3"), nullptr);  // lookups are exact
  EXPECT_TRUE(offeredInPicker(table.groups()[0]));
  EXPECT_FALSE(offeredInPicker(table.groups()[1]));
}

TEST(EmotionTable, IdsAndTipsAreCutAndBadFilesGiveAnEmptyTable) {
  // Ids longer than 32 characters are cut to 32 and tips to 30. Because only the cut id is stored,
  // a {…} code with the full 40-character id is left as plain text.
  std::string longId(40, 'C');
  std::string xml = "<?xml version=\"1.0\"?><FACESETTING><CUSTOMFACEGROUP name=\"a\">" +
                    face(longId, "f.png", std::string(35, 't')) + "</CUSTOMFACEGROUP></FACESETTING>";
  std::string error;
  EmotionTable table = EmotionTable::fromXml(xml, "/e/", error, kAll);
  const EmotionInfo& info = table.groups()[0].faces[0];
  EXPECT_EQ(info.id, std::string(32, 'C'));
  EXPECT_EQ(info.tip.size(), 30u);
  // A code built from the full id is never found.
  EXPECT_EQ(table.decodeEmotions("{" + longId + "}", kAll), "{" + longId + "}");

  struct Case {
    std::string xml;
    std::string reason;
  } bad[] = {
      {"<?xml version=\"1.0\"?><OTHER/>", "second top-level node"},
      {"<FACESETTING/>", "second top-level node"},
      {"<?xml version=\"1.0\"?><FACESETTING><CUSTOMFACEGROUP>", "not well-formed"},
  };
  // Each malformed file leaves the table with no groups and writes a reason into the error string.
  for (const auto& c : bad) {
    std::string why;
    EmotionTable t = EmotionTable::fromXml(c.xml, "/e/", why, kAll);
    EXPECT_TRUE(t.groups().empty()) << c.xml;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

// A page holds 90 faces in rows of 15: face 31 is row 2, column 1 (31 = 2×15 + 1), and face 90
// opens page 1.
TEST(EmotionPicker, NinetyOneFacesMakeTwoPages) {
  EXPECT_EQ(emotionPageCount(90), 1);
  EXPECT_EQ(emotionPageCount(91), 2);
  EmotionCell last = emotionCell(90);
  EXPECT_EQ(last.page, 1);
  EXPECT_EQ(last.row, 0);
  EXPECT_EQ(last.column, 0);
  EmotionCell c = emotionCell(31);
  EXPECT_EQ(c.page, 0);
  EXPECT_EQ(c.row, 2);
  EXPECT_EQ(c.column, 1);
}

// Cells are 30 pixels square in a grid of 15 columns (450 px) by 6 rows (180 px). The point
// (449,179) is column 14, row 5, which is face 89. A point outside the grid, past the group's last
// face, or in an empty group gives -1.
TEST(EmotionPicker, APointFindsItsFaceOnThePage) {
  struct Case {
    int page, x, y;
    std::size_t faces;
    int face;
  } cases[] = {
      {0, 0, 0, 91, 0},
      {0, 29, 29, 91, 0},
      {0, 30, 0, 91, 1},
      {0, 449, 179, 91, 89},  // the last cell of the first page
      {1, 5, 5, 91, 90},      // the one face of the second page
      {1, 35, 5, 91, -1},     // past the last face
      {0, 450, 10, 91, -1},   // right of the columns
      {0, 10, 180, 91, -1},   // below the rows
      {0, -1, 10, 91, -1},
      {0, 10, 10, 0, -1},     // an empty group
  };
  for (const Case& c : cases) {
    EXPECT_EQ(emotionAt(c.page, c.x, c.y, c.faces), c.face) << c.page << " " << c.x << "," << c.y;
  }
}

// Columns 0–3 put the preview at the top right, columns 4–10 leave it where it is, and columns
// 11–14 put it at the top left.
TEST(EmotionPicker, ThePreviewMovesAwayFromThePointer) {
  const std::pair<int, PreviewPlace> cases[] = {
      {0, PreviewPlace::kTopRight}, {3, PreviewPlace::kTopRight}, {4, PreviewPlace::kStay},
      {10, PreviewPlace::kStay},    {11, PreviewPlace::kTopLeft}, {14, PreviewPlace::kTopLeft}};
  for (const auto& [column, place] : cases) EXPECT_EQ(previewPlaceFor(column), place) << column;
}

// Entries are name=text. The empty entry is dropped, so 4 entries make 3 words. "空" has no '=' and
// keeps a name with empty text. [%PATH%] becomes the folder, and the lower-case [%user%] is filled
// as well as [%USERTO%]. An index out of range gives "".
TEST(PhraseLists, NamesTextsPathsAndCaptions) {
  CustomWord words("/rc/Picture/CustomWord/");
  words.setWords({"花=<img src=\"[%PATH%]a.gif\">", "", "空", "趣=[%user%]抱[%USERTO%]"});
  EXPECT_EQ(words.wordCount(), 3u);
  EXPECT_EQ(words.wordName(0), "花");
  EXPECT_EQ(words.wordText(0), "<img src=\"/rc/Picture/CustomWord/a.gif\">");
  EXPECT_EQ(words.wordText(1), "");
  EXPECT_EQ(words.formatFunWord(2, "A", "B"), "A抱B");
  EXPECT_EQ(words.wordName(9), "");

  // Phrases are trimmed, and an all-blank phrase is refused both when added and when replaced.
  // Captions stop at 13 characters and add "...". Saving and reloading keeps the order, and
  // deleting moves later phrases up.
  fs::path dir = fs::temp_directory_path() / ("rc_phrases_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Shortcut phrases(dir / "Shortcut.dat");
  phrases.loadPhrases();
  EXPECT_EQ(phrases.phraseCount(), 0u);
  std::string longPhrase = "请大家文明聊天，遵守房间规则，谢谢合作！";  // 40 GBK bytes
  EXPECT_TRUE(phrases.addPhrase("  你好  "));
  EXPECT_FALSE(phrases.addPhrase("   "));
  EXPECT_TRUE(phrases.addPhrase(longPhrase));
  EXPECT_EQ(phrases.phraseCaption(0), "你好");
  EXPECT_EQ(phrases.phraseCaption(1), "请大家文明聊天，遵守房间规...");  // 13 characters, 26 bytes
  EXPECT_EQ(phrases.phrase(1), longPhrase);
  EXPECT_TRUE(phrases.replacePhrase(0, "早"));
  EXPECT_FALSE(phrases.replacePhrase(0, " "));
  phrases.savePhrases();
  Shortcut again(dir / "Shortcut.dat");
  again.loadPhrases();
  EXPECT_EQ(again.phraseCount(), 2u);
  EXPECT_EQ(again.phrase(0), "早");
  EXPECT_TRUE(again.deletePhrase(0));
  EXPECT_EQ(again.phrase(0), longPhrase);
  fs::remove_all(dir);
}

// The text takes the form "font:<shape> <size>pt <font>;color:#RRGGBB". An empty style gives 宋体,
// normal, 9pt, blue. Shape 2 is written as bold and shape 1 as italic. Colours are stored with red
// low, so 0x0000FF is written as #FF0000. The unlisted size 13 gives index 1, not -1.
TEST(WelcomeStyle, ComposesAndParsesBothWays) {
  EXPECT_EQ(composeWelcomeStyle({}), "font:normal 9pt 宋体;color:#0000FF");
  WelcomeStyle red{"黑体", 2, 12, 0x0000FF};
  std::string text = composeWelcomeStyle(red);
  EXPECT_EQ(text, "font:bold 12pt 黑体;color:#FF0000");
  EXPECT_EQ(parseWelcomeStyle(text), red);
  EXPECT_EQ(welcomeFontIndex("黑体"), 2);
  EXPECT_EQ(welcomeFontIndex("Arial"), -1);
  EXPECT_EQ(welcomeSizeIndex(12), 4);
  EXPECT_EQ(welcomeSizeIndex(13), 1);
  EXPECT_EQ(kWelcomeColours[static_cast<std::size_t>(welcomeColourIndex(kWelcomeBlue))].name, "蓝色");
  EXPECT_EQ(kWelcomeColours[static_cast<std::size_t>(welcomeColourIndex(0x0000FF))].name, "红色");
  EXPECT_EQ(welcomeColourIndex(0x123456), -1);
  for (int shape = 0; shape < 4; ++shape) {
    WelcomeStyle s{"隶书", shape, 18, 0x123456};
    EXPECT_EQ(parseWelcomeStyle(composeWelcomeStyle(s)), s) << shape;
  }
  // When parsing, a size that cannot be read falls back to 9, a bad colour gives 0, and text
  // without a font part gives every default.
  struct Case {
    std::string text;
    WelcomeStyle style;
  } cases[] = {
      {kDefaultWelcomeStyle, {"宋体", 0, 9, kWelcomeBlue}},
      {"font:italic 10pt 楷体_GB2312", {"楷体_GB2312", 1, 10, kWelcomeBlue}},
      {"font:normal xxpt 宋体;color:#GG0000", {"宋体", 0, 9, 0}},
      {"garbage", {"宋体", 0, 9, kWelcomeBlue}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseWelcomeStyle(c.text), c.style) << c.text;
}

TEST(WelcomeStyle, ShippedSamplesParseBackToThemselves) {
  std::ifstream in(kData / "CSS" / "WelcomeStyle.txt", std::ios::binary);
  // The shipped file is GBK and is converted to UTF-8 before it is split on CRLF. Each non-empty
  // line must name a listed font and must come back unchanged after composing and parsing.
  std::string text = base::gbkToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  std::size_t count = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end - start);
    // Once no CRLF is left, end is npos: substr takes the rest, and start jumps to the end so the
    // loop stops.
    start = end == std::string::npos ? text.size() : end + 2;
    if (line.empty()) continue;
    ++count;
    WelcomeStyle s = parseWelcomeStyle(line);
    EXPECT_NE(welcomeFontIndex(s.fontName), -1) << line;
    EXPECT_EQ(parseWelcomeStyle(composeWelcomeStyle(s)), s) << line;
  }
  EXPECT_GE(count, 4u);
}

class EntryTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("rc_entry_" + std::to_string(::getpid()));
    fs::create_directories(home_);
    // Templates are keyed by level name or role name and are written in GBK. Placeholders appear
    // in both cases, so both spellings are exercised.
    std::string ini = "[UserInRoom]\r\n会员=[ROLEGIF][ROLE] [USER][STEALTH] 进入房间\r\n管理=[role]:[user]\r\n";
    std::ofstream(home_ / "UserLevel.ini", std::ios::binary) << base::utf8ToGbk(ini);
    roles_ = std::make_unique<config::TypeCfg>(home_.string() + "/");
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path home_;
  std::unique_ptr<config::TypeCfg> roles_;
};

// The level picture appears only when the second argument is true and the file exists. The nick is
// trimmed, HTML-escaped and linked with the user id. Stealth adds 隐身.
TEST_F(EntryTextTest, FillsTheTemplateOfTheTitle) {
  proto::RoomUser u;
  u.userId = 20002;
  u.nick = " <b>Bob</b> ";
  u.level = 5;
  u.levelName = "会员";
  u.levelPicture = "vip";
  u.stealth = true;
  auto exists = [](const std::string& p) { return p == "/rc/Picture/Rate/vip.gif" || p == "/rc/Picture/Car/7.gif"; };
  EXPECT_EQ(buildEntryText(u, true, *roles_, "/rc/", exists),
            "<img src=\"/rc/Picture/Rate/vip.gif\">会员 <a href=\"link[UserInfo:20002]\">&lt;b&gt;Bob&lt;/b&gt;(20002)</a>隐身 进入房间");
  EXPECT_EQ(buildEntryText(u, false, *roles_, "/rc/", exists),
            "会员 <a href=\"link[UserInfo:20002]\">&lt;b&gt;Bob&lt;/b&gt;(20002)</a>隐身 进入房间");

  // Room roles 5..12 show the room title unless the level is 1..4.
  u.roomRole = 6;
  u.role.name = "管理";
  u.role.picture = "../../x";
  EXPECT_EQ(buildEntryText(u, true, *roles_, "/rc/", exists), "管理:<a href=\"link[UserInfo:20002]\">&lt;b&gt;Bob&lt;/b&gt;(20002)</a>");
  u.level = 3;
  EXPECT_EQ(buildEntryText(u, false, *roles_, "/rc/", exists).substr(0, 6), "会员");

  // No template: no line, unless there is a car.
  u.levelName = "无名";
  EXPECT_EQ(buildEntryText(u, true, *roles_, "/rc/", exists), "");
  u.carNumber = 7;
  EXPECT_EQ(buildEntryText(u, false, *roles_, "/rc/", exists),
            "无名 <a href=\"link[UserInfo:20002]\">&lt;b&gt;Bob&lt;/b&gt;(20002)</a> 隐身 驾着<img src=\"/rc/Picture/Car/7.gif\">进入房间！");
}

// The shipped folder must load without a single log line. Counts are checked against minimums,
// every face id must be 32 characters with an existing original picture, and every colour word's
// picture file must exist.
TEST(Catalogues, ShippedProgramFolderLoadsEverythingOnce) {
  Catalogues catalogues;
  std::vector<std::string> log;
  catalogues.load(kData.string() + "/", [&](const std::string& line) { log.push_back(line); });
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_GE(catalogues.gifts().giftCount(), 24u);
  EXPECT_GE(catalogues.seals().sealCount(), 6u);
  std::size_t faces = 0;
  for (const auto& g : catalogues.emotions().groups()) {
    faces += g.faces.size();
    for (const auto& f : g.faces) {
      EXPECT_EQ(f.id.size(), 32u);
      EXPECT_TRUE(fs::exists(f.fileOrg)) << f.fileOrg;
    }
  }
  EXPECT_GE(faces, 40u);
  EXPECT_GE(catalogues.colorWords().wordCount(), 4u);
  EXPECT_GE(catalogues.funnyWords().wordCount(), 6u);
  EXPECT_NE(catalogues.funnyWords().formatFunWord(0, "A", "B").find("A"), std::string::npos);
  for (std::size_t i = 0; i < catalogues.colorWords().wordCount(); ++i) {
    std::string text = catalogues.colorWords().wordText(i);
    std::size_t src = text.find("src=\"");
    ASSERT_NE(src, std::string::npos) << text;
    // The file path lies between src=" and the next quote; 5 is the length of src=".
    std::string file = text.substr(src + 5, text.find('"', src + 5) - src - 5);
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  Shortcut phrases(kData / "Shortcut.dat");
  phrases.loadPhrases();
  EXPECT_GE(phrases.phraseCount(), 5u);

  // A second load is a no-op, even with another folder.
  catalogues.load("/nonexistent/", [&](const std::string& line) { log.push_back(line); });
  EXPECT_TRUE(log.empty());
  EXPECT_GE(catalogues.gifts().giftCount(), 24u);
}

// A 200-byte Gift.dat is not a whole number of records, Seal.dat is absent, and Emotion.xml is cut
// short. The load must log exactly three lines, in the order gift, seal, emotion. Every catalogue
// must then be empty, including the colour words, which have no file here.
TEST(Catalogues, DamagedFilesGiveOneLineEachAndEmptyCatalogues) {
  fs::path home = fs::temp_directory_path() / ("rc_damaged_" + std::to_string(::getpid()));
  fs::create_directories(home / "Picture" / "Gift");
  fs::create_directories(home / "Picture" / "Seal");
  fs::create_directories(home / "Picture" / "Emotion");
  std::ofstream(home / "Picture" / "Gift" / "Gift.dat", std::ios::binary) << std::string(200, 'x');
  std::ofstream(home / "Picture" / "Emotion" / "Emotion.xml") << "<FACESETTING><";
  Catalogues catalogues;
  std::vector<std::string> log;
  catalogues.load(home.string() + "/", [&](const std::string& line) { log.push_back(line); });
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("Gift.dat ends in a partial record"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("Seal.dat is missing"), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("Emotion.xml is not well-formed"), std::string::npos) << log[2];
  EXPECT_EQ(catalogues.gifts().giftCount(), 0u);
  EXPECT_EQ(catalogues.seals().sealCount(), 0u);
  EXPECT_TRUE(catalogues.emotions().groups().empty());
  EXPECT_EQ(catalogues.colorWords().wordCount(), 0u);
  fs::remove_all(home);
}

// Each line kind from kSystem to kSealDel, the five system sub-kinds, and part1 to part7 must have
// a ".class " selector in Style.css. The trailing space keeps ".part1" from matching inside
// ".part10".
TEST(StyleSheet, StylesEveryLineClass) {
  std::ifstream in(kData / "CSS" / "Style.css");
  std::string css((std::istreambuf_iterator<char>(in)), {});
  std::set<std::string> classes;
  for (int k = static_cast<int>(LineKind::kSystem); k <= static_cast<int>(LineKind::kSealDel); ++k) {
    classes.insert(lineClass(static_cast<LineKind>(k)));
  }
  for (int kind = 0; kind <= 4; ++kind) classes.insert(lineClass(LineKind::kSystem, kind));
  for (int part = 1; part <= 7; ++part) classes.insert("part" + std::to_string(part));
  for (const std::string& c : classes) {
    EXPECT_NE(css.find("." + c + " "), std::string::npos) << c;
  }
}

}  // namespace
}  // namespace chat
