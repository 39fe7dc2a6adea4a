#include "media/rtmp/flv_remux.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb != nullptr && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

bool copyStreams(const std::filesystem::path& input, const std::filesystem::path& output, std::string& error) {
  AVFormatContext* rawIn = nullptr;
  if (const int rc = avformat_open_input(&rawIn, input.c_str(), nullptr, nullptr); rc < 0) {
    error = "cannot read " + input.string() + ": " + avError(rc);
    return false;
  }
  const std::unique_ptr<AVFormatContext, InputCloser> in(rawIn);
  if (const int rc = avformat_find_stream_info(in.get(), nullptr); rc < 0) {
    error = "no streams in " + input.string() + ": " + avError(rc);
    return false;
  }
  AVFormatContext* rawOut = nullptr;
  if (const int rc = avformat_alloc_output_context2(&rawOut, nullptr, nullptr, output.c_str()); rc < 0) {
    error = "no container for " + output.string() + ": " + avError(rc);
    return false;
  }
  const std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
  // Only sound and pictures travel; -1 marks a stream that is left out.
  std::vector<int> mapping(in->nb_streams, -1);
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVCodecParameters* par = in->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    AVStream* s = avformat_new_stream(out.get(), nullptr);
    if (s == nullptr || avcodec_parameters_copy(s->codecpar, par) < 0) {
      error = "cannot add a stream to " + output.string();
      return false;
    }
    s->codecpar->codec_tag = 0;  // the output container picks its own tag
    mapping[i] = s->index;
  }
  if (out->nb_streams == 0) {
    error = input.string() + " holds neither sound nor pictures";
    return false;
  }
  if (const int rc = avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE); rc < 0) {
    error = "cannot create " + output.string() + ": " + avError(rc);
    return false;
  }
  if (const int rc = avformat_write_header(out.get(), nullptr); rc < 0) {
    error = "cannot write " + output.string() + ": " + avError(rc);
    return false;
  }
  const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    const int target = mapping[static_cast<std::size_t>(packet->stream_index)];
    if (target >= 0) {
      av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base,
                           out->streams[target]->time_base);
      packet->stream_index = target;
      packet->pos = -1;
      if (const int rc = av_interleaved_write_frame(out.get(), packet.get()); rc < 0) {
        error = "cannot write " + output.string() + ": " + avError(rc);
        return false;
      }
    }
    av_packet_unref(packet.get());
  }
  if (const int rc = av_write_trailer(out.get()); rc < 0) {
    error = "cannot finish " + output.string() + ": " + avError(rc);
    return false;
  }
  return true;
}

}  // namespace

bool remuxFlv(const std::filesystem::path& input, const std::filesystem::path& output, std::string& error) {
  if (copyStreams(input, output, error)) return true;
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  return false;
}

}  // namespace media
