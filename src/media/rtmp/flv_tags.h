#pragma once
// FLV tag bodies as they travel in RTMP messages, and the reader that walks the FLV byte
// stream a play connection delivers. Pure functions over bytes: no socket, no codec, so
// every rule here is tested on its own and fuzzed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "media/codec/annex_b.h"

namespace media {

inline constexpr std::uint8_t kFlvTagAudio = 8;
inline constexpr std::uint8_t kFlvTagVideo = 9;
inline constexpr std::uint8_t kFlvTagScript = 18;

inline constexpr std::uint8_t kAacSoundHeaderByte = 0xAF;  // AAC, 44 kHz, 16-bit, stereo
inline constexpr std::uint8_t kAvcKeyFrameByte = 0x17;     // key frame, AVC
inline constexpr std::uint8_t kAvcInterFrameByte = 0x27;   // inter frame, AVC

// AF 00 then the AudioSpecificConfig for AAC LC, 44,100 Hz, two channels.
std::array<std::uint8_t, 4> aacSequenceHeader();

// 17 00 00 00 00 then the AVCDecoderConfigurationRecord for one SPS and one PPS (each
// with its NAL header byte, without start code). Empty when the SPS is shorter than the
// four bytes the record copies from it or either set is too long for its 16-bit length.
std::vector<std::uint8_t> avcSequenceHeader(std::span<const std::uint8_t> sps,
                                            std::span<const std::uint8_t> pps);

// Message bodies for one coded frame: AF 01 + raw AAC, or 17/27 01 + composition offset
// (signed 24-bit, big-endian) + NAL units in 4-byte length-prefixed form.
void buildAudioBody(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> aacFrame);
void buildVideoBody(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> nalUnits,
                    bool keyFrame, std::int32_t compositionMs = 0);
// The composition offset of a video body (0 when it is too short to carry one).
std::int32_t videoCompositionMs(std::span<const std::uint8_t> videoBody);

// A time in frames at `fps`, rounded to FLV's whole milliseconds (also before frame 0).
std::int64_t frameTimeMs(std::int64_t frames, int fps);
// How long after its decoding time a picture is shown, in FLV's milliseconds. Both times
// are rounded to milliseconds first and then subtracted: rounding the difference instead
// puts a third of the pictures at 15 frames a second one millisecond off the time their
// tag plus offset should give.
std::int32_t compositionOffsetMs(std::int64_t ptsFrames, std::int64_t dtsFrames, int fps);

// A tag's timestamp as FLV keeps it: the low 24 bits big-endian, then the top 8 bits.
void storeFlvTimestamp(std::uint8_t* at, std::uint32_t ms);
std::uint32_t loadFlvTimestamp(const std::uint8_t* at);

// What an FLV file starts with: signature, version 1, audio and video present, a 9-byte
// header, then the first (empty) previous-tag size.
inline constexpr std::array<std::uint8_t, 13> kFlvFileHeader = {'F', 'L', 'V', 1, 0x05, 0, 0, 0, 9, 0, 0, 0, 0};
// Appends one tag as a file or a play connection carries it: the 11-byte tag header, the
// body, then the size of both (the previous-tag size the next tag starts after).
void appendFlvTag(std::vector<std::uint8_t>& out, std::uint8_t type, std::uint32_t timestampMs,
                  std::span<const std::uint8_t> body);

// The publisher's queue record header: type (1 byte), key frame (4), size (4), little-endian.
struct PacketRecordHeader {
  std::uint8_t type = 0;
  std::uint32_t keyFrame = 0;
  std::uint32_t sizeBytes = 0;
};
inline constexpr std::size_t kPacketRecordHeaderBytes = 9;
std::array<std::uint8_t, kPacketRecordHeaderBytes> encodePacketRecordHeader(
    const PacketRecordHeader& h);
PacketRecordHeader decodePacketRecordHeader(
    std::span<const std::uint8_t, kPacketRecordHeaderBytes> bytes);

// Behind the header, when the frame was captured: the tick (publisher's clock) of its
// decoding time, and for video how much later it is shown. Little-endian, 8 bytes.
struct PacketTiming {
  std::uint32_t decodeTickMs = 0;
  std::int32_t compositionMs = 0;
};
inline constexpr std::size_t kPacketTimingBytes = 8;
std::array<std::uint8_t, kPacketTimingBytes> encodePacketTiming(const PacketTiming& t);
PacketTiming decodePacketTiming(std::span<const std::uint8_t, kPacketTimingBytes> bytes);

// Rewrites 4-byte big-endian NAL lengths into 00 00 00 01 start codes, in place. Stops at
// a length that would run past the end or when fewer than 4 bytes remain; returns how
// many leading bytes now hold whole Annex-B units (only those go to the decoder).
std::size_t avccToAnnexB(std::span<std::uint8_t> nalUnits);

// The SPS and PPS units of an AVCDecoderConfigurationRecord as one Annex-B run, so a
// decoder that only reads in-band parameter sets can start on streams that send them
// out of band. Empty when the record is malformed.
std::vector<std::uint8_t> avcConfigToAnnexB(std::span<const std::uint8_t> record);

struct FlvTag {
  std::uint8_t type = 0;
  std::uint32_t timestampMs = 0;  // decoding time; a video tag's picture is shown later by its offset
  std::span<std::uint8_t> data;  // valid only during the callback; may be rewritten in place
};

// Walks the FLV byte stream of one play connection. Chunks are cut wherever the network
// cut them: a tag that runs past the end of a chunk is kept and finished by the next one.
// The 13-byte file header is skipped at the start of a stream. Audio and video tags go to
// the callback; script tags are stepped over. A tag of any other type, or one larger than
// any sane tag, means the framing is lost: what is pending is dropped and the next chunk
// is taken to start on a tag.
class FlvTagReader {
 public:
  using TagHandler = std::function<void(FlvTag&)>;
  static constexpr std::size_t kMaxTagDataBytes = 2 * 1024 * 1024;

  explicit FlvTagReader(TagHandler onTag) : onTag_(std::move(onTag)) {}

  void feed(std::span<const std::uint8_t> chunk);
  // A new connection: its stream starts with a file header again.
  void reset();

  std::size_t pendingBytes() const { return pending_.size(); }
  std::size_t framingErrors() const { return framingErrors_; }

 private:
  TagHandler onTag_;
  std::vector<std::uint8_t> pending_;
  bool atStreamStart_ = true;
  std::size_t framingErrors_ = 0;
};

}  // namespace media
