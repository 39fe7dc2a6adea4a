#pragma once
// The publisher's encoding: camera frames to H.264 and microphone blocks (through a PCM
// ring, in the AAC encoder's block size) to AAC, each handed to the sending thread's queue
// as it comes out. Runs on the threads that deliver the data: one camera thread, one
// recording thread, each under its own lock.

#include <cstdint>
#include <mutex>
#include <vector>

#include "media/codec/aac_encoder.h"
#include "media/codec/x264_encoder.h"
#include "media/core/circular_buffer.h"

namespace media {

class RtmpWorkThread;

class PublishEncoder {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr int kFps = 15;
  static constexpr std::size_t kFrameBytes = kWidth * kHeight * 3;
  static constexpr int kSampleRateHz = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kAacBitRatePerChannel = 16000;
  static constexpr std::size_t kPcmRingBytes = 88200;

  // Throws when an encoder cannot be opened.
  explicit PublishEncoder(int bitrateKbps);

  // Camera thread: encodes one bottom-up 24-bit frame; the AVC sequence header goes to
  // `sender` once SPS and PPS are known.
  void encodeVideo(const std::uint8_t* data, std::size_t size, RtmpWorkThread& sender);
  // Recording thread: queues PCM and encodes every whole AAC block.
  void encodePcm(const std::uint8_t* data, std::size_t size, RtmpWorkThread& sender);
  // The AVC sequence header for a new sender, empty until the first frame was encoded.
  std::vector<std::uint8_t> avcSequenceHeader();

 private:
  std::mutex videoLock_;  // the encoder and its SPS/PPS copies
  X264Encoder video_;
  std::vector<std::uint8_t> videoOut_;
  std::vector<std::uint8_t> sps_, pps_;
  bool badSizeLogged_ = false;

  std::mutex audioLock_;  // the AAC encoder and the PCM ring
  AacEncoder audio_;
  CircularBuffer pcmRing_{kPcmRingBytes};
  std::vector<std::int16_t> pcmChunk_;
  std::vector<std::vector<std::uint8_t>> aacFrames_;
};

}  // namespace media
