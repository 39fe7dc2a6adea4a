// Timing from the camera to the viewer: the encoder tuning Config.ini picks, the capture
// times and composition offsets the publisher writes into its FLV tags, and the player's
// schedule that hands sound and pictures on in step. Everything runs on a fake clock: the
// simulations step time by hand, so they say the same on any machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/byte_order.h"
#include "config/video_cfg.h"
#include "media/codec/x264_encoder.h"
#include "media/rtmp/flv_tags.h"
#include "media/rtmp/packet_sink.h"
#include "media/rtmp/playout_schedule.h"
#include "media/rtmp/publish_encoder.h"
#include "media/rtmp/stream_timestamps.h"
#include "media/rtmp/tag_decoder.h"
#include "media/video/synthetic_camera.h"
#include "test_signals.h"

namespace media {
namespace {

using Bytes = std::vector<std::uint8_t>;

EncoderTuning tuningOf(const config::VideoCfg& cfg) {
  return cfg.lowLatencyEncoder ? EncoderTuning::LowLatency : EncoderTuning::LibraryDefault;
}

// What the encoders hand to the sending thread, and when (fake ticks).
struct Collector final : PacketSink {
  struct Record {
    std::uint8_t type;
    Bytes payload;
    bool keyFrame;
    PacketTiming timing;
    base::TickMs queuedAt;
  };
  base::TickMs now = 0;
  std::vector<Record> records;
  Bytes avcHeader;
  void enqueue(std::uint8_t type, std::span<const std::uint8_t> payload, bool keyFrame,
               const PacketTiming& timing) override {
    records.push_back({type, Bytes(payload.begin(), payload.end()), keyFrame, timing, now});
  }
  void setAvcSequenceHeader(std::vector<std::uint8_t> header) override { avcHeader = std::move(header); }
};

Bytes flvTag(std::uint8_t type, std::span<const std::uint8_t> body, std::uint32_t ts) {
  Bytes t;
  appendFlvTag(t, type, ts, body);
  return t;
}

// Turns records into FLV tags as the sending thread does: headers at 0, then each frame
// with its stream timestamp and, for video, its composition offset.
class TagWriter {
 public:
  Bytes write(const Collector& c, const Collector::Record& r) {
    Bytes out;
    if (!headersSent_) {
      const auto aac = aacSequenceHeader();
      out = flvTag(kFlvTagAudio, aac, 0);
      const Bytes avc = flvTag(kFlvTagVideo, c.avcHeader, 0);
      out.insert(out.end(), avc.begin(), avc.end());
      headersSent_ = true;
    }
    std::int32_t composition = 0;
    const std::uint32_t ts = stamps_.next(r.type, r.timing, composition);
    Bytes body;
    if (r.type == kFlvTagAudio) {
      buildAudioBody(body, r.payload);
    } else {
      buildVideoBody(body, r.payload, r.keyFrame, composition);
      videoTimestamps.push_back(ts);
      compositions.push_back(composition);
    }
    const Bytes tag = flvTag(r.type, body, ts);
    out.insert(out.end(), tag.begin(), tag.end());
    return out;
  }
  std::vector<std::uint32_t> videoTimestamps;
  std::vector<std::int32_t> compositions;

 private:
  bool headersSent_ = false;
  StreamTimestamps stamps_;
};

// ---- the encoder's tuning ----------------------------------------------------------

TEST(X264Encoder, LowLatencyGivesEachPictureAtOnceAndTheDefaultsReorder) {
  struct Case {
    EncoderTuning tuning;
    bool everyFrameAtOnce;
    bool reorders;
  } cases[] = {{EncoderTuning::LowLatency, true, false}, {EncoderTuning::LibraryDefault, false, true}};
  for (const auto& c : cases) {
    X264Encoder enc;
    ASSERT_TRUE(enc.open(320, 240, 15, 120, c.tuning));
    EXPECT_EQ(enc.delayFrames() == 0, c.everyFrameAtOnce);
    Bytes out;
    bool reordered = false, allAtOnce = true;
    for (std::uint32_t i = 0; i < 45; ++i) {
      bool key = false;
      const auto frame = testing::makeFrame(i);
      ASSERT_TRUE(enc.encode(frame.data(), frame.size(), out, key));
      if (out.empty() || enc.lastPts() != static_cast<std::int64_t>(i) + 1) allAtOnce = false;
      if (!out.empty() && enc.lastPts() != enc.lastDts()) reordered = true;
    }
    EXPECT_EQ(allAtOnce, c.everyFrameAtOnce) << static_cast<int>(c.tuning);
    EXPECT_EQ(reordered, c.reorders) << static_cast<int>(c.tuning);
  }
}

// ---- FLV fields --------------------------------------------------------------------

TEST(FlvTiming, CompositionOffsetSubtractsTheRoundedMilliseconds) {
  struct Case {
    std::int64_t pts, dts;
    int fps;
    std::int32_t ms;
  } cases[] = {
      {5, 5, 15, 0},
      {2, 1, 15, 66},    // 133 - 67; rounding the difference would give 67
      {4, 2, 15, 134},   // 267 - 133; rounding the difference would give 133
      {3, 1, 15, 133},   // 200 - 67
      {1, -1, 15, 134},  // the first pictures decode before frame 0
      {7, 4, 25, 120},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compositionOffsetMs(c.pts, c.dts, c.fps), c.ms) << c.pts << " " << c.dts;
    // Decoding time plus offset lands on the presentation time in milliseconds.
    EXPECT_EQ(frameTimeMs(c.dts, c.fps) + compositionOffsetMs(c.pts, c.dts, c.fps), frameTimeMs(c.pts, c.fps));
  }
}

TEST(FlvTiming, VideoBodiesCarryTheirSignedCompositionOffset) {
  for (const std::int32_t ms : {0, 66, 134, 0x7FFFFF, -67, -0x800000}) {
    Bytes body;
    buildVideoBody(body, Bytes{0, 0, 0, 1, 0x41}, false, ms);
    ASSERT_EQ(body.size(), 10u);
    EXPECT_EQ(videoCompositionMs(body), ms);
    EXPECT_EQ(Bytes(body.begin() + 5, body.end()), (Bytes{0, 0, 0, 1, 0x41}));
  }
  Bytes body;
  buildVideoBody(body, Bytes{}, true, 134);
  EXPECT_EQ(body, (Bytes{0x17, 0x01, 0x00, 0x00, 0x86}));
}

TEST(FlvTiming, TimestampsKeepTheirTopByteBehindTheLow24Bits) {
  std::uint8_t at[4] = {};
  storeFlvTimestamp(at, 0x12345678);
  EXPECT_EQ(Bytes(at, at + 4), (Bytes{0x34, 0x56, 0x78, 0x12}));
  EXPECT_EQ(loadFlvTimestamp(at), 0x12345678u);
}

TEST(StreamTimestamps, CountFromTheFirstFrameAndKeepPicturesInDecodingOrder) {
  StreamTimestamps s;
  std::int32_t cts = -1;
  EXPECT_EQ(s.next(kFlvTagAudio, {5000, 0}, cts), 0u);
  EXPECT_EQ(cts, 0);
  EXPECT_EQ(s.next(kFlvTagAudio, {5023, 0}, cts), 23u);
  // A picture decoded 40 ms before the connection's first frame, shown 134 ms after that:
  // it goes out at 0 and keeps its presentation time (94) by a smaller offset.
  EXPECT_EQ(s.next(kFlvTagVideo, {4960, 134}, cts), 0u);
  EXPECT_EQ(cts, 94);
  EXPECT_EQ(s.next(kFlvTagVideo, {5027, 0}, cts), 27u);
  EXPECT_EQ(cts, 0);
  // One whose decoding time went backwards goes out with the last; never a negative offset.
  EXPECT_EQ(s.next(kFlvTagVideo, {5025, 10}, cts), 27u);
  EXPECT_EQ(cts, 8);
  EXPECT_EQ(s.next(kFlvTagVideo, {5020, 0}, cts), 27u);
  EXPECT_EQ(cts, 0);
  // Sound before the connection's first frame goes out at 0.
  EXPECT_EQ(s.next(kFlvTagAudio, {4990, 0}, cts), 0u);
  s.reset();
  EXPECT_EQ(s.next(kFlvTagVideo, {9000, 67}, cts), 0u);
  EXPECT_EQ(cts, 67);
}

// ---- from Config.ini to the tags a viewer reads ------------------------------------

class EncoderFromConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("rc_av_timing_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  config::VideoCfg configWith(const std::string& text) {
    std::ofstream(dir_ / "Config.ini", std::ios::binary) << text;
    return config::VideoCfg::read(dir_ / "Config.ini");
  }
  std::filesystem::path dir_;
};

// Frames captured at uneven ticks go through the encoder Config.ini picks, into FLV tags
// and back through the player's decoder: every picture comes out at its own capture time
// (one constant apart), pictures in presentation order, tags in decoding order.
TEST_F(EncoderFromConfig, EveryPictureComesOutAtItsCaptureTime) {
  struct Case {
    const char* config;
    bool bFrames;
  } cases[] = {{"[Video]\nEncoderTuning=lowlatency\n", false},
               {"[Video]\nEncoderTuning=default\n", true},
               {"[Video]\nVideoDevice=0\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    PublishEncoder encoder(120, tuningOf(configWith(c.config)));
    Collector sink;
    std::map<std::uint32_t, base::TickMs> captured;
    for (std::uint32_t i = 0; i < 100; ++i) {
      const auto frame = testing::makeFrame(i);
      captured[i] = 70000 + i * 1000 / 15 + (i % 4) * 3;  // a camera's uneven pace
      const std::size_t before = sink.records.size();
      encoder.encodeVideo(frame.data(), frame.size(), captured[i], sink);
      // Without B-frames and look-ahead each frame leaves the encoder as it goes in.
      if (!c.bFrames) {
        ASSERT_EQ(sink.records.size(), before + 1) << i;
      }
    }
    ASSERT_FALSE(sink.avcHeader.empty());

    std::vector<std::pair<std::uint32_t, std::int64_t>> shown;  // counter, presentation ms
    TagDecoder decoder([&](const std::uint8_t* d, std::uint32_t n, std::uint8_t type, std::int64_t ms) {
      if (type != kFlvTagVideo) return;
      const auto counter = SyntheticCamera::readCounter(d, n);
      ASSERT_TRUE(counter);
      shown.emplace_back(*counter, ms);
    });
    TagWriter writer;
    for (const auto& r : sink.records) decoder.pushChunk(writer.write(sink, r));

    ASSERT_GE(shown.size(), 50u);
    EXPECT_TRUE(std::is_sorted(writer.videoTimestamps.begin(), writer.videoTimestamps.end()));
    const bool anyOffset = std::any_of(writer.compositions.begin(), writer.compositions.end(),
                                       [](std::int32_t ms) { return ms > 0; });
    EXPECT_EQ(anyOffset, c.bFrames);
    const std::int64_t lag = shown.front().second - captured[shown.front().first];
    std::uint32_t last = 0;
    int wrong = 0;
    for (const auto& [counter, ms] : shown) {
      EXPECT_GE(counter, last);
      last = counter;
      if (ms - captured[counter] != lag) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "pictures not shown at their capture times";
  }
}

// `n` synthetic frames at 15 a second through a low-latency publisher's encoder.
Collector encodedFrames(std::uint32_t n) {
  PublishEncoder encoder(120, EncoderTuning::LowLatency);
  Collector sink;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto frame = testing::makeFrame(i);
    encoder.encodeVideo(frame.data(), frame.size(), 1000 + i * 67, sink);
  }
  return sink;
}

// A player nobody looks at decodes but makes no pictures; switched back on in the middle
// of a group of pictures, its next picture is already right (no wait for a key frame).
TEST(TagDecoder, PicturesNobodyWantsAreDecodedButNotMade) {
  const Collector sink = encodedFrames(30);
  ASSERT_EQ(sink.records.size(), 30u);
  std::vector<Bytes> pictures;
  TagDecoder decoder([&](const std::uint8_t* d, std::uint32_t n, std::uint8_t type, std::int64_t) {
    if (type == kFlvTagVideo) pictures.emplace_back(d, d + n);
  });
  TagWriter writer;
  for (std::size_t i = 0; i < sink.records.size(); ++i) {
    decoder.setPicturesWanted(i >= 20);
    decoder.pushChunk(writer.write(sink, sink.records[i]));
    if (i < 20) {
      EXPECT_TRUE(pictures.empty()) << i;
    }
  }
  ASSERT_EQ(pictures.size(), 10u);
  EXPECT_FALSE(sink.records[20].keyFrame);
  const auto counter = SyntheticCamera::readCounter(pictures.front().data(), pictures.front().size());
  ASSERT_TRUE(counter);
  EXPECT_EQ(*counter, 20u);
  const auto original = testing::makeFrame(20);
  EXPECT_LT(testing::meanAbsDiff(pictures.front().data(), original.data(), original.size()), 12.0);
}

// A receiver that keeps each picture's buffer and gives the decoder another one (none at
// all, or one of the wrong size) gets the same pictures as one that copies them out.
TEST(TagDecoder, APictureHandedOverIsTheSameAsOneCopiedOut) {
  const Collector sink = encodedFrames(10);
  std::vector<Bytes> copied, kept;
  TagDecoder copying([&](const std::uint8_t* d, std::uint32_t n, std::uint8_t type, std::int64_t) {
    if (type == kFlvTagVideo) copied.emplace_back(d, d + n);
  });
  TagDecoder handing([](const std::uint8_t*, std::uint32_t, std::uint8_t, std::int64_t) {},
                     [&](Bytes& picture, std::int64_t) {
                       kept.push_back(std::move(picture));
                       picture = kept.size() % 2 ? Bytes{} : Bytes(7, 0xEE);
                     });
  TagWriter copyingWriter, handingWriter;
  for (const auto& r : sink.records) {
    copying.pushChunk(copyingWriter.write(sink, r));
    handing.pushChunk(handingWriter.write(sink, r));
  }
  ASSERT_EQ(copied.size(), 10u);
  EXPECT_TRUE(kept == copied);
}

// ---- the player's schedule ---------------------------------------------------------

struct Handed {
  std::uint8_t type;
  std::int64_t streamMs;
  std::int64_t at;
};

// Steps a schedule through `untilMs`, pushing each item when it arrives.
std::vector<Handed> runSchedule(PlayoutSchedule& s, std::vector<std::pair<std::int64_t, Handed>> arrivals,
                                std::int64_t untilMs) {
  std::sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Handed> out;
  std::size_t next = 0;
  const std::uint8_t one = 0;
  for (std::int64_t t = 0; t <= untilMs; ++t) {
    const auto now = static_cast<base::TickMs>(0xFFFFF000u + t);  // wraps on the way
    for (; next < arrivals.size() && arrivals[next].first <= t; ++next)
      s.push(arrivals[next].second.type, arrivals[next].second.streamMs, std::span(&one, 1), now);
    while (auto item = s.popDue(now)) out.push_back({item->type, item->streamMs, t});
  }
  return out;
}

TEST(PlayoutSchedule, SoundWaitsForPicturesThatTookASecondLongerAndBothComeOutInStep) {
  PlayoutSchedule s;
  std::vector<std::pair<std::int64_t, Handed>> arrivals;
  for (std::int64_t ms = 0; ms < 4000; ms += 23) arrivals.push_back({ms + 50, {kFlvTagAudio, ms, 0}});
  for (std::int64_t ms = 0; ms < 4000; ms += 67) arrivals.push_back({ms + 1100 + ms % 7, {kFlvTagVideo, ms, 0}});
  const auto handed = runSchedule(s, arrivals, 6000);
  ASSERT_FALSE(handed.empty());
  // The delay settles on the latest arrival plus the margin; on the way there it grows by
  // the pictures' few milliseconds of jitter, never by the second between the two kinds.
  const std::int64_t delay = handed.back().at - handed.back().streamMs;
  EXPECT_EQ(delay, 1106 + PlayoutSchedule::kMarginMs);
  for (const auto& h : handed) {
    EXPECT_GE(h.at - h.streamMs, delay - 6) << int{h.type} << " " << h.streamMs;
    EXPECT_LE(h.at - h.streamMs, delay) << int{h.type} << " " << h.streamMs;
  }
  EXPECT_EQ(handed.size(), arrivals.size());
}

TEST(PlayoutSchedule, AnItemLaterThanTheDelayMovesEverythingAfterItLater) {
  PlayoutSchedule s;
  std::vector<std::pair<std::int64_t, Handed>> arrivals;
  for (std::int64_t ms = 0; ms < 2000; ms += 20) {
    arrivals.push_back({ms + (ms == 1000 ? 200 : 30), {kFlvTagAudio, ms, 0}});
    arrivals.push_back({ms + 30, {kFlvTagVideo, ms, 0}});
  }
  const auto handed = runSchedule(s, arrivals, 3000);
  for (const auto& h : handed) {
    const std::int64_t expected = h.at < 1200 ? 30 + PlayoutSchedule::kMarginMs : 200 + PlayoutSchedule::kMarginMs;
    if (h.streamMs < 950 || h.streamMs > 1000) {
      EXPECT_EQ(h.at - h.streamMs, expected) << h.streamMs;
    }
  }
}

TEST(PlayoutSchedule, OneKindAloneWaitsOnlyUntilTheStartWaitIsOver) {
  PlayoutSchedule s;
  std::vector<std::pair<std::int64_t, Handed>> arrivals;
  for (std::int64_t ms = 0; ms < 3000; ms += 23) arrivals.push_back({ms + 10, {kFlvTagAudio, ms, 0}});
  const auto handed = runSchedule(s, arrivals, 4000);
  ASSERT_FALSE(handed.empty());
  EXPECT_EQ(handed.front().at, 10 + PlayoutSchedule::kStartWaitMs);
  EXPECT_EQ(handed.back().at - handed.back().streamMs, 10 + PlayoutSchedule::kMarginMs);
  EXPECT_EQ(handed.size(), arrivals.size());
}

TEST(PlayoutSchedule, HoldsNoMoreThanItsLimitsAndStartsAfreshAfterAJump) {
  PlayoutSchedule s;
  const std::uint8_t b = 0;
  // Pictures far ahead of a sound that is late by ever more: the held pictures stay bounded.
  base::TickMs now = 1000;
  std::size_t most = 0;
  for (int i = 0; i < 200; ++i) {
    s.push(kFlvTagVideo, 4000 + i * 10, std::span(&b, 1), now);
    s.push(kFlvTagAudio, i, std::span(&b, 1), now);
    while (s.popDue(now)) {
    }
    most = std::max(most, s.held());
    now += 1;
  }
  EXPECT_LE(most, PlayoutSchedule::kMaxPictures + PlayoutSchedule::kMaxSoundBlocks + 2);
  // A stream time an hour on: what was held goes, and the new times are handed on soon.
  s.push(kFlvTagVideo, 3600000, std::span(&b, 1), now);
  s.push(kFlvTagAudio, 3600000, std::span(&b, 1), now);
  EXPECT_EQ(s.held(), 2u);
  const auto wait = s.waitMs(now);
  ASSERT_TRUE(wait);
  EXPECT_LE(*wait, PlayoutSchedule::kMarginMs);
}

// The playing thread sleeps as waitMs() says, with the pictures' slack, and hands on with
// sound the pictures due within that slack. Sound every 23 ms and pictures every 67 ms:
// every picture leaves with a block of sound, none wakes the thread alone, each is within
// the slack of its time, and as often early as late. Sound keeps its exact time.
TEST(PlayoutSchedule, PicturesLeaveWithTheSoundWithinTheirSlack) {
  PlayoutSchedule s;
  std::vector<std::pair<std::int64_t, Handed>> arrivals;
  for (std::int64_t ms = 0; ms < 5000; ms += 23) arrivals.push_back({ms + 30, {kFlvTagAudio, ms, 0}});
  for (std::int64_t ms = 0; ms < 5000; ms += 67) arrivals.push_back({ms + 45, {kFlvTagVideo, ms, 0}});
  std::sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  constexpr std::int64_t kSlack = PlayoutSchedule::kPictureSlackMs;
  const std::uint8_t one = 0;
  std::vector<Handed> handed;
  std::vector<std::int64_t> wakes;
  std::size_t next = 0;
  std::optional<std::int64_t> wakeAt;
  for (std::int64_t t = 0; t <= 7000;) {
    const auto now = static_cast<base::TickMs>(t);
    if (wakeAt && *wakeAt == t) {
      wakes.push_back(t);
      std::int64_t early = 0;
      while (auto item = s.popDue(now, early)) {
        if (item->type == kFlvTagAudio) early = kSlack;
        handed.push_back({item->type, item->streamMs, t});
      }
    }
    for (; next < arrivals.size() && arrivals[next].first == t; ++next)
      s.push(arrivals[next].second.type, arrivals[next].second.streamMs, std::span(&one, 1), now);
    const auto wait = s.waitMs(now, kSlack);
    wakeAt = wait ? std::optional(t + std::max<std::int64_t>(*wait, 1)) : std::nullopt;
    const std::int64_t nextArrival = next < arrivals.size() ? arrivals[next].first : 7001;
    t = std::min(nextArrival, wakeAt.value_or(7001));
  }
  ASSERT_EQ(handed.size(), arrivals.size());
  const std::int64_t delay = 45 + PlayoutSchedule::kMarginMs;
  std::set<std::int64_t> soundAt;
  for (const auto& h : handed) {
    if (h.type == kFlvTagAudio && h.at > 2000) {
      EXPECT_EQ(h.at - h.streamMs, delay) << h.streamMs;
      soundAt.insert(h.at);
    }
  }
  std::int64_t sum = 0, early = 0, late = 0, counted = 0;
  for (const auto& h : handed) {
    if (h.type != kFlvTagVideo || h.at <= 2000 || h.at >= handed.back().at - 100) continue;
    const std::int64_t off = h.at - (h.streamMs + delay);
    EXPECT_LE(std::abs(off), kSlack) << h.streamMs;
    EXPECT_TRUE(soundAt.count(h.at)) << "a picture woke the thread alone at " << h.at;
    sum += off;
    early += off < 0;
    late += off > 0;
    ++counted;
  }
  ASSERT_GT(counted, 30);
  EXPECT_LE(std::abs(sum / counted), 3) << "pictures leave on average this far from their time";
  EXPECT_GT(early, counted / 4);
  EXPECT_GT(late, counted / 4);
  // One wake-up per block of sound once the stream runs, and none of its own for pictures.
  const auto steadyWakes = std::count_if(wakes.begin(), wakes.end(), [&](std::int64_t w) {
    return w > 2000 && w < handed.back().at - 100;
  });
  EXPECT_EQ(static_cast<std::size_t>(steadyWakes),
            static_cast<std::size_t>(std::count_if(soundAt.begin(), soundAt.end(),
                                                   [&](std::int64_t w) { return w < handed.back().at - 100; })));
}

// A picture handed over is kept in its own buffer, not copied: the item handed on holds
// that very buffer. The buffers handed on come back with the next pictures pushed, as
// many as were held at the top of a burst, so a stream whose held pictures swing
// allocates no new ones.
TEST(PlayoutSchedule, PicturesStayInTheirBuffersAndTheBuffersComeBackAfterABurst) {
  PlayoutSchedule s;
  base::TickMs now = 1000;
  const std::uint8_t b = 0;
  s.push(kFlvTagAudio, 0, std::span(&b, 1), now);
  const std::size_t burst = PlayoutSchedule::kMaxPictures;
  std::vector<const std::uint8_t*> pushed;
  for (std::size_t i = 0; i < burst; ++i) {
    Bytes picture(1000, std::uint8_t(i));
    pushed.push_back(picture.data());
    s.pushPicture(std::int64_t(i) * 10, picture, now);
    EXPECT_TRUE(picture.empty());  // nothing handed on yet to give back
  }
  now += 1000;
  std::vector<const std::uint8_t*> handedOn;
  while (auto item = s.popDue(now)) {
    if (item->type != kFlvTagVideo) continue;
    ASSERT_LT(handedOn.size(), burst);
    EXPECT_EQ(item->bytes.data(), pushed[handedOn.size()]);
    EXPECT_EQ(item->bytes, Bytes(1000, std::uint8_t(handedOn.size())));
    handedOn.push_back(item->bytes.data());
    s.recycle(item->type, std::move(item->bytes));
  }
  ASSERT_EQ(handedOn.size(), burst);
  std::vector<const std::uint8_t*> givenBack;
  for (std::size_t i = 0; i < burst; ++i) {
    Bytes picture(1000);
    s.pushPicture(1000 + std::int64_t(i) * 10, picture, now);
    givenBack.push_back(picture.data());
  }
  std::sort(handedOn.begin(), handedOn.end());
  std::sort(givenBack.begin(), givenBack.end());
  EXPECT_EQ(givenBack, handedOn);
}

// The whole way on one fake clock: a camera at 15 frames/s and sound in 10 ms blocks with
// a tone burst on every 16th frame, through the encoders Config.ini picks, the tags, the
// decoder and the schedule. The bursts are heard when their pictures are shown.
TEST_F(EncoderFromConfig, SoundAndPicturesReachTheViewerInStep) {
  for (const char* config : {"[Video]\nEncoderTuning=lowlatency\n", "[Video]\nEncoderTuning=default\n"}) {
    SCOPED_TRACE(config);
    PublishEncoder encoder(120, tuningOf(configWith(config)));
    Collector sink;
    TagWriter writer;
    PlayoutSchedule schedule;
    base::TickMs now = 0;
    TagDecoder decoder([&](const std::uint8_t* d, std::uint32_t n, std::uint8_t type, std::int64_t ms) {
      schedule.push(type, ms, std::span(d, n), now);
    });
    std::vector<double> burstPictures;
    testing::BurstOnsets sound;
    std::size_t fed = 0, samples = 0;
    std::uint32_t frame = 0;
    for (std::int64_t t = 0; t < 7000; ++t) {
      now = static_cast<base::TickMs>(t);
      sink.now = now;
      if (t * 15 >= std::int64_t{frame} * 1000) {
        const auto picture = testing::makeFrame(frame++);
        encoder.encodeVideo(picture.data(), picture.size(), now, sink);
      }
      if (t % 10 == 9) {  // a block is handed over as its last sample is recorded
        const auto pcm = testing::makeBurstTone(441, samples);
        samples += 441;
        encoder.encodePcm(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2, now, sink);
      }
      for (; fed < sink.records.size(); ++fed) decoder.pushChunk(writer.write(sink, sink.records[fed]));
      while (auto item = schedule.popDue(now)) {
        if (item->type == kFlvTagAudio) {
          sound.feed(reinterpret_cast<const std::int16_t*>(item->bytes.data()), item->bytes.size() / 2,
                     static_cast<double>(t));
        } else if (auto counter = SyntheticCamera::readCounter(item->bytes.data(), item->bytes.size());
                   counter && *counter > 0 && *counter % testing::kBurstEveryFrames == 0) {
          // (The burst of frame 0 starts the stream: no quiet before it to find its onset.)
          burstPictures.push_back(static_cast<double>(t));
        }
      }
    }
    ASSERT_GE(burstPictures.size(), 4u);
    ASSERT_GE(sound.onsets().size(), 4u);
    for (const double shownAt : burstPictures) {
      const auto nearest = std::min_element(sound.onsets().begin(), sound.onsets().end(), [&](double a, double b) {
        return std::abs(a - shownAt) < std::abs(b - shownAt);
      });
      EXPECT_LE(std::abs(*nearest - shownAt), 30.0) << "picture at " << shownAt << " ms";
    }
  }
}

}  // namespace
}  // namespace media
