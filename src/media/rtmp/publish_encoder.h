#pragma once
// The publisher's encoding: camera frames to H.264 and microphone blocks (through a PCM
// ring, in the AAC encoder's block size) to AAC, each handed to the sending thread's queue
// as it comes out. Runs on the threads that deliver the data: one camera thread, one
// recording thread, each under its own lock.
//
// Every coded frame carries the tick its content was captured at, so that the viewer can
// show pictures and sound in step however long each took through its encoder: a picture
// goes out with its decoding time and the offset to its presentation time (which differ
// only with B-frames), a block of sound with the time its first sample was recorded.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/clock.h"
#include "media/codec/aac_encoder.h"
#include "media/codec/x264_encoder.h"
#include "media/core/circular_buffer.h"
#include "media/rtmp/packet_sink.h"

namespace media {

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
  explicit PublishEncoder(int bitrateKbps, EncoderTuning tuning = EncoderTuning::LowLatency);

  // Camera thread: encodes one bottom-up 24-bit frame captured at `capturedMs`; the AVC
  // sequence header goes to `sender` once SPS and PPS are known.
  void encodeVideo(const std::uint8_t* data, std::size_t size, base::TickMs capturedMs,
                   PacketSink& sender);
  // Recording thread: queues PCM whose last sample was recorded at `recordedMs` and
  // encodes every whole AAC block.
  void encodePcm(const std::uint8_t* data, std::size_t size, base::TickMs recordedMs,
                 PacketSink& sender);
  // The AVC sequence header for a new sender, empty until the first frame was encoded.
  std::vector<std::uint8_t> avcSequenceHeader();

 private:
  std::mutex videoLock_;  // the encoder and its SPS/PPS copies
  X264Encoder video_;
  std::vector<std::uint8_t> videoOut_;
  std::vector<std::uint8_t> sps_, pps_;
  bool badSizeLogged_ = false;
  // Capture ticks of the frames still inside the encoder, by frame number; longer than
  // any delay the encoder may take.
  std::array<base::TickMs, 256> captureTicks_{};

  std::mutex audioLock_;  // the AAC encoder and the PCM ring
  AacEncoder audio_;
  CircularBuffer pcmRing_{kPcmRingBytes};
  std::vector<std::int16_t> pcmChunk_;
  std::vector<std::vector<std::uint8_t>> aacFrames_;
  std::vector<std::int64_t> aacFramePts_;
  // Samples per channel fed so far, and the sample number and recording tick of the first
  // sample of the last block: the map from the encoder's sample times to ticks.
  std::int64_t samplesIn_ = 0;
  std::int64_t anchorSample_ = 0;
  base::TickMs anchorTick_ = 0;
};

}  // namespace media
