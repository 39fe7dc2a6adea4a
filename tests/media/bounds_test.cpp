// What a stream from outside cannot make the player do: grow its queue without end, or make
// the H.264 decoder allocate for a huge picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "media/codec/annex_b.h"
#include "media/codec/h264_decoder.h"
#include "media/codec/x264_encoder.h"
#include "media/log/media_log.h"
#include "media/rtmp/flv_tags.h"
#include "media/rtmp/play_queue.h"
#include "media/rtmp/play_thread.h"
#include "test_signals.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Kind = PlayQueue::Kind;

// Builds one FLV tag: the type byte, the data size as 24 bits big-endian, seven zero bytes for
// timestamp and stream id, the data, then four zero bytes where the previous tag size goes. A
// 1,000-byte body gives size bytes 00 03 E8 and a 1,015-byte tag.
Bytes flvTag(std::uint8_t type, const Bytes& data) {
  Bytes t{type,
          static_cast<std::uint8_t>(data.size() >> 16),
          static_cast<std::uint8_t>(data.size() >> 8),
          static_cast<std::uint8_t>(data.size()),
          0, 0, 0, 0, 0, 0, 0};
  t.insert(t.end(), data.begin(), data.end());
  t.insert(t.end(), 4, 0);
  return t;
}

// Fills with 0x55 up to `size` bytes; a head already longer than `size` comes back unchanged, so
// the default sizes only set a floor.
Bytes padded(Bytes head, std::size_t size) {
  head.resize(std::max(size, head.size()), 0x55);
  return head;
}

// The first body byte is the FLV video header (0x27 inter, 0x17 key, both AVC) and the second
// marks a NAL unit packet; the audio one starts 0xAF with 0x01 for raw AAC. The header variants
// below use packet type 0x00 instead, which is what makes them sequence headers.
Bytes interFrame(std::size_t size = 1000) { return flvTag(kFlvTagVideo, padded({0x27, 0x01, 0, 0, 0}, size)); }
Bytes keyFrame(std::size_t size = 1000) { return flvTag(kFlvTagVideo, padded({0x17, 0x01, 0, 0, 0}, size)); }
Bytes audioFrame(std::size_t size = 200) { return flvTag(kFlvTagAudio, padded({0xAF, 0x01}, size)); }
Bytes avcHeader() { return flvTag(kFlvTagVideo, {0x17, 0x00, 0, 0, 0, 1, 0x42, 0, 0x1E}); }
Bytes aacHeader() { return flvTag(kFlvTagAudio, {0xAF, 0x00, 0x12, 0x10}); }

// Joins whole tags back to back, as one chunk holding several tags, to test how a chunk with mixed
// kinds is classified.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Each chunk gets the kind of its most valuable tag, so the audio, key and inter aggregate counts
// as a key frame. An empty chunk means a new stream. Garbage, a cut tag and a size running past
// the end all fall back to InterFrame, the kind dropped first.
TEST(PlayQueue, ChunksAreClassifiedByTheMostValuableTagTheyHold) {
  // The 9-byte FLV file header (signature, version 1, flags 5 for audio and video, header length
  // 9) and the first 4-byte previous tag size. Classify must step over it to reach the audio tag.
  const Bytes fileHeader{'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
  const Bytes key = keyFrame();
  const struct {
    const char* name;
    Bytes chunk;
    Kind kind;
  } cases[] = {
      {"new stream", {}, Kind::NewStream},
      {"inter frame", interFrame(), Kind::InterFrame},
      {"key frame", keyFrame(), Kind::KeyFrame},
      {"audio frame", audioFrame(), Kind::Audio},
      {"AVC header", avcHeader(), Kind::SequenceHeader},
      {"AAC header", aacHeader(), Kind::SequenceHeader},
      {"aggregate of audio and a key frame", concat({audioFrame(), keyFrame(), interFrame()}), Kind::KeyFrame},
      {"file header, then audio", concat({fileHeader, audioFrame()}), Kind::Audio},
      {"garbage", Bytes(100, 0xFF), Kind::InterFrame},
      {"tag cut short", Bytes(key.begin(), key.begin() + 20), Kind::InterFrame},
      {"size past the end", Bytes{9, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x17, 0x01}, Kind::InterFrame},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayQueue::classify(c.chunk), c.kind) << c.name;
}

// Drains the queue as it reads it, so callers that still need the queue pass in a copy.
std::vector<Kind> kinds(PlayQueue& q) {
  std::vector<Kind> out;
  while (auto c = q.pop()) out.push_back(c->kind);
  return out;
}

TEST(PlayQueue, OverTheLimitInterFramesGoFirstThenSoundThenKeyFrames) {
  // With overheads: headers 88 + 83, key and inter frames 1,079 each, sound 279 each.
  PlayQueue q(5000);
  q.push(avcHeader());
  q.push(aacHeader());
  q.push(keyFrame());
  for (int i = 0; i < 2; ++i) q.push(interFrame());
  q.push(audioFrame());
  q.push(audioFrame());
  // The starting fill costs 171 + 3 × 1,079 + 2 × 279 = 3,966, under the 5,000 limit, so nothing
  // has gone yet.
  EXPECT_EQ(q.droppedChunks(), 0u);
  const struct {
    std::size_t dropped;
    std::vector<Kind> left;
  } steps[] = {
      // 5,045: the two inter frames make room.
      {2, {Kind::SequenceHeader, Kind::SequenceHeader, Kind::KeyFrame, Kind::Audio, Kind::Audio, Kind::KeyFrame}},
      // 3,966: fits.
      {2, {Kind::SequenceHeader, Kind::SequenceHeader, Kind::KeyFrame, Kind::Audio, Kind::Audio, Kind::KeyFrame,
           Kind::KeyFrame}},
      // 5,045: no inter frame left, the older sound goes.
      {3, {Kind::SequenceHeader, Kind::SequenceHeader, Kind::KeyFrame, Kind::Audio, Kind::KeyFrame, Kind::KeyFrame,
           Kind::KeyFrame}},
      // 5,845: the other sound, then the oldest key frame; the headers stay.
      {5, {Kind::SequenceHeader, Kind::SequenceHeader, Kind::KeyFrame, Kind::KeyFrame, Kind::KeyFrame, Kind::KeyFrame}},
  };
  // Each step adds one more key frame. The counts are cumulative, and the cost must be back within
  // the limit once push returns.
  for (const auto& step : steps) {
    q.push(keyFrame());
    EXPECT_LE(q.costBytes(), q.limitBytes());
    EXPECT_EQ(q.droppedChunks(), step.dropped);
    // The copy lets the drop order be read without emptying q for the next step; this relies on
    // PlayQueue being copyable.
    PlayQueue copy = q;
    EXPECT_EQ(kinds(copy), step.left) << "after " << step.dropped << " dropped";
  }
}

TEST(PlayQueue, AfterADroppedInterFrameTheRestOfItsGroupIsSkippedUntilTheNextKeyFrame) {
  PlayQueue q(4000);
  q.push(keyFrame());
  q.push(interFrame());
  q.push(interFrame());
  q.push(audioFrame());
  q.push(interFrame(1500));  // over: every inter frame of the group goes, sound stays
  EXPECT_EQ(q.droppedChunks(), 3u);
  q.push(interFrame());  // depends on the dropped ones: refused
  EXPECT_EQ(q.droppedChunks(), 4u);
  q.push(keyFrame());
  q.push(interFrame());  // a new group: queued again
  EXPECT_EQ(kinds(q), (std::vector<Kind>{Kind::KeyFrame, Kind::Audio, Kind::KeyFrame, Kind::InterFrame}));
}

// The floods include sequence headers and empty chunks, so every kind, even a new-stream marker,
// counts toward the limit, and each flood must force some drops.
TEST(PlayQueue, AFloodOfAnyKindNeverGrowsPastTheLimit) {
  const Bytes floods[] = {interFrame(3000), keyFrame(3000), audioFrame(3000), avcHeader(), Bytes{}};
  for (const auto& chunk : floods) {
    PlayQueue q(64 * 1024);
    for (int i = 0; i < 20000; ++i) {
      q.push(chunk);
      ASSERT_LE(q.costBytes(), q.limitBytes()) << "after " << i << " chunks of kind " << int(PlayQueue::classify(chunk));
    }
    EXPECT_GT(q.droppedChunks(), 0u);
  }
}

// A real stream through the play thread while its decoder is stuck: the queue stays within
// its limit, and once the decoder goes on, pictures come out again.
TEST(PlayThread, AStuckDecoderMakesTheQueueDropInsteadOfGrow) {
  X264Encoder enc;
  ASSERT_TRUE(enc.open(320, 240, 15, 120));
  std::vector<Bytes> chunks;
  Bytes out, body;
  bool headerSent = false;
  for (std::uint32_t i = 0; i < 600; ++i) {
    bool key = false;
    const auto frame = testing::makeFrame(i);
    ASSERT_TRUE(enc.encode(frame.data(), frame.size(), out, key));
    if (out.empty()) continue;
    // The AVC sequence header is built once, from the SPS and PPS the encoder has once it gives
    // its first picture, and queued ahead of that picture, as a decoder needs it first.
    if (!headerSent) {
      chunks.push_back(flvTag(kFlvTagVideo, avcSequenceHeader(enc.sps(), enc.pps())));
      headerSent = true;
    }
    buildVideoBody(body, out, key);
    chunks.push_back(flvTag(kFlvTagVideo, body));
  }

  std::mutex lock;
  std::condition_variable changed;
  bool release = false;
  int pictures = 0;
  constexpr std::size_t kLimit = 48 * 1024;
  // The callback blocks the play thread inside the first picture until `release`, so everything
  // pushed meanwhile can only pile up in the queue.
  PlayThread play(
      [&](const std::uint8_t*, std::uint32_t, std::uint8_t type) {
        if (type != kFlvTagVideo) return;
        std::unique_lock<std::mutex> g(lock);
        ++pictures;
        changed.notify_all();
        changed.wait(g, [&] { return release; });  // the first picture holds the thread
      },
      kLimit);
  std::size_t sent = 0;
  std::size_t mostQueued = 0;
  // Only the first half goes in before the wait, so a picture reaches the callback and the thread
  // is stuck before the rest arrives.
  for (; sent < chunks.size() / 2; ++sent) play.pushData(chunks[sent].data(), static_cast<std::uint32_t>(chunks[sent].size()));
  {
    std::unique_lock<std::mutex> g(lock);
    ASSERT_TRUE(changed.wait_for(g, std::chrono::seconds(30), [&] { return pictures > 0; }));
  }
  for (; sent < chunks.size(); ++sent) {
    play.pushData(chunks[sent].data(), static_cast<std::uint32_t>(chunks[sent].size()));
    // Sampled after every push while the thread is stuck: the peak must never pass kLimit.
    mostQueued = std::max(mostQueued, play.queuedCostBytes());
  }
  EXPECT_LE(mostQueued, kLimit);
  EXPECT_GT(play.droppedChunks(), 0u);
  // Sets `release` and reads the count under one lock, so pictures made after the release are all
  // counted beyond `beforeRelease`.
  const int beforeRelease = [&] {
    std::lock_guard<std::mutex> g(lock);
    release = true;
    return pictures;
  }();
  changed.notify_all();
  std::unique_lock<std::mutex> g(lock);
  EXPECT_TRUE(changed.wait_for(g, std::chrono::seconds(30), [&] { return pictures >= beforeRelease + 5; }))
      << "no pictures after the decoder went on";
}

// Writes an H.264 RBSP with exp-Golomb codes and the emulation prevention bytes a NAL
// unit needs.
class SpsWriter {
 public:
  // Appends the low `n` bits of `value`, most significant first.
  void bits(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1u);
  }
  // Exp-Golomb: with v = value + 1 and len = floor(log2 v), it writes len zeros, then v in len + 1
  // bits. For value 3, v is 4 (100), len is 2, so it writes 00100. The 64-bit v keeps value
  // 0xFFFFFFFF from wrapping to 0.
  void ue(std::uint32_t value) {
    const std::uint64_t v = std::uint64_t{value} + 1;
    int len = 0;
    while ((v >> len) > 1) ++len;
    bits(0, len);
    for (int i = len; i >= 0; --i) bit(static_cast<unsigned>((v >> i) & 1u));
  }
  // Ends the RBSP with a 1 bit and zero padding to a byte boundary, then prefixes 0x67
  // (nal_ref_idc 3, type 7, SPS). After two zero bytes, any byte of 3 or less gets a 0x03 put in
  // front, so 00 00 01 becomes 00 00 03 01. The zero run restarts after the insert.
  Bytes nal() {
    bit(1);  // stop bit
    while (used_ != 0) bit(0);
    Bytes out{0x67};
    int zeros = 0;
    for (std::uint8_t b : rbsp_) {
      if (zeros >= 2 && b <= 3) {
        out.push_back(3);
        zeros = 0;
      }
      out.push_back(b);
      zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
  }

 private:
  // Starts a fresh zero byte whenever the last one is full (used_ back at 0), then ORs the bit in
  // from the top down.
  void bit(unsigned b) {
    if (used_ == 0) rbsp_.push_back(0);
    rbsp_.back() |= static_cast<std::uint8_t>(b << (7 - used_));
    used_ = (used_ + 1) % 8;
  }
  Bytes rbsp_;
  int used_ = 0;
};

// The defaults are a baseline SPS of 20 × 15 macroblocks, which gives 320 × 240. heightUnits
// counts map units, which field coding doubles.
struct SpsShape {
  std::uint32_t profile = 66;
  std::uint32_t widthMbs = 20;
  std::uint32_t heightUnits = 15;
  bool frameMbsOnly = true;
  bool scalingLists = false;
  std::uint32_t pocType = 0;
};

Bytes makeSps(const SpsShape& s) {
  SpsWriter w;
  w.bits(s.profile, 8);
  w.bits(0, 8);   // constraint flags
  w.bits(30, 8);  // level
  w.ue(0);        // sps id
  // Only profile 100 carries the chroma, bit depth and scaling list fields, so the parser must
  // branch on the profile to stay aligned with later fields.
  if (s.profile == 100) {
    w.ue(1);  // 4:2:0
    w.ue(0);
    w.ue(0);
    w.bits(0, 1);
    w.bits(s.scalingLists ? 1 : 0, 1);
    if (s.scalingLists) {
      for (int i = 0; i < 8; ++i) {
        w.bits(1, 1);  // present: every delta 0 but the first, which ends the list
        w.ue(1);       // se(v) = +1 at code number 1
        for (int j = 1; j < (i < 6 ? 16 : 64); ++j) w.ue(0);
      }
    }
  }
  w.ue(0);  // log2_max_frame_num_minus4
  w.ue(s.pocType);
  if (s.pocType == 0) w.ue(0);
  if (s.pocType == 1) {
    w.bits(0, 1);
    w.ue(0);
    w.ue(0);
    w.ue(2);
    w.ue(1);
    w.ue(2);
  }
  w.ue(1);  // reference frames
  w.bits(0, 1);
  // Both sizes are coded minus one, so a shape needs at least 1 in each; 0 would wrap to
  // 0xFFFFFFFF in the unsigned subtraction.
  w.ue(s.widthMbs - 1);
  w.ue(s.heightUnits - 1);
  w.bits(s.frameMbsOnly ? 1 : 0, 1);
  // Without frame_mbs_only an extra flag follows (written 0 here), which the parser must skip to
  // reach direct_8x8.
  if (!s.frameMbsOnly) w.bits(0, 1);
  w.bits(1, 1);  // direct 8x8
  w.bits(0, 1);  // no cropping
  w.bits(0, 1);  // no VUI
  return w.nal();
}

// The parser reports any coded size, even the huge 1,600,000 square; limits are the decoder's job.
TEST(SpsPictureSize, ReadsTheCodedSizeOfEveryShape) {
  const struct {
    const char* name;
    SpsShape shape;
    int width, height;
  } cases[] = {
      {"baseline 320x240", {}, 320, 240},
      {"high profile", {100, 120, 68}, 1920, 1088},
      {"high profile with scaling lists", {100, 40, 30, true, true}, 640, 480},
      {"field coding doubles the height", {66, 20, 8, false}, 320, 256},
      {"picture order type 1", {66, 20, 15, true, false, 1}, 320, 240},
      {"4096 square", {66, 256, 256}, 4096, 4096},
      {"over 4096 wide", {66, 257, 1}, 4112, 16},
      {"huge", {66, 100000, 100000}, 1600000, 1600000},
  };
  for (const auto& c : cases) {
    const auto size = spsPictureSize(makeSps(c.shape));
    ASSERT_TRUE(size) << c.name;
    EXPECT_EQ(size->width, c.width) << c.name;
    EXPECT_EQ(size->height, c.height) << c.name;
  }
  X264Encoder enc;
  ASSERT_TRUE(enc.open(320, 240, 15, 120));
  const auto frame = testing::makeFrame(0);
  Bytes out;
  bool key = false;
  // Keeps encoding until the encoder exposes an SPS, at most 100 frames, so its own header is
  // checked too.
  for (int i = 0; i < 100 && enc.sps().empty(); ++i) ASSERT_TRUE(enc.encode(frame.data(), frame.size(), out, key));
  const auto ours = spsPictureSize(enc.sps());
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->width, 320);
  EXPECT_EQ(ours->height, 240);

  const Bytes whole = makeSps({});
  // Every truncation from 0 up to three bytes short of the whole must be refused, not read as some
  // size.
  for (std::size_t cut = 0; cut + 2 < whole.size(); ++cut)
    EXPECT_FALSE(spsPictureSize(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))))
        << "cut at " << cut;
  EXPECT_FALSE(spsPictureSize(Bytes{0x68, 0xCE, 0x38, 0x80})) << "a PPS is no SPS";
}

class H264Limits : public ::testing::Test {
 protected:
  // mkdtemp gives each run its own directory. log.ini there switches error logging on before the
  // log starts, so refusals are written to a file the test can read.
  void SetUp() override {
    char pattern[] = "/tmp/rc_media_bounds_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    std::ofstream(home_ / "log.ini") << "[logconfig]\nerror=1\n";
    startMediaLog(home_);
    mediaLog()->readSwitches();
  }
  // The log stops before its directory is removed, so no open log file is left inside.
  void TearDown() override {
    stopMediaLog();
    fs::remove_all(home_);
  }
  // Flushes first so lines just logged are in the file, then converts the GBK text to UTF-8 before
  // searching it.
  std::string logText() {
    mediaLog()->flush();
    std::ifstream in(mediaLog()->logFilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return base::gbkToUtf8(s.str());
  }
  fs::path home_;
};

// Prefixes every unit with the 4-byte start code 00 00 00 01.
Bytes annexB(std::initializer_list<Bytes> units) {
  Bytes out;
  for (const auto& u : units) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

TEST_F(H264Limits, APictureOverTheLimitIsRefusedBeforeDecodingAndLogged) {
  H264Decoder dec;
  const Bytes pps{0x68, 0xCE, 0x38, 0x80};
  const Bytes slice{0x65, 0x88, 0x84, 0x00, 0x33, 0xFF};
  const struct {
    SpsShape shape;
    bool refused;
  } cases[] = {
      {{66, 257, 1}, true},       // 4112 x 16
      {{66, 1, 257}, true},       // 16 x 4112
      {{66, 100000, 100000}, true},
      {{66, 256, 256}, false},    // 4096 x 4096: at the limit
      {{66, 20, 15}, false},
  };
  // No case yields a picture. refusedUnits must rise only for the over-limit shapes, so 4096 ×
  // 4096 and 320 × 240 pass and 4112 on either side does not.
  std::size_t refused = 0;
  for (const auto& c : cases) {
    EXPECT_TRUE(dec.decode(annexB({makeSps(c.shape), pps, slice})).empty());
    if (c.refused) ++refused;
    EXPECT_EQ(dec.refusedUnits(), refused) << c.shape.widthMbs << " x " << c.shape.heightUnits << " macroblocks";
  }
  const std::string log = logText();
  EXPECT_NE(log.find("[Error] [h264] "), std::string::npos) << log;
  EXPECT_NE(log.find("4112x16"), std::string::npos) << log;
  EXPECT_NE(log.find("16x4112"), std::string::npos) << log;

  // The decoder still decodes a stream of a sane size afterwards.
  X264Encoder enc;
  ASSERT_TRUE(enc.open(320, 240, 15, 120));
  int pictures = 0;
  Bytes out;
  for (std::uint32_t i = 0; i < 30; ++i) {
    bool key = false;
    const auto frame = testing::makeFrame(i);
    ASSERT_TRUE(enc.encode(frame.data(), frame.size(), out, key));
    if (out.empty()) continue;
    // Converts the encoder's length-prefixed output to start codes in place. Only the returned
    // count of leading bytes is passed to the decoder.
    const std::size_t whole = avccToAnnexB(out);
    if (!dec.decode(std::span(out).first(whole)).empty()) ++pictures;
  }
  EXPECT_GT(pictures, 10);
}

}  // namespace
}  // namespace media
