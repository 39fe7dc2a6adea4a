/*
 * Builds and parses FLV byte layouts: AAC and H.264 tag bodies, sequence headers, and whole tags
 * with their 11-byte header and trailing size. FlvTagReader cuts a stream of arbitrarily split
 * chunks into tags. It also turns length-prefixed H.264 into start-code form and packs two small
 * little-endian records, a packet header and its timing. Multi-byte FLV fields are big-endian,
 * written through base's byte-order helpers.
 */
#include "media/rtmp/flv_tags.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/byte_order.h"

namespace media {

namespace {

constexpr std::size_t kFlvFileHeaderBytes = 13;  // 9-byte header + first previous-tag-size
constexpr std::size_t kTagHeaderBytes = 11;
constexpr std::size_t kPrevTagSizeBytes = 4;

void appendBe16(std::vector<std::uint8_t>& out, std::size_t v) {
  std::uint8_t bytes[2];
  // Callers keep `v` at most 0xFFFF, since the cast drops any higher bits.
  base::storeBe16(bytes, static_cast<std::uint16_t>(v));
  out.insert(out.end(), bytes, bytes + 2);
}

}  // namespace

std::array<std::uint8_t, 4> aacSequenceHeader() {
  // AudioSpecificConfig, most significant bit first: object type 2 (AAC LC, 5 bits),
  // frequency index 4 (44,100 Hz, 4 bits), channel configuration 2 (4 bits), three 0 bits.
  constexpr unsigned kObjectType = 2, kFrequencyIndex = 4, kChannels = 2;
  // Worked: (2 << 11) | (4 << 7) | (2 << 3) = 0x1210, sent as the bytes 0x12 and 0x10 after the
  // sound header byte and packet type 0.
  constexpr unsigned asc = (kObjectType << 11) | (kFrequencyIndex << 7) | (kChannels << 3);
  return {kAacSoundHeaderByte, 0x00, static_cast<std::uint8_t>(asc >> 8),
          static_cast<std::uint8_t>(asc & 0xFF)};
}

std::vector<std::uint8_t> avcSequenceHeader(std::span<const std::uint8_t> sps,
                                            std::span<const std::uint8_t> pps) {
  // sps[1..3] are read below, so the SPS needs at least four bytes, and each length must fit its
  // 16-bit field; an empty result means no header could be built.
  if (sps.size() < 4 || pps.empty() || sps.size() > 0xFFFF || pps.size() > 0xFFFF) return {};
  // The first five bytes are the video tag prefix: the key-frame byte, packet type 0 and a zero
  // composition time.
  std::vector<std::uint8_t> out{kAvcKeyFrameByte, 0x00, 0x00, 0x00, 0x00,
                                0x01,             // configuration version
                                sps[1], sps[2], sps[3],  // profile, compatibility, level
                                0xFF,             // NAL lengths take 4 bytes
                                0xE1};            // one SPS
  out.reserve(out.size() + 2 + sps.size() + 3 + pps.size());
  appendBe16(out, sps.size());
  out.insert(out.end(), sps.begin(), sps.end());
  out.push_back(0x01);  // one PPS
  appendBe16(out, pps.size());
  out.insert(out.end(), pps.begin(), pps.end());
  return out;
}

void buildAudioBody(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> aacFrame) {
  out.clear();
  out.reserve(aacFrame.size() + 2);
  out.push_back(kAacSoundHeaderByte);
  out.push_back(0x01);  // raw AAC frame
  out.insert(out.end(), aacFrame.begin(), aacFrame.end());
}

void buildVideoBody(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> nalUnits,
                    bool keyFrame, std::int32_t compositionMs) {
  out.clear();
  out.reserve(nalUnits.size() + 5);
  out.push_back(keyFrame ? kAvcKeyFrameByte : kAvcInterFrameByte);
  out.push_back(0x01);  // NAL units
  // Three placeholder bytes for the composition time, which is stored in place on the next line.
  out.insert(out.end(), 3, 0x00);
  // Two's complement in 24 bits: the low three bytes of the 32-bit value.
  base::storeBe24(out.data() + 2, static_cast<std::uint32_t>(compositionMs) & 0xFFFFFF);
  out.insert(out.end(), nalUnits.begin(), nalUnits.end());
}

std::int32_t videoCompositionMs(std::span<const std::uint8_t> videoBody) {
  if (videoBody.size() < 5) return 0;
  const std::uint32_t raw = base::loadBe24(videoBody.data() + 2);
  // Sign-extends the 24-bit field: 0xFFFFF6 gives -10 and 0x00000A gives 10; bodies shorter than
  // five bytes give 0.
  return static_cast<std::int32_t>(raw & 0x800000 ? raw | 0xFF000000u : raw);
}

std::int64_t frameTimeMs(std::int64_t frames, int fps) {
  if (fps <= 0) return 0;
  // Rounded to the nearest millisecond: at 30 fps, frame 1 is 33 ms and frame 2 is 67 ms; an fps
  // of 0 or less gives 0.
  return std::llround(static_cast<double>(frames) * 1000.0 / fps);
}

std::int32_t compositionOffsetMs(std::int64_t ptsFrames, std::int64_t dtsFrames, int fps) {
  // Rounded times are subtracted, not frames, so offsets match the rounded timestamps: pts frame 2
  // and dts frame 1 at 30 fps give 67 - 33 = 34.
  return static_cast<std::int32_t>(frameTimeMs(ptsFrames, fps) - frameTimeMs(dtsFrames, fps));
}

void storeFlvTimestamp(std::uint8_t* at, std::uint32_t ms) {
  // FLV stores the low 24 bits first and the high 8 bits in a fourth byte, so 0x01020304 is
  // written as 02 03 04 01.
  base::storeBe24(at, ms & 0xFFFFFF);
  base::storeBeBytes(at + 3, 1, ms >> 24);
}

std::uint32_t loadFlvTimestamp(const std::uint8_t* at) {
  return base::loadBe24(at) | static_cast<std::uint32_t>(base::loadBeBytes(at + 3, 1) << 24);
}

void appendFlvTag(std::vector<std::uint8_t>& out, std::uint8_t type, std::uint32_t timestampMs,
                  std::span<const std::uint8_t> body) {
  std::array<std::uint8_t, 11> head{};
  head[0] = type;
  base::storeBe24(head.data() + 1, static_cast<std::uint32_t>(body.size()));
  storeFlvTimestamp(head.data() + 4, timestampMs);
  std::array<std::uint8_t, 4> previous{};
  // The previous-tag size after the body counts header and body: a 100-byte body gives 111, and
  // 115 bytes are appended in all. The stream id bytes of the header stay zero.
  base::storeBe32(previous.data(), static_cast<std::uint32_t>(head.size() + body.size()));
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), previous.begin(), previous.end());
}

std::array<std::uint8_t, kPacketRecordHeaderBytes> encodePacketRecordHeader(
    const PacketRecordHeader& h) {
  std::array<std::uint8_t, kPacketRecordHeaderBytes> out{};
  // Layout: type at byte 0, then the key-frame flag at byte 1 and the size at byte 5, both 32-bit
  // little-endian.
  out[0] = h.type;
  base::storeLe32(out.data() + 1, h.keyFrame);
  base::storeLe32(out.data() + 5, h.sizeBytes);
  return out;
}

PacketRecordHeader decodePacketRecordHeader(
    std::span<const std::uint8_t, kPacketRecordHeaderBytes> bytes) {
  PacketRecordHeader h;
  h.type = bytes[0];
  h.keyFrame = base::loadLe32(bytes.data() + 1);
  h.sizeBytes = base::loadLe32(bytes.data() + 5);
  return h;
}

std::array<std::uint8_t, kPacketTimingBytes> encodePacketTiming(const PacketTiming& t) {
  std::array<std::uint8_t, kPacketTimingBytes> out{};
  base::storeLe32(out.data(), t.decodeTickMs);
  // A negative composition offset travels as its two's complement bits and is cast back on decode.
  base::storeLe32(out.data() + 4, static_cast<std::uint32_t>(t.compositionMs));
  return out;
}

PacketTiming decodePacketTiming(std::span<const std::uint8_t, kPacketTimingBytes> bytes) {
  PacketTiming t;
  t.decodeTickMs = base::loadLe32(bytes.data());
  t.compositionMs = static_cast<std::int32_t>(base::loadLe32(bytes.data() + 4));
  return t;
}

std::size_t avccToAnnexB(std::span<std::uint8_t> nalUnits) {
  std::size_t pos = 0;
  // Each 4-byte big-endian length is overwritten in place by the 4-byte start code 00 00 00 01, so
  // no bytes move.
  while (nalUnits.size() - pos >= 4) {
    const std::uint32_t length = base::loadBe32(nalUnits.data() + pos);
    // A length running past the end stops the walk. The return value counts the converted bytes;
    // for example, a 2-byte unit followed by a truncated one returns 6.
    if (length > nalUnits.size() - pos - 4) break;
    nalUnits[pos] = 0;
    nalUnits[pos + 1] = 0;
    nalUnits[pos + 2] = 0;
    nalUnits[pos + 3] = 1;
    pos += 4 + length;
  }
  return pos;
}

std::vector<std::uint8_t> avcConfigToAnnexB(std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> out;
  // record[0] must be configuration version 1. The SPS list starts at byte 5, after the version,
  // profile, compatibility, level and length-size bytes.
  if (record.size() < 6 || record[0] != 1) return {};
  std::size_t pos = 5;
  // Two lists follow: SPS (count in the low 5 bits) and PPS (count in a whole byte).
  for (int list = 0; list < 2; ++list) {
    if (pos >= record.size()) return {};
    const unsigned count = list == 0 ? (record[pos] & 0x1F) : record[pos];
    ++pos;
    for (unsigned k = 0; k < count; ++k) {
      if (record.size() - pos < 2) return {};
      const std::size_t len = base::loadBe16(record.data() + pos);
      pos += 2;
      // A zero or truncated length empties the whole result rather than leaving it partial.
      if (len == 0 || record.size() - pos < len) return {};
      out.insert(out.end(), {0, 0, 0, 1});
      out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(pos),
                 record.begin() + static_cast<std::ptrdiff_t>(pos + len));
      pos += len;
    }
  }
  return out;
}

void FlvTagReader::reset() {
  pending_.clear();
  atStreamStart_ = true;
}

void FlvTagReader::feed(std::span<const std::uint8_t> chunk) {
  pending_.insert(pending_.end(), chunk.begin(), chunk.end());
  std::size_t pos = 0;
  const std::size_t n = pending_.size();
  if (atStreamStart_) {
    // Three bytes are needed to tell an FLV file header from a bare tag; a stream without that
    // header starts straight with tags.
    if (n < 3) return;
    if (std::memcmp(pending_.data(), "FLV", 3) == 0) {
      if (n < kFlvFileHeaderBytes) return;
      pos = kFlvFileHeaderBytes;
    }
    atStreamStart_ = false;
  }
  while (n - pos >= kTagHeaderBytes) {
    std::uint8_t* tag = pending_.data() + pos;
    // The mask keeps only the five-bit tag type and drops the bits above it.
    const std::uint8_t type = tag[0] & 0x1F;
    const std::uint32_t dataSize = base::loadBe24(tag + 1);
    if ((type != kFlvTagAudio && type != kFlvTagVideo && type != kFlvTagScript) ||
        dataSize > kMaxTagDataBytes) {
      // Nothing behind this point can be trusted to start on a tag.
      ++framingErrors_;
      // atStreamStart_ stays false after the clear, so the next chunk is read as starting on a
      // tag.
      pending_.clear();
      return;
    }
    const std::size_t total = kTagHeaderBytes + dataSize + kPrevTagSizeBytes;
    if (n - pos < total) break;  // finished by a later chunk
    // Script tags are consumed but not passed on.
    if (type != kFlvTagScript) {
      FlvTag t;
      t.type = type;
      t.timestampMs = loadFlvTimestamp(tag + 4);
      // The span points into pending_, which is erased after the loop, so it is valid only during
      // the callback; a receiver copies what it keeps.
      t.data = std::span<std::uint8_t>(tag + kTagHeaderBytes, dataSize);
      onTag_(t);
    }
    pos += total;
  }
  // The consumed prefix goes, and an unfinished tag stays for the next chunk.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace media
