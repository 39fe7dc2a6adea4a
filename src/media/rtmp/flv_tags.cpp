#include "media/flv_tags.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

constexpr std::size_t kFlvFileHeaderBytes = 13;  // 9-byte header + first previous-tag-size
constexpr std::size_t kTagHeaderBytes = 11;
constexpr std::size_t kPrevTagSizeBytes = 4;

std::uint32_t be24(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | be24(p + 1);
}

void appendBe16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::array<std::uint8_t, 4> aacSequenceHeader() {
  // AudioSpecificConfig, most significant bit first: object type 2 (AAC LC, 5 bits),
  // frequency index 4 (44,100 Hz, 4 bits), channel configuration 2 (4 bits), three 0 bits.
  constexpr unsigned kObjectType = 2, kFrequencyIndex = 4, kChannels = 2;
  constexpr unsigned asc = (kObjectType << 11) | (kFrequencyIndex << 7) | (kChannels << 3);
  return {kAacSoundHeaderByte, 0x00, static_cast<std::uint8_t>(asc >> 8),
          static_cast<std::uint8_t>(asc & 0xFF)};
}

std::vector<std::uint8_t> avcSequenceHeader(std::span<const std::uint8_t> sps,
                                            std::span<const std::uint8_t> pps) {
  if (sps.size() < 4 || pps.empty() || sps.size() > 0xFFFF || pps.size() > 0xFFFF) return {};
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
                    bool keyFrame) {
  out.clear();
  out.reserve(nalUnits.size() + 5);
  out.push_back(keyFrame ? kAvcKeyFrameByte : kAvcInterFrameByte);
  out.push_back(0x01);  // NAL units
  out.insert(out.end(), 3, 0x00);  // composition time 0: no B-frames reordering
  out.insert(out.end(), nalUnits.begin(), nalUnits.end());
}

std::array<std::uint8_t, kPacketRecordHeaderBytes> encodePacketRecordHeader(
    const PacketRecordHeader& h) {
  std::array<std::uint8_t, kPacketRecordHeaderBytes> out{};
  out[0] = h.type;
  for (int i = 0; i < 4; ++i) {
    out[1 + i] = static_cast<std::uint8_t>(h.keyFrame >> (8 * i));
    out[5 + i] = static_cast<std::uint8_t>(h.sizeBytes >> (8 * i));
  }
  return out;
}

PacketRecordHeader decodePacketRecordHeader(
    std::span<const std::uint8_t, kPacketRecordHeaderBytes> bytes) {
  PacketRecordHeader h;
  h.type = bytes[0];
  for (int i = 0; i < 4; ++i) {
    h.keyFrame |= std::uint32_t{bytes[1 + i]} << (8 * i);
    h.sizeBytes |= std::uint32_t{bytes[5 + i]} << (8 * i);
  }
  return h;
}

std::vector<std::span<const std::uint8_t>> splitAnnexB(std::span<const std::uint8_t> bytes) {
  std::vector<std::span<const std::uint8_t>> units;
  const std::size_t n = bytes.size();
  std::size_t unitStart = n;  // n = no unit open yet
  std::size_t i = 0;
  while (i + 2 < n) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
      if (unitStart < n) {
        // Zero bytes in front of this start code belong to it, not to the unit before.
        std::size_t end = i;
        while (end > unitStart && bytes[end - 1] == 0) --end;
        if (end > unitStart) units.push_back(bytes.subspan(unitStart, end - unitStart));
      }
      i += 3;
      unitStart = i;
    } else {
      ++i;
    }
  }
  if (unitStart < n) units.push_back(bytes.subspan(unitStart));
  return units;
}

std::size_t avccToAnnexB(std::span<std::uint8_t> nalUnits) {
  std::size_t pos = 0;
  while (nalUnits.size() - pos >= 4) {
    const std::uint32_t length = be32(nalUnits.data() + pos);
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
  if (record.size() < 6 || record[0] != 1) return {};
  std::size_t pos = 5;
  // Two lists follow: SPS (count in the low 5 bits) and PPS (count in a whole byte).
  for (int list = 0; list < 2; ++list) {
    if (pos >= record.size()) return {};
    const unsigned count = list == 0 ? (record[pos] & 0x1F) : record[pos];
    ++pos;
    for (unsigned k = 0; k < count; ++k) {
      if (record.size() - pos < 2) return {};
      const std::size_t len = (std::size_t{record[pos]} << 8) | record[pos + 1];
      pos += 2;
      if (len == 0 || record.size() - pos < len) return {};
      out.insert(out.end(), {0, 0, 0, 1});
      out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(pos),
                 record.begin() + static_cast<std::ptrdiff_t>(pos + len));
      pos += len;
    }
  }
  return out;
}

std::optional<AudioConfig> parseAudioSpecificConfig(std::span<const std::uint8_t> asc) {
  static constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};
  if (asc.size() < 2) return std::nullopt;
  std::size_t bit = 0;
  auto take = [&](int n) -> std::optional<unsigned> {
    if (bit + static_cast<std::size_t>(n) > asc.size() * 8) return std::nullopt;
    unsigned v = 0;
    for (int k = 0; k < n; ++k, ++bit) v = (v << 1) | ((asc[bit / 8] >> (7 - bit % 8)) & 1u);
    return v;
  };
  AudioConfig c;
  auto ot = take(5);
  if (!ot) return std::nullopt;
  c.objectType = static_cast<int>(*ot);
  if (c.objectType == 31) {
    auto ext = take(6);
    if (!ext) return std::nullopt;
    c.objectType = 32 + static_cast<int>(*ext);
  }
  auto fi = take(4);
  if (!fi) return std::nullopt;
  if (*fi == 15) {
    auto rate = take(24);
    if (!rate) return std::nullopt;
    c.sampleRateHz = static_cast<int>(*rate);
  } else if (*fi < std::size(kRates)) {
    c.sampleRateHz = kRates[*fi];
  } else {
    return std::nullopt;
  }
  auto ch = take(4);
  if (!ch || *ch == 0 || *ch > 7) return std::nullopt;
  c.channels = *ch == 7 ? 8 : static_cast<int>(*ch);
  if (c.objectType == 0 || c.sampleRateHz <= 0) return std::nullopt;
  return c;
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
    if (n < 3) return;
    if (std::memcmp(pending_.data(), "FLV", 3) == 0) {
      if (n < kFlvFileHeaderBytes) return;
      pos = kFlvFileHeaderBytes;
    }
    atStreamStart_ = false;
  }
  while (n - pos >= kTagHeaderBytes) {
    std::uint8_t* tag = pending_.data() + pos;
    const std::uint8_t type = tag[0] & 0x1F;
    const std::uint32_t dataSize = be24(tag + 1);
    if ((type != kFlvTagAudio && type != kFlvTagVideo && type != kFlvTagScript) ||
        dataSize > kMaxTagDataBytes) {
      // Nothing behind this point can be trusted to start on a tag.
      ++framingErrors_;
      pending_.clear();
      return;
    }
    const std::size_t total = kTagHeaderBytes + dataSize + kPrevTagSizeBytes;
    if (n - pos < total) break;  // finished by a later chunk
    if (type != kFlvTagScript) {
      FlvTag t;
      t.type = type;
      t.timestampMs = be24(tag + 4) | (std::uint32_t{tag[7]} << 24);
      t.data = std::span<std::uint8_t>(tag + kTagHeaderBytes, dataSize);
      onTag_(t);
    }
    pos += total;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace media
