// The codec half of publishing and playback, without sockets: frames and tones go through
// the real encoders, the FLV bodies the work thread would send, the tag walker and the
// real decoders.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "test_signals.h"
#include "media/codec/aac_decoder.h"
#include "media/codec/aac_encoder.h"
#include "media/rtmp/flv_tags.h"
#include "media/codec/h264_decoder.h"
#include "media/rtmp/play_thread.h"
#include "media/codec/x264_encoder.h"

namespace media {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::makeFrame;

Bytes flvTag(std::uint8_t type, const Bytes& data, std::uint32_t ts) {
  Bytes t{type, static_cast<std::uint8_t>(data.size() >> 16), static_cast<std::uint8_t>(data.size() >> 8),
          static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(ts >> 16),
          static_cast<std::uint8_t>(ts >> 8), static_cast<std::uint8_t>(ts), 0, 0, 0, 0};
  t.insert(t.end(), data.begin(), data.end());
  t.insert(t.end(), 4, 0);
  return t;
}

TEST(X264Encoder, KeyFramesEveryFifteenFramesAndParameterSetsKept) {
  X264Encoder enc;
  ASSERT_TRUE(enc.open(320, 240, 15, 120));
  Bytes out;
  int sinceKey = 0, keys = 0, produced = 0;
  for (std::uint32_t i = 0; i < 60; ++i) {
    bool key = false;
    const auto frame = makeFrame(i);
    ASSERT_TRUE(enc.encode(frame.data(), frame.size(), out, key));
    if (out.empty()) continue;
    ++produced;
    if (key) {
      ++keys;
      sinceKey = 0;
      // IDR frames repeat SPS and PPS in-band.
      Bytes annexB = out;
      const auto units = splitAnnexB(std::span(annexB).first(avccToAnnexB(annexB)));
      ASSERT_GE(units.size(), 3u);
      EXPECT_EQ(units[0][0] & 0x1F, 7);
      EXPECT_EQ(units[1][0] & 0x1F, 8);
    } else {
      ASSERT_LT(++sinceKey, 15);
    }
  }
  EXPECT_GE(produced, 40);
  EXPECT_GE(keys, 3);
  ASSERT_FALSE(enc.sps().empty());
  ASSERT_FALSE(enc.pps().empty());
  EXPECT_EQ(enc.sps()[0] & 0x1F, 7);
  EXPECT_EQ(enc.pps()[0] & 0x1F, 8);
  EXPECT_FALSE(avcSequenceHeader(enc.sps(), enc.pps()).empty());
  bool key = false;
  EXPECT_FALSE(enc.encode(out.data(), 100, out, key));  // short frame refused
}

TEST(X264Encoder, RefusesImpossibleSettings) {
  X264Encoder enc;
  EXPECT_FALSE(enc.open(0, 240, 15, 120));
  EXPECT_FALSE(enc.open(321, 240, 15, 120));
  EXPECT_FALSE(enc.open(320, 240, 0, 120));
}

// Frames go through the encoder, the video body, the tag walker and the decoder; the
// pictures come out upright (the counter reads) and close to what went in.
TEST(TagDecoder, PublishedFramesComeBackAsBottomUpPicturesOfThePattern) {
  X264Encoder enc;
  ASSERT_TRUE(enc.open(320, 240, 15, 120));
  std::vector<Bytes> pictures;
  Bytes pcm;
  TagDecoder decoder([&](const std::uint8_t* d, std::uint32_t n, std::uint8_t type, std::int64_t) {
    if (type == 9) pictures.emplace_back(d, d + n);
    if (type == 8) pcm.insert(pcm.end(), d, d + n);
  });
  AacEncoder aac;
  ASSERT_TRUE(aac.open(44100, 2, 16000));

  Bytes stream{'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
  Bytes body, out;
  bool sentAvc = false;
  std::vector<std::vector<std::uint8_t>> aacFrames;
  const auto header = aacSequenceHeader();
  auto h = flvTag(8, Bytes(header.begin(), header.end()), 0);
  stream.insert(stream.end(), h.begin(), h.end());
  std::size_t toneAt = 0;
  for (std::uint32_t i = 0; i < 60; ++i) {
    bool key = false;
    const auto frame = makeFrame(i);
    ASSERT_TRUE(enc.encode(frame.data(), frame.size(), out, key));
    if (!out.empty()) {
      if (!sentAvc) {
        auto t = flvTag(9, avcSequenceHeader(enc.sps(), enc.pps()), 0);
        stream.insert(stream.end(), t.begin(), t.end());
        sentAvc = true;
      }
      buildVideoBody(body, out, key);
      auto t = flvTag(9, body, i * 66);
      stream.insert(stream.end(), t.begin(), t.end());
    }
    // 1024 stereo frames of tone per video frame are about right for 15 fps.
    const auto tone = testing::makeTone(440, 1024 * 3, toneAt);
    toneAt += 1024 * 3;
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(aac.encode(tone.data() + k * 2048, 2048, aacFrames));
      for (const auto& f : aacFrames) {
        buildAudioBody(body, f);
        auto t = flvTag(8, body, i * 66);
        stream.insert(stream.end(), t.begin(), t.end());
      }
    }
  }
  // Cut the stream into network-sized pieces at random places.
  std::mt19937 rng(7);
  for (std::size_t pos = 0; pos < stream.size();) {
    const std::size_t n = std::min<std::size_t>(stream.size() - pos, 1 + rng() % 3000);
    decoder.pushChunk(std::span(stream).subspan(pos, n));
    pos += n;
  }
  ASSERT_GE(pictures.size(), 30u);
  std::uint32_t last = 0;
  for (const auto& p : pictures) {
    ASSERT_EQ(p.size(), 230400u);
    const auto counter = SyntheticCamera::readCounter(p.data(), p.size());
    ASSERT_TRUE(counter);
    EXPECT_GE(*counter, last);
    last = *counter;
    const auto original = makeFrame(*counter);
    EXPECT_LT(testing::meanAbsDiff(p.data(), original.data(), p.size()), 12.0) << *counter;
  }
  std::vector<std::int16_t> samples(pcm.size() / 2);
  std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  ASSERT_GT(samples.size(), 44100u);
  EXPECT_NEAR(testing::strongestFrequency(samples), 440, 10);
}

TEST(TagDecoder, OtherCodecsHeadersAndGarbageAreSurvivedWithoutOutput) {
  int outputs = 0;
  TagDecoder decoder([&](const std::uint8_t*, std::uint32_t, std::uint8_t, std::int64_t) { ++outputs; });
  std::vector<Bytes> audio = {
      {0x2F, 0x01, 0xFF, 0xFB},       // MP3
      {0xAF, 0x00, 0x12, 0x10},       // AAC sequence header: no output, no error
      {0xAF, 0x00, 0xFF},             // malformed sequence header
      {0xAF, 0x01, 0xDE, 0xAD, 0xBE}, // not an AAC frame
      {0xAF}, {},
  };
  std::vector<Bytes> video = {
      {0x22, 0x01, 0, 0, 0, 1, 2, 3},              // Sorenson H.263
      {0x17, 0x00, 0, 0, 0, 1, 0x42},              // cut configuration record
      {0x17, 0x01, 0, 0, 0, 0, 0, 0, 4, 0x65, 1},  // length past the end
      {0x17, 0x01, 0, 0, 0, 0, 0, 0, 3, 0x65, 0xFF, 0xFF},
      {0x27, 0x02, 0, 0, 0}, {0x17}, {},
  };
  for (auto& a : audio) decoder.audioTag(a);
  for (auto& v : video) decoder.videoTag(v);
  EXPECT_EQ(outputs, 0);
}

TEST(AacDecoder, ReconfiguresFromAnotherStreamsHeader) {
  AacDecoder dec;
  EXPECT_EQ(dec.sampleRateHz(), 44100);
  EXPECT_EQ(dec.channels(), 2);
  const Bytes stereo48k{0x11, 0x90};
  EXPECT_TRUE(dec.configure(stereo48k));
  EXPECT_EQ(dec.sampleRateHz(), 48000);
  EXPECT_FALSE(dec.configure(Bytes{0x00}));
  EXPECT_EQ(dec.sampleRateHz(), 48000);
}

}  // namespace
}  // namespace media
