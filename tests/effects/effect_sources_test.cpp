/*
 * These tests cover the effect-decoding pieces: gunzip with an output cap, LottieSource on the
 * demo castle.json, openEffect choosing a source for each file kind, and FrameAhead wrapped around
 * a source. Every source is drained by calling next() until it returns nothing, and each frame
 * carries an index, an image and a duration. openEffect decides the kind from the content, with
 * .tgs being gzip-compressed Lottie JSON. On failure it returns a null source and a non-empty
 * error.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>

#include "effects/effect_file.h"
#include "effects/frame_ahead.h"
#include "effects/lottie_source.h"

namespace effects {
namespace {

namespace fs = std::filesystem;
const std::string kFlash = std::string(RC_SOURCE_DIR) + "/data/Picture/Flash/";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string gzip(const std::string& bytes) {
  z_stream z{};
  // Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer instead of a zlib
  // stream; 9 is the strongest compression level.
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound sizes the buffer so that the single Z_FINISH call can complete; the string is
  // then trimmed to total_out.
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class TempFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps parallel test runs from sharing a folder; TearDown removes
    // it.
    dir_ = fs::temp_directory_path() / ("effect_sources_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  QString write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return QString::fromStdString((dir_ / name).string());
  }
  fs::path dir_;
};

TEST(GunzipTest, InflatesAndRefusesDamageAndBombs) {
  std::string text(100000, 'x');
  EXPECT_EQ(gunzip(gzip(text), 1 << 20), text);
  std::string damaged = gzip(text);
  // Halving the stream loses its end and trailer, so gunzip must refuse rather than return partial
  // text.
  damaged.resize(damaged.size() / 2);
  EXPECT_FALSE(gunzip(damaged, 1 << 20));
  EXPECT_FALSE(gunzip("not gzip", 1 << 20));
  // 100000 inflated bytes exceed the 1000-byte cap, so the result is refused even though the data
  // is intact.
  EXPECT_FALSE(gunzip(gzip(text), 1000)) << "inflating past the cap";
}

TEST(LottieSourceTest, PlaysTheDemoEffectAtItsOwnFrameRate) {
  auto source = LottieSource::load(readAll(kFlash + "castle.json"), kFlash, QSize(1920, 1080));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->frameRate(), 30);
  EXPECT_EQ(source->totalFrames(), 60);
  EXPECT_EQ(source->size(), QSize(400, 400));
  int total = 0;
  int frames = 0;
  bool drewSomething = false;
  while (auto frame = source->next()) {
    EXPECT_EQ(frame->index, frames);
    EXPECT_EQ(frame->image.size(), QSize(400, 400));
    total += frame->durationMs;
    ++frames;
    // The star in the middle is drawn from the first frame on.
    if (qAlpha(frame->image.pixel(200, 200)) == 255) drewSomething = true;
  }
  EXPECT_EQ(frames, 60);
  // 60 frames at 30 frames per second add up to 2000 ms.
  EXPECT_EQ(total, 2000);
  EXPECT_TRUE(drewSomething);
}

TEST(LottieSourceTest, ALargeAnimationIsScaledToFit) {
  auto source = LottieSource::load(readAll(kFlash + "castle.json"), kFlash, QSize(200, 100));
  ASSERT_TRUE(source);
  // A 400x400 animation in a 200x100 bound is limited by the height, giving 100x100 with its
  // square shape kept.
  EXPECT_EQ(source->size(), QSize(100, 100));
  EXPECT_EQ(source->next()->image.size(), QSize(100, 100));
}

TEST(LottieSourceTest, RefusesJsonThatIsNoAnimation) {
  // Valid JSON without animation content and truncated JSON are both refused.
  EXPECT_FALSE(LottieSource::load("{\"hello\": 1}", "", QSize()));
  EXPECT_FALSE(LottieSource::load("{", "", QSize()));
}

TEST_F(TempFiles, OpensEachKindOfEffectFile) {
  struct Case {
    QString path;
    bool opens;
    bool lottie;
  };
  std::string json = readAll(kFlash + "castle.json");
  // The lottie column is only checked for files that open; broken.tgs holds just the first 40
  // bytes of the gzip stream, so it cannot inflate.
  std::vector<Case> cases{
      {QString::fromStdString(kFlash + "castle.json"), true, true},
      {write("castle.tgs", gzip(json)), true, true},
      {QString::fromStdString(kFlash + "castle.gif"), true, false},
      {write("notes.txt", "just some text\n"), false, false},
      {write("broken.tgs", gzip(json).substr(0, 40)), false, true},
      {write("empty.json", ""), false, false},
      {QString::fromStdString((dir_ / "missing.json").string()), false, false},
  };
  for (const Case& c : cases) {
    OpenedEffect opened = openEffect(c.path, QSize(1920, 1080));
    EXPECT_EQ(opened.source != nullptr, c.opens) << c.path.toStdString() << ": " << opened.error;
    if (c.opens) EXPECT_EQ(opened.lottie, c.lottie) << c.path.toStdString();
    if (!c.opens) EXPECT_FALSE(opened.error.empty()) << c.path.toStdString();
  }
}

TEST(PictureSourceTest, AGifPlaysEachFrameOnceWithItsDelay) {
  OpenedEffect opened = openEffect(QString::fromStdString(kFlash + "castle.gif"), QSize(1920, 1080));
  ASSERT_TRUE(opened.source);
  int frames = 0;
  while (auto frame = opened.source->next()) {
    // Every GIF frame must last at least 20 ms.
    EXPECT_GE(frame->durationMs, 20);
    EXPECT_EQ(frame->image.size(), opened.source->size());
    ++frames;
    // The 10000-frame cap ends the test if a looping GIF never stops.
    ASSERT_LT(frames, 10000) << "a looping picture must still end";
  }
  EXPECT_GT(frames, 1);
}

TEST(FrameAheadTest, HandsOverEveryFrameInOrderThenFinishes) {
  auto source = LottieSource::load(readAll(kFlash + "castle.json"), kFlash, QSize(1920, 1080));
  ASSERT_TRUE(source);
  FrameAhead ahead(std::move(source), 2);
  int expected = 0;
  // take() can come back empty before finished() is true, so the loop yields and retries; the 30 s
  // deadline keeps it from spinning forever.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ahead.finished() && std::chrono::steady_clock::now() < until) {
    if (auto frame = ahead.take()) {
      EXPECT_EQ(frame->index, expected);
      ++expected;
    } else {
      std::this_thread::yield();
    }
  }
  EXPECT_EQ(expected, 60);
  // Once finished, take() hands out nothing more.
  EXPECT_FALSE(ahead.take());
}

}  // namespace
}  // namespace effects
