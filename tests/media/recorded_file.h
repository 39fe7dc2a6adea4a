#pragma once
// What a saved recording holds, read back the way a player reads it: libavformat demuxes
// the file, the program's own H.264 decoder makes the pictures, and the synthetic camera's
// frame counter is read off each one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/codec/h264_decoder.h"
#include "media/video/synthetic_camera.h"

namespace media::testing {

struct RecordedFile {
  bool readable = false;
  std::vector<std::uint32_t> counters;  // of the decoded pictures, in decoding order
  std::size_t undecodedPictures = 0;    // video packets that gave no picture with a counter
  std::size_t audioPackets = 0;
};

inline RecordedFile readRecordedFile(const std::filesystem::path& file) {
  RecordedFile out;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, file.c_str(), nullptr, nullptr) < 0) return out;
  const auto close = [](AVFormatContext* c) { avformat_close_input(&c); };
  std::unique_ptr<AVFormatContext, decltype(close)> in(opened, close);
  if (avformat_find_stream_info(in.get(), nullptr) < 0) return out;
  const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  out.readable = true;
  const auto free = [](AVPacket* p) { av_packet_free(&p); };
  std::unique_ptr<AVPacket, decltype(free)> packet(av_packet_alloc(), free);
  H264Decoder decoder;
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    if (packet->stream_index == video && video >= 0) {
      const auto picture = decoder.decode(
          std::span<const std::uint8_t>(packet->data, static_cast<std::size_t>(packet->size)), packet->pts);
      const auto counter = picture.empty() ? std::nullopt : SyntheticCamera::readCounter(picture.data(), picture.size());
      if (counter) {
        out.counters.push_back(*counter);
      } else {
        ++out.undecodedPictures;
      }
    } else if (packet->stream_index == audio && audio >= 0) {
      ++out.audioPackets;
    }
    av_packet_unref(packet.get());
  }
  return out;
}

}  // namespace media::testing
