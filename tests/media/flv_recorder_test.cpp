// The recorder keeps a played FLV stream as a file that starts like a stream of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/byte_order.h"
#include "media/rtmp/flv_recorder.h"
#include "media/rtmp/flv_tags.h"

namespace media {
namespace {

namespace fs = std::filesystem;

struct Tag {
  std::uint8_t type;
  std::uint32_t ms;
  std::vector<std::uint8_t> body;
  bool operator==(const Tag&) const = default;
};

const std::vector<std::uint8_t> kAvcHeader = {0x17, 0, 0, 0, 0, 1, 0x42, 0xC0, 0x1E};
const std::vector<std::uint8_t> kAacHeader = {0xAF, 0, 0x12, 0x10};
std::vector<std::uint8_t> key(std::uint8_t n) { return {0x17, 1, 0, 0, 0, 0, 0, 0, 1, n}; }
std::vector<std::uint8_t> inter(std::uint8_t n) { return {0x27, 1, 0, 0, 0, 0, 0, 0, 1, n}; }
std::vector<std::uint8_t> sound(std::uint8_t n) { return {0xAF, 1, n, n}; }

std::vector<std::uint8_t> flv(const std::vector<Tag>& tags, bool fileHeader) {
  std::vector<std::uint8_t> out;
  if (fileHeader) out = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
  for (const Tag& t : tags) {
    std::uint8_t head[11] = {t.type};
    base::storeBe24(head + 1, static_cast<std::uint32_t>(t.body.size()));
    storeFlvTimestamp(head + 4, t.ms);
    out.insert(out.end(), head, head + 11);
    out.insert(out.end(), t.body.begin(), t.body.end());
    std::uint8_t prev[4];
    base::storeBe32(prev, static_cast<std::uint32_t>(11 + t.body.size()));
    out.insert(out.end(), prev, prev + 4);
  }
  return out;
}

std::vector<Tag> readBack(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Tag> tags;
  EXPECT_GE(bytes.size(), 13u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "FLV");
  FlvTagReader reader([&](FlvTag& t) { tags.push_back({t.type, t.timestampMs, {t.data.begin(), t.data.end()}}); });
  reader.feed(bytes);
  EXPECT_EQ(reader.pendingBytes(), 0u) << "a tag was cut short";
  EXPECT_EQ(reader.framingErrors(), 0u);
  return tags;
}

class FlvRecorderTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(file_); }
  // Feeds byte by byte: the network cuts chunks anywhere.
  void feed(FlvRecorder& r, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) r.feed(&b, 1);
  }
  fs::path file_ = fs::temp_directory_path() / ("flv_recorder_" + std::to_string(::getpid()) + ".flv");
};

TEST_F(FlvRecorderTest, StartsMidStreamWithHeadersAndAKeyFrame) {
  FlvRecorder r;
  feed(r, flv({{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagAudio, 0, kAacHeader}, {kFlvTagVideo, 1000, key(1)},
               {kFlvTagVideo, 1066, inter(2)}},
              true));
  ASSERT_TRUE(r.start(file_));
  EXPECT_TRUE(r.recording());
  feed(r, flv({{kFlvTagVideo, 1133, inter(3)},  // no key frame yet: useless alone
               {kFlvTagAudio, 1140, sound(1)},
               {kFlvTagVideo, 2000, key(4)},
               {kFlvTagAudio, 1990, sound(2)},  // older than the key frame: dropped
               {kFlvTagAudio, 2010, sound(3)},
               {kFlvTagVideo, 2066, inter(5)}},
              false));
  EXPECT_EQ(r.stop(), 2u);
  EXPECT_FALSE(r.recording());
  const std::vector<Tag> expected = {{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagAudio, 0, kAacHeader},
                                     {kFlvTagVideo, 0, key(4)},      {kFlvTagAudio, 10, sound(3)},
                                     {kFlvTagVideo, 66, inter(5)}};
  EXPECT_EQ(readBack(file_), expected);
}

TEST_F(FlvRecorderTest, NewConnectionAndLateHeaders) {
  FlvRecorder r;
  ASSERT_TRUE(r.start(file_));  // nothing seen yet
  feed(r, flv({{kFlvTagVideo, 5, inter(1)}}, true));
  r.feed(nullptr, 0);  // reconnected: the stream starts over with a file header
  feed(r, flv({{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagAudio, 0, kAacHeader}, {kFlvTagVideo, 40, key(2)},
               {kFlvTagVideo, 106, inter(3)}},
              true));
  EXPECT_EQ(r.videoTagsWritten(), 2u);
  EXPECT_EQ(r.stop(), 2u);
  const std::vector<Tag> expected = {{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagAudio, 0, kAacHeader},
                                     {kFlvTagVideo, 0, key(2)}, {kFlvTagVideo, 66, inter(3)}};
  EXPECT_EQ(readBack(file_), expected);
}

TEST_F(FlvRecorderTest, NothingWrittenWhenNotRecordingOrUnwritable) {
  FlvRecorder r;
  feed(r, flv({{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagVideo, 40, key(2)}}, true));
  EXPECT_EQ(r.stop(), 0u);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(r.start(fs::temp_directory_path() / "no_such_folder_here" / "x.flv"));
  EXPECT_FALSE(r.recording());
}

TEST(FlvBodies, Kinds) {
  EXPECT_TRUE(isAvcSequenceHeader(kAvcHeader));
  EXPECT_FALSE(isAvcSequenceHeader(key(1)));
  EXPECT_TRUE(isAvcKeyFrame(key(1)));
  EXPECT_FALSE(isAvcKeyFrame(inter(1)));
  EXPECT_FALSE(isAvcKeyFrame(kAvcHeader));
  EXPECT_TRUE(isAacSequenceHeader(kAacHeader));
  EXPECT_FALSE(isAacSequenceHeader(sound(1)));
  EXPECT_FALSE(isAvcKeyFrame(std::vector<std::uint8_t>{0x17}));
}

}  // namespace
}  // namespace media
