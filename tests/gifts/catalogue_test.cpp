/*
 * Checks the gift and seal catalogues end to end: fixed-size binary records written and read at
 * fixed offsets, catalogues built from records laid end to end with lookup by id, index and
 * category, damaged files refused with one reason, the CSV form read and written, and the shipped
 * demo data checked against the pictures on disk. gift() and giftBytes() build record streams in
 * the form fromBytes reads, so most tests need no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "gifts/catalogue_csv.h"
#include "gifts/catalogue_file.h"
#include "gifts/gift_catalogue.h"

namespace gifts {
namespace {

namespace fs = std::filesystem;

// Walks the field table in order: each field must begin where the one before ended and the last
// must end at the record size, so a gap, an overlap, a field out of order or a wrong size all
// fail.
template <std::size_t N>
void expectTiles(const std::array<proto::Field, N>& fields, std::size_t size) {
  std::size_t at = 0;
  for (const proto::Field& f : fields) {
    EXPECT_EQ(f.offset, at) << "gap or overlap before offset " << f.offset;
    at = f.end();
  }
  EXPECT_EQ(at, size);
}

TEST(CatalogueLayout, FieldsCoverEveryByteOnce) {
  expectTiles(gift_item_layout::kFields, gift_item_layout::kSize);
  expectTiles(seal_item_layout::kFields, seal_item_layout::kSize);
}

// Only the id, name, unit, category and short flag are set; everything else keeps its default.
GiftItem gift(std::int32_t id, std::string name, std::string category, bool isShort = false) {
  GiftItem g;
  g.giftId = id;
  g.giftName = std::move(name);
  g.unitName = "朵";
  g.category = std::move(category);
  g.isShortGift = isShort ? 1 : 0;
  return g;
}

// Records are laid end to end with nothing between them, which is the form fromBytes reads.
std::vector<std::uint8_t> giftBytes(const std::vector<GiftItem>& items) {
  std::vector<std::uint8_t> out;
  for (const auto& g : items) {
    auto b = encodeGiftItem(g);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// This is a 133-byte record. Each text field starts with a length byte that counts code-page
// bytes, not characters, so 玫瑰 gives 4. -1 is stored as the single byte 0xFF, the 16-bit value at
// 47 is little-endian, and the four file names fill 21-byte slots from 49, with lengths 13, 8, 8
// and 13.
TEST(GiftItemRecord, FieldsSitAtTheirOffsets) {
  GiftItem g{7, "玫瑰", "朵", 100, 80, "普通", 3, 1, 1, -1, 500,
             "rose_icon.png", "rose.png", "rose.gif", "rose_card.png"};
  auto bytes = encodeGiftItem(g);
  ASSERT_EQ(bytes.size(), 133u);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[4], 4);  // two GBK characters
  EXPECT_EQ(bytes[5], 0xC3);
  EXPECT_EQ(bytes[6], 0xB5);  // 玫 in GBK
  EXPECT_EQ(bytes[20], 100);
  EXPECT_EQ(bytes[24], 80);
  EXPECT_EQ(bytes[39], 3);
  EXPECT_EQ(bytes[40], 1);
  EXPECT_EQ(bytes[41], 1);
  EXPECT_EQ(bytes[42], 0xFF);
  EXPECT_EQ(bytes[47] | (bytes[48] << 8), 500);
  EXPECT_EQ(bytes[49], 13);
  EXPECT_EQ(bytes[70], 8);
  EXPECT_EQ(bytes[91], 8);
  EXPECT_EQ(bytes[112], 13);
  EXPECT_EQ(decodeGiftItem(bytes), g);
  EXPECT_FALSE(g.isRunway());
}

// This is a 78-byte record: name length 6 at offset 4 (three two-byte characters), category length
// 4 at 15, the two numbers at 26 and 30, and the picture name length at 57.
TEST(SealItemRecord, RoundTripsAtItsOffsets) {
  SealItem s{3, "猪头章", "搞笑", 10, 30, "pig.png"};
  auto bytes = encodeSealItem(s);
  ASSERT_EQ(bytes.size(), 78u);
  EXPECT_EQ(bytes[4], 6);
  EXPECT_EQ(bytes[15], 4);
  EXPECT_EQ(bytes[26], 10);
  EXPECT_EQ(bytes[30], 30);
  EXPECT_EQ(bytes[57], 7);
  EXPECT_EQ(decodeSealItem(bytes), s);
}

// Lookup by id returns the first record with that id, yet the category list keeps both. giftAt
// past the end gives null.
TEST(GiftCatalogue, FirstRecordOfAnIdWinsButBothStayInTheirCategory) {
  std::string error;
  auto c = GiftCatalogue::fromBytes(giftBytes({gift(5, "甲", "A"), gift(5, "乙", "A")}), error);
  EXPECT_TRUE(error.empty());
  ASSERT_NE(c.findGift(5), nullptr);
  EXPECT_EQ(c.findGift(5)->giftName, "甲");
  EXPECT_EQ(c.giftsInCategory("A").size(), 2u);
  EXPECT_EQ(c.findGift(6), nullptr);
  EXPECT_EQ(c.giftAt(2), nullptr);
}

// Categories are ordered by first appearance, shortGifts keeps file order across categories, and a
// category index past the end names nothing.
TEST(GiftCatalogue, CategoriesFollowFirstAppearanceAndShortGiftsKeepFileOrder) {
  std::string error;
  auto c = GiftCatalogue::fromBytes(
      giftBytes({gift(1, "a", "普通", true), gift(2, "b", "豪华"), gift(3, "c", "普通", true),
                 gift(4, "d", "幸运", true)}),
      error);
  ASSERT_EQ(c.categoryCount(), 3u);
  EXPECT_EQ(c.categoryName(0), "普通");
  EXPECT_EQ(c.categoryName(1), "豪华");
  EXPECT_EQ(c.categoryName(2), "幸运");
  EXPECT_EQ(c.categoryName(3), "");
  auto shorts = c.shortGifts();
  ASSERT_EQ(shorts.size(), 3u);
  EXPECT_EQ(shorts[0]->giftId, 1);
  EXPECT_EQ(shorts[1]->giftId, 3);
  EXPECT_EQ(shorts[2]->giftId, 4);
}

// Seals follow the same rules: the duplicate id 1 finds the first record, "a", and is still
// counted.
TEST(SealCatalogue, LooksUpAndOrdersCategories) {
  std::vector<std::uint8_t> bytes;
  for (const SealItem& s : {SealItem{1, "a", "X", 1, 2, "a.png"}, SealItem{2, "b", "Y", 1, 2, "b.png"},
                            SealItem{1, "c", "X", 1, 2, "c.png"}}) {
    auto b = encodeSealItem(s);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  std::string error;
  auto c = SealCatalogue::fromBytes(bytes, error);
  EXPECT_EQ(c.sealCount(), 3u);
  EXPECT_EQ(c.findSeal(1)->sealName, "a");
  EXPECT_EQ(c.sealCategoryCount(), 2u);
  EXPECT_EQ(c.sealCategoryName(1), "Y");
  EXPECT_EQ(c.sealCategoryName(2), "");
  EXPECT_EQ(c.sealAt(3), nullptr);
}

// Each test gets a directory named after the process id, which is removed on teardown. write()
// stores raw bytes, so any damaged content can be put on disk.
class DamagedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rc_catalogue_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  fs::path dir_;
};

TEST_F(DamagedFile, EachDamageGivesAnEmptyCatalogueAndOneReason) {
  auto whole = giftBytes({gift(1, "a", "A"), gift(2, "b", "A")});
  auto truncated = whole;
  truncated.resize(whole.size() - 1);
  // Rounds the size limit up to the next multiple of the record size. The file is then whole
  // records yet bigger than any catalogue, so only the size check can refuse it.
  std::vector<std::uint8_t> huge(kMaxCatalogueBytes + gift_item_layout::kSize -
                                 kMaxCatalogueBytes % gift_item_layout::kSize);
  struct Case {
    std::string name;
    std::optional<std::vector<std::uint8_t>> bytes;  // nullopt: no file at all
    std::string reason;
  } cases[] = {
      {"missing.dat", std::nullopt, "missing"},
      {"truncated.dat", truncated, "partial record"},
      {"one_byte.dat", std::vector<std::uint8_t>{1}, "partial record"},
      {"huge.dat", huge, "more than any catalogue"},
  };
  for (const auto& c : cases) {
    fs::path p = c.bytes ? write(c.name, *c.bytes) : dir_ / c.name;
    std::string error;
    auto gifts = GiftCatalogue::fromFile(p, error);
    EXPECT_EQ(gifts.giftCount(), 0u) << c.name;
    EXPECT_EQ(gifts.categoryCount(), 0u) << c.name;
    // Each reason must contain its key phrase and stay on a single line.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  std::string error;
  EXPECT_EQ(GiftCatalogue::fromFile(write("whole.dat", whole), error).giftCount(), 2u);
  EXPECT_TRUE(error.empty());
  // Three bytes are less than one seal record, so the seal reader refuses them in the same way.
  EXPECT_EQ(SealCatalogue::fromFile(write("seal.dat", {1, 2, 3}), error).sealCount(), 0u);
  EXPECT_NE(error.find("partial record"), std::string::npos);
}

// Unlike a missing file, empty input is no error: zero records make a valid catalogue.
TEST(GiftCatalogue, EmptyFileIsAnEmptyCatalogueWithoutError) {
  std::string error;
  EXPECT_EQ(GiftCatalogue::fromBytes({}, error).giftCount(), 0u);
  EXPECT_TRUE(error.empty());
}

// The cases are: no text, a short header, 14 of the 15 fields, a letter in the first field, 300 in
// the seventh field (reported as not a number), six Chinese characters in GiftName, and a quote
// that never closes.
TEST(CatalogueCsv, RefusesWhatWouldBeCutOrMisread) {
  std::string header = std::string(kGiftCsvHeader) + "\n";
  struct Case {
    std::string text;
    std::string reason;
  } cases[] = {
      {"", "no header"},
      {"GiftID,Name\n", "header"},
      {header + "1,a,b,1,1,c,0,1,0,0,0,i,p,f\n", "expected 15 fields"},
      {header + "x,a,b,1,1,c,0,1,0,0,0,i,p,f,c\n", "not a number"},
      {header + "1,a,b,1,1,c,300,1,0,0,0,i,p,f,c\n", "not a number"},
      {header + "1,一二三四五六,b,1,1,c,0,1,0,0,0,i,p,f,c\n", "GiftName is too long"},
      {header + "1,a,b,1,1,c,0,1,0,0,0,i,p,f,\"c\n", "unbalanced quotes"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseGiftCsv(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(CatalogueCsv, QuotedFieldsRoundTrip) {
  // Commas and quotes inside fields must come back unchanged after writing and reading again.
  GiftItem g = gift(9, "a,\"b\"", "朵,");
  std::string error;
  auto back = parseGiftCsv(giftCsv({g}), error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0], g);
}

// The shipped demo catalogues: enough gifts of every kind and currency, each with its
// pictures present.
TEST(DemoCatalogue, CoversEveryKindBothCurrenciesAndHasItsPictures) {
  // RC_SOURCE_DIR comes from the build. Icon, picture and card files are required under Gift,
  // while a flash file is optional and looked up under Flash. All kinds 0 to 5 must appear, and
  // paysCoins() must take both values.
  fs::path data = fs::path(RC_SOURCE_DIR) / "data" / "Picture";
  std::string error;
  auto gifts = GiftCatalogue::fromFile(data / "Gift" / "Gift.dat", error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_GE(gifts.giftCount(), 24u);
  std::set<int> kinds;
  std::set<int> currencies;
  bool runway = false;
  for (std::size_t i = 0; i < gifts.giftCount(); ++i) {
    const GiftItem& g = *gifts.giftAt(i);
    kinds.insert(g.giftKind);
    currencies.insert(g.paysCoins());
    runway = runway || g.isRunway();
    for (const std::string& file : {g.iconFile, g.pictureFile, g.cardPicture}) {
      EXPECT_FALSE(file.empty()) << g.giftName;
      EXPECT_TRUE(fs::exists(data / "Gift" / file)) << file;
    }
    if (!g.flashFile.empty()) {
      EXPECT_TRUE(fs::exists(data / "Flash" / g.flashFile)) << g.flashFile;
    }
  }
  EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(currencies.size(), 2u);
  EXPECT_TRUE(runway);
  EXPECT_FALSE(gifts.shortGifts().empty());

  auto seals = SealCatalogue::fromFile(data / "Seal" / "Seal.dat", error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_GE(seals.sealCount(), 6u);
  for (std::size_t i = 0; i < seals.sealCount(); ++i) {
    EXPECT_TRUE(fs::exists(data / "Seal" / seals.sealAt(i)->pictureFile));
  }
}

}  // namespace
}  // namespace gifts
