/*
 * Checks the FLV helpers the RTMP code uses to build and parse media, then drives FlvTagReader
 * over tag streams built by the local tag() helper. The first half pins the exact bytes of
 * sequence headers, body prefixes and the packet record header, and checks that each parser
 * rejects cut or inconsistent input by returning an empty or false result. The second half feeds
 * the reader through walk(), which keeps the reader alive after it returns. This lets tests read
 * its framing-error and pending-byte counters after the chunks are fed.
 */
#include "media/rtmp/flv_tags.h"

#include "media/codec/audio_specific_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace media {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FlvTags, AacSequenceHeaderIsAacLc44100Stereo) {
  EXPECT_EQ(aacSequenceHeader(), (std::array<std::uint8_t, 4>{0xAF, 0x00, 0x12, 0x10}));
  const auto header = aacSequenceHeader();
  // subspan(2) skips the two-byte FLV audio prefix, so the parser sees only the configuration
  // bytes.
  const auto asc = parseAudioSpecificConfig(std::span(header).subspan(2));
  ASSERT_TRUE(asc);
  EXPECT_EQ(asc->objectType, 2);
  EXPECT_EQ(asc->sampleRateHz, 44100);
  EXPECT_EQ(asc->channels, 2);
}

TEST(FlvTags, AvcSequenceHeaderCarriesProfileLevelAndBothSets) {
  const Bytes sps{0x67, 0x42, 0xC0, 0x1E, 0xAA, 0xBB};
  const Bytes pps{0x68, 0xCE, 0x3C, 0x80};
  // Five bytes of video prefix come first. The record then holds version 1, the SPS's second to
  // fourth bytes copied as profile, compatibility and level, then 0xFF and 0xE1, a two-byte length
  // 6 with the SPS, a count of 1, and a two-byte length 4 with the PPS.
  const Bytes expected{0x17, 0x00, 0x00, 0x00, 0x00, 0x01, 0x42, 0xC0, 0x1E, 0xFF, 0xE1,
                       0x00, 0x06, 0x67, 0x42, 0xC0, 0x1E, 0xAA, 0xBB, 0x01, 0x00, 0x04,
                       0x68, 0xCE, 0x3C, 0x80};
  EXPECT_EQ(avcSequenceHeader(sps, pps), expected);
  // The record inside converts back to the two units in Annex-B form.
  const Bytes annexB{0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xAA, 0xBB, 0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
  // subspan(5) drops the video prefix, so only the configuration record is converted.
  EXPECT_EQ(avcConfigToAnnexB(std::span(expected).subspan(5)), annexB);
  // A two-byte SPS is too short to supply the three copied bytes, and an empty PPS is refused, so
  // both give an empty result.
  EXPECT_TRUE(avcSequenceHeader(Bytes{0x67, 0x42}, pps).empty());
  EXPECT_TRUE(avcSequenceHeader(sps, Bytes{}).empty());
}

TEST(FlvTags, MalformedAvcConfigurationRecordsGiveNothing) {
  // Each record fails a different check: empty input, input ending before the SPS length, a wrong
  // version, an SPS length past the end, no PPS count, a PPS length past the end, and a
  // zero-length SPS.
  const std::vector<Bytes> cases = {
      {},
      {0x01, 0x42, 0xC0, 0x1E, 0xFF},
      {0x02, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0x00, 0x01, 0x67, 0x01, 0x00, 0x01, 0x68},  // version
      {0x01, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0x00, 0x09, 0x67},                        // SPS cut
      {0x01, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0x00, 0x01, 0x67},                        // no PPS list
      {0x01, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0x00, 0x01, 0x67, 0x01, 0x00, 0x05, 0x68},  // PPS cut
      {0x01, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0x00, 0x00, 0x01, 0x00, 0x01, 0x68},       // empty SPS
  };
  // The streamed size tells which case failed.
  for (const auto& c : cases) EXPECT_TRUE(avcConfigToAnnexB(c).empty()) << c.size();
}

TEST(FlvTags, MessageBodiesHaveTheirPrefixes) {
  Bytes body;
  // Each build call overwrites body rather than appending, as the later expectations show only the
  // newest contents.
  buildAudioBody(body, Bytes{1, 2, 3});
  EXPECT_EQ(body, (Bytes{0xAF, 0x01, 1, 2, 3}));
  // Video bodies get a five-byte prefix: 0x17 for key frames and 0x27 otherwise, then 0x01 and
  // three zero bytes, then the data unchanged.
  buildVideoBody(body, Bytes{0, 0, 0, 1, 0x65}, true);
  EXPECT_EQ(body, (Bytes{0x17, 0x01, 0, 0, 0, 0, 0, 0, 1, 0x65}));
  buildVideoBody(body, Bytes{0, 0, 0, 1, 0x41}, false);
  EXPECT_EQ(body, (Bytes{0x27, 0x01, 0, 0, 0, 0, 0, 0, 1, 0x41}));
}

TEST(FlvTags, PacketRecordHeaderIsLittleEndian) {
  PacketRecordHeader h{9, 1, 0x01020304};
  const auto raw = encodePacketRecordHeader(h);
  // The size 0x01020304 appears least significant byte first in the last four bytes.
  EXPECT_EQ(raw, (std::array<std::uint8_t, 9>{9, 1, 0, 0, 0, 4, 3, 2, 1}));
  const auto back = decodePacketRecordHeader(raw);
  EXPECT_EQ(back.type, 9);
  EXPECT_EQ(back.keyFrame, 1u);
  EXPECT_EQ(back.sizeBytes, 0x01020304u);
}

// avccToAnnexB overwrites each four-byte big-endian length in place with the start code 00 00 00
// 01. It returns how many bytes the whole units cover, and bytes from the first unit that does not
// fit onward stay untouched. In the second case, length 1 covers 4 + 1 = 5 bytes, while length 9
// needs nine bytes where only one remains, so the result is 5.
TEST(FlvTags, AvccToAnnexBRewritesWholeUnitsOnly) {
  struct Case {
    Bytes in;
    Bytes out;
    std::size_t whole;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 2, 0x65, 0xAA, 0, 0, 0, 1, 0x41}, {0, 0, 0, 1, 0x65, 0xAA, 0, 0, 0, 1, 0x41}, 11},
      // Second length runs past the end: left as it is and not counted.
      {{0, 0, 0, 1, 0x65, 0, 0, 0, 9, 0x41}, {0, 0, 0, 1, 0x65, 0, 0, 0, 9, 0x41}, 5},
      {{0, 0, 0}, {0, 0, 0}, 0},
      {{}, {}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF, 1}, {0xFF, 0xFF, 0xFF, 0xFF, 1}, 0},
      // A zero-length unit is still a unit.
      {{0, 0, 0, 0, 0, 0, 0, 1, 0x09}, {0, 0, 0, 1, 0, 0, 0, 1, 0x09}, 9},
  };
  // Each case is copied by value because avccToAnnexB changes its input.
  for (auto c : cases) {
    EXPECT_EQ(avccToAnnexB(c.in), c.whole);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(FlvTags, SplitAnnexBFindsUnitsBehindShortAndLongStartCodes) {
  // The last start code is preceded by an extra zero, which must not end up at the tail of the
  // second unit.
  const Bytes run{0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 0, 0, 1, 0x65, 0x88};
  const auto units = splitAnnexB(run);
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(Bytes(units[0].begin(), units[0].end()), (Bytes{0x67, 0x42}));
  EXPECT_EQ(Bytes(units[1].begin(), units[1].end()), (Bytes{0x68, 0xCE}));
  EXPECT_EQ(Bytes(units[2].begin(), units[2].end()), (Bytes{0x65, 0x88}));
  // A start code with nothing after it yields no unit, so empty units are never returned.
  EXPECT_TRUE(splitAnnexB(Bytes{0, 0, 1}).empty());
}

TEST(FlvTags, AudioSpecificConfigTable) {
  struct Case {
    Bytes asc;
    int objectType, rate, channels;
  };
  const std::vector<Case> good = {
      {{0x12, 0x10}, 2, 44100, 2},
      {{0x11, 0x90}, 2, 48000, 2},
      {{0x13, 0x88}, 2, 22050, 1},
  };
  for (const auto& c : good) {
    const auto p = parseAudioSpecificConfig(c.asc);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->objectType, c.objectType);
    EXPECT_EQ(p->sampleRateHz, c.rate);
    EXPECT_EQ(p->channels, c.channels);
  }
  // The bad list holds inputs shorter than two bytes and two-byte values the parser must refuse.
  const std::vector<Bytes> bad = {{}, {0x12}, {0x12, 0x00}, {0x17, 0x90}, {0x07, 0x90}};
  for (const auto& b : bad) EXPECT_FALSE(parseAudioSpecificConfig(b)) << b.size();
}

// An FLV stream of tags as a play connection delivers it.
Bytes tag(std::uint8_t type, const Bytes& data, std::uint32_t ts) {
  // Header layout: type, 24-bit big-endian data size, the low 24 bits of ts big-endian, the top
  // byte of ts as the fourth timestamp byte, then three zero bytes.
  Bytes t{type,
          static_cast<std::uint8_t>(data.size() >> 16),
          static_cast<std::uint8_t>(data.size() >> 8),
          static_cast<std::uint8_t>(data.size()),
          static_cast<std::uint8_t>(ts >> 16),
          static_cast<std::uint8_t>(ts >> 8),
          static_cast<std::uint8_t>(ts),
          static_cast<std::uint8_t>(ts >> 24),
          0, 0, 0};
  t.insert(t.end(), data.begin(), data.end());
  // The trailing big-endian size counts the 11-byte header plus the data; a three-byte body gives
  // 14.
  const std::uint32_t prev = static_cast<std::uint32_t>(11 + data.size());
  t.insert(t.end(), {static_cast<std::uint8_t>(prev >> 24), static_cast<std::uint8_t>(prev >> 16),
                     static_cast<std::uint8_t>(prev >> 8), static_cast<std::uint8_t>(prev)});
  return t;
}

// A nine-byte file header followed by the four-byte zero size that precedes the first tag.
Bytes fileHeader() { return {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0}; }

struct Seen {
  std::uint8_t type;
  std::uint32_t ts;
  Bytes data;
};

// The reader is a thread_local static, so the pointer handed back through out stays valid until
// the next walk on this thread. Its callback refers to this call's local seen, so callers only
// read counters through it and never feed it again.
std::vector<Seen> walk(const std::vector<Bytes>& chunks, FlvTagReader** out = nullptr) {
  std::vector<Seen> seen;
  static thread_local std::unique_ptr<FlvTagReader> reader;
  reader = std::make_unique<FlvTagReader>([&](FlvTag& t) {
    seen.push_back({t.type, t.timestampMs, Bytes(t.data.begin(), t.data.end())});
  });
  for (const auto& c : chunks) reader->feed(c);
  if (out) *out = reader.get();
  return seen;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FlvTagReader, SkipsTheFileHeaderAndReadsTimestampsWithTheirTopByte) {
  // The timestamp 0x01020304 only survives if the reader uses the top byte that tag() writes after
  // the low three.
  const Bytes stream = concat({fileHeader(), tag(9, {0x17, 1, 0, 0, 0}, 0),
                               tag(8, {0xAF, 1, 7}, 0x01020304)});
  const auto seen = walk({stream});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, 9);
  EXPECT_EQ(seen[0].data, (Bytes{0x17, 1, 0, 0, 0}));
  EXPECT_EQ(seen[1].type, 8);
  EXPECT_EQ(seen[1].ts, 0x01020304u);
  EXPECT_EQ(seen[1].data, (Bytes{0xAF, 1, 7}));
}

TEST(FlvTagReader, TagsCutAtAnyChunkEndAreFinishedByTheNextChunk) {
  Bytes payload(300);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
  const Bytes stream = concat({fileHeader(), tag(9, payload, 40), tag(8, {0xAF, 1, 1, 2}, 60),
                               tag(9, {0x27, 1, 0, 0, 0, 9}, 80)});
  // Every split point from 1 to size − 1 is tried, covering cuts inside the file header, tag
  // headers, the 300-byte payload and the trailing sizes.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    const auto seen = walk({Bytes(stream.begin(), stream.begin() + cut), Bytes(stream.begin() + cut, stream.end())});
    ASSERT_EQ(seen.size(), 3u) << "cut at " << cut;
    EXPECT_EQ(seen[0].data, payload);
    EXPECT_EQ(seen[2].ts, 80u);
  }
  // Byte by byte, too.
  std::vector<Bytes> single;
  for (auto b : stream) single.push_back({b});
  EXPECT_EQ(walk(single).size(), 3u);
}

TEST(FlvTagReader, StreamWithoutFileHeaderStartsOnItsFirstTag) {
  // Without the FLV signature, the reader takes the first byte as a tag type.
  EXPECT_EQ(walk({tag(8, {0xAF, 1}, 0)}).size(), 1u);
}

TEST(FlvTagReader, ScriptTagsAreSteppedOver) {
  // Type 18 is read past without reaching the callback.
  const auto seen = walk({concat({fileHeader(), tag(18, {2, 0, 10, 'o', 'n'}, 0), tag(8, {0xAF, 1}, 5)})});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, 8);
}

TEST(FlvTagReader, UnknownTagTypeDropsTheRestAndResyncsOnTheNextChunk) {
  FlvTagReader* reader = nullptr;
  // The type 7 tag counts one framing error and discards the rest of its chunk, including the
  // audio tag after it. The next chunk starts on a tag boundary and is read normally, so two tags
  // are seen.
  const auto seen = walk({concat({tag(8, {0xAF, 1}, 0), tag(7, {1, 2, 3}, 0), tag(8, {0xAF, 1, 9}, 0)}),
                          tag(9, {0x27, 1, 0, 0, 0}, 7)},
                         &reader);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, 8);
  EXPECT_EQ(seen[1].type, 9);
  EXPECT_EQ(reader->framingErrors(), 1u);
}

TEST(FlvTagReader, ImplausiblyLargeTagIsAFramingErrorNotABuffer) {
  FlvTagReader* reader = nullptr;
  // The declared size 0xFFFFFF is refused at once: one error, and nothing is held waiting for the
  // payload.
  Bytes huge{9, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x17};
  walk({huge}, &reader);
  EXPECT_EQ(reader->framingErrors(), 1u);
  EXPECT_EQ(reader->pendingBytes(), 0u);
}

TEST(FlvTagReader, ResetExpectsAFileHeaderAgain) {
  std::vector<Seen> seen;
  FlvTagReader reader([&](FlvTag& t) { seen.push_back({t.type, t.timestampMs, {}}); });
  reader.feed(concat({fileHeader(), tag(9, {0x17, 1, 0, 0, 0}, 0)}));
  // These three bytes of an unfinished tag header stay pending. reset() drops them and accepts a
  // file header again, so no framing error is counted.
  reader.feed(Bytes{8, 0, 0});  // the start of a tag the old connection never finished
  reader.reset();
  reader.feed(concat({fileHeader(), tag(8, {0xAF, 1}, 0)}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].type, 8);
  EXPECT_EQ(reader.framingErrors(), 0u);
}

}  // namespace
}  // namespace media
