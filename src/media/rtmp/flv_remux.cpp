/*
 * Remuxes the recorder's FLV working file with libavformat. copyStreams() opens the input, adds
 * one output stream per audio or video input stream and copies packets through PacketWriter, which
 * rescales and orders their times. For AVI output, H.264 packets pass an h264_mp4toannexb
 * bitstream filter first. The deleters close the libav objects on each early return, and
 * remuxFlv() deletes a failed output once it is closed.
 */
#include "media/rtmp/flv_remux.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace media {

namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  // av_strerror fills the zeroed buffer with a readable message for a negative libav error code.
  return text;
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    // The I/O context is closed only when the format opened a file of its own; the context itself
    // is freed either way.
    if (c->pb != nullptr && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FilterFree {
  void operator()(AVBSFContext* c) const { av_bsf_free(&c); }
};
using Filter = std::unique_ptr<AVBSFContext, FilterFree>;

// AVI keeps H.264 as start-code units; FLV carries them length-prefixed with the parameter
// sets apart, so they are rewritten on the way (no re-encoding).
Filter annexBFilter(const AVStream* in) {
  const AVBitStreamFilter* kind = av_bsf_get_by_name("h264_mp4toannexb");
  AVBSFContext* raw = nullptr;
  if (kind == nullptr || av_bsf_alloc(kind, &raw) < 0) return nullptr;
  Filter filter(raw);
  // Any failure returns null, and the unique_ptr frees the half-built filter.
  if (avcodec_parameters_copy(filter->par_in, in->codecpar) < 0) return nullptr;
  filter->time_base_in = in->time_base;
  if (av_bsf_init(filter.get()) < 0) return nullptr;
  return filter;
}

// Writes one packet of input stream `from` as output stream `to`. A live stream's times may
// step back a little where sound and pictures were interleaved late; containers want them
// rising, so such a packet is moved just after its predecessor.
class PacketWriter {
 public:
  // Keeps one last decode time per output stream, so it must be built after every output stream is
  // added.
  PacketWriter(AVFormatContext* in, AVFormatContext* out) : in_(in), out_(out), lastDts_(out->nb_streams, AV_NOPTS_VALUE) {}

  int write(AVPacket* packet, int from, int to) {
    av_packet_rescale_ts(packet, in_->streams[from]->time_base, out_->streams[to]->time_base);
    packet->stream_index = to;
    // The byte position in the input file means nothing in the output.
    packet->pos = -1;
    std::int64_t& last = lastDts_[static_cast<std::size_t>(to)];
    if (packet->dts != AV_NOPTS_VALUE) {
      // Example: with a last dts of 1000, a packet with dts 990 and pts 995 leaves with dts 1001
      // and pts 1001, so pts stays at or after dts.
      if (last != AV_NOPTS_VALUE && packet->dts <= last) packet->dts = last + 1;
      if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) packet->pts = packet->dts;
      last = packet->dts;
    }
    return av_interleaved_write_frame(out_, packet);
  }

 private:
  AVFormatContext* in_;
  AVFormatContext* out_;
  std::vector<std::int64_t> lastDts_;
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
  // The container is guessed from the output file name, such as its extension.
  if (const int rc = avformat_alloc_output_context2(&rawOut, nullptr, nullptr, output.c_str()); rc < 0) {
    error = "no container for " + output.string() + ": " + avError(rc);
    return false;
  }
  const std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
  // Only sound and pictures travel; -1 marks a stream that is left out.
  std::vector<int> mapping(in->nb_streams, -1);
  std::vector<Filter> filters(in->nb_streams);
  const bool wantsAnnexB = std::string(out->oformat->name) == "avi";
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVCodecParameters* par = in->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (wantsAnnexB && par->codec_id == AV_CODEC_ID_H264) {
      filters[i] = annexBFilter(in->streams[i]);
      if (!filters[i]) {
        error = "cannot prepare the H.264 pictures for " + output.string();
        return false;
      }
      // The output stream copies the parameters the filter produces, not the input's.
      par = filters[i]->par_out;
    }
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
  PacketWriter writer(in.get(), out.get());
  // The loop ends at the end of the input or at a read error alike, and the trailer is written in
  // both cases.
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    const int from = packet->stream_index;
    const int target = mapping[static_cast<std::size_t>(from)];
    int rc = 0;
    if (target >= 0 && filters[static_cast<std::size_t>(from)]) {
      AVBSFContext* filter = filters[static_cast<std::size_t>(from)].get();
      // The filter takes over the packet's data. Each packet the filter releases is then received
      // into the same AVPacket and written, until the filter needs more input.
      rc = av_bsf_send_packet(filter, packet.get());
      while (rc >= 0 && av_bsf_receive_packet(filter, packet.get()) == 0) rc = writer.write(packet.get(), from, target);
    } else if (target >= 0) {
      rc = writer.write(packet.get(), from, target);
    }
    // Packets of unmapped streams are dropped here as well.
    av_packet_unref(packet.get());
    if (rc < 0) {
      error = "cannot write " + output.string() + ": " + avError(rc);
      return false;
    }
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
  // Runs after copyStreams() has returned, so the output is already closed; copyStreams() has
  // already set `error`.
  std::filesystem::remove(output, ignored);
  return false;
}

}  // namespace media
