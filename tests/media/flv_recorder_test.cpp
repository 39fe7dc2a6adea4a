// The recorder keeps a played FLV stream as a file that starts like a stream of its own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

// Feeds byte by byte: the network cuts chunks anywhere.
void feed(FlvRecorder& r, const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) r.feed(&b, 1);
}

class FlvRecorderTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(file_); }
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

// A disk that takes nothing: a pipe nobody reads yet. Opened for reading first, so that the
// recorder's open for writing does not wait for a reader.
class StalledDisk {
 public:
  StalledDisk() : path_(fs::temp_directory_path() / ("flv_recorder_fifo_" + std::to_string(::getpid()))) {
    fs::remove(path_);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    readEnd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(readEnd_, 0);
  }
  ~StalledDisk() {
    if (reader_.joinable()) reader_.join();
    if (readEnd_ >= 0) ::close(readEnd_);
    fs::remove(path_);
  }
  const fs::path& path() const { return path_; }
  // The disk catches up: everything is read, to the writer's end of the file.
  void startReading() {
    reader_ = std::thread([this] {
      ::fcntl(readEnd_, F_SETFL, 0);  // blocking reads from now on
      std::array<char, 65536> buffer{};
      for (ssize_t n; (n = ::read(readEnd_, buffer.data(), buffer.size())) != 0;) {
        if (n > 0) bytes_.append(buffer.data(), static_cast<std::size_t>(n));
      }
    });
  }
  // What came through, once the writer has closed its end.
  std::vector<Tag> tags() {
    reader_.join();
    const fs::path copy = path_.string() + ".flv";
    std::ofstream(copy, std::ios::binary) << bytes_;
    std::vector<Tag> t = readBack(copy);
    fs::remove(copy);
    return t;
  }

 private:
  fs::path path_;
  int readEnd_ = -1;
  std::thread reader_;
  std::string bytes_;
};

std::vector<std::uint8_t> bigInter(std::uint8_t n) {
  std::vector<std::uint8_t> body = inter(n);
  body.resize(4000, n);
  return body;
}

TEST(FlvRecorderWriter, AStalledDiskNeverHoldsUpTheStreamsThread) {
  StalledDisk disk;
  FlvRecorder r;
  feed(r, flv({{kFlvTagVideo, 0, kAvcHeader}}, true));
  ASSERT_TRUE(r.start(disk.path()));
  // Far more than the pipe holds: written on the stream's own thread this would never return.
  std::vector<Tag> sent = {{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagVideo, 0, key(0)}};
  feed(r, flv({{kFlvTagVideo, 1000, key(0)}}, false));
  for (std::uint8_t i = 1; i <= 100; ++i) {
    feed(r, flv({{kFlvTagVideo, 1000u + i * 40u, bigInter(i)}}, false));
    sent.push_back({kFlvTagVideo, i * 40u, bigInter(i)});
  }
  EXPECT_EQ(r.videoTagsWritten(), 101u);
  EXPECT_GT(r.queuedBytes(), 0u) << "the pipe cannot have taken it all";
  EXPECT_EQ(r.tagsDropped(), 0u);
  // The disk catches up; stopping waits for the writer and loses nothing.
  disk.startReading();
  EXPECT_EQ(r.stop(), 101u);
  EXPECT_EQ(disk.tags(), sent);
}

TEST(FlvRecorderWriter, FarBehindItDropsUpToTheNextKeyFrame) {
  StalledDisk disk;
  // Room for the start and about four big pictures.
  FlvRecorder r(20000);
  ASSERT_TRUE(r.start(disk.path()));
  feed(r, flv({{kFlvTagVideo, 0, kAvcHeader}, {kFlvTagVideo, 0, key(0)}}, true));
  // The pipe takes 64 KiB before the writer blocks; the queue then fills up.
  std::uint8_t n = 1;
  for (; r.tagsDropped() == 0 && n < 200; ++n) feed(r, flv({{kFlvTagVideo, n * 40u, bigInter(n)}}, false));
  ASSERT_GT(r.tagsDropped(), 0u);
  const std::uint8_t firstDropped = static_cast<std::uint8_t>(n - 1);
  // Pictures and sound after the gap cannot be decoded without their key frame: left out too.
  const std::size_t droppedBefore = r.tagsDropped();
  disk.startReading();
  ASSERT_TRUE([&] {
    for (int i = 0; i < 6000 && r.queuedBytes() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return r.queuedBytes() == 0;
  }()) << "the writer never caught up";
  feed(r, flv({{kFlvTagVideo, 9000, inter(200)}, {kFlvTagAudio, 9010, sound(1)}}, false));
  EXPECT_EQ(r.tagsDropped(), droppedBefore + 2);
  feed(r, flv({{kFlvTagVideo, 9040, key(201)}, {kFlvTagVideo, 9080, inter(202)}}, false));
  r.stop();
  const std::vector<Tag> got = disk.tags();
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[got.size() - 2], (Tag{kFlvTagVideo, 9040, key(201)}));
  EXPECT_EQ(got.back(), (Tag{kFlvTagVideo, 9080, inter(202)}));
  // Before the key frame: the pictures up to the gap, in order, and nothing after it.
  EXPECT_EQ(got[got.size() - 3].body, bigInter(static_cast<std::uint8_t>(firstDropped - 1)));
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
