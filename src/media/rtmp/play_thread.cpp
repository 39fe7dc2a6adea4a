#include "media/play_thread.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "media/aac_decoder.h"
#include "media/h264_decoder.h"
#include "media/media_log.h"

namespace media {

namespace {
constexpr std::uint8_t kSoundFormatAac = 10;
constexpr std::uint8_t kCodecAvc = 7;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

TagDecoder::TagDecoder(Dispatch dispatch)
    : dispatch_(std::move(dispatch)),
      aac_(std::make_unique<AacDecoder>()),
      h264_(std::make_unique<H264Decoder>(320, 240)),
      reader_([this](FlvTag& tag) {
        if (tag.type == kFlvTagAudio) {
          audioTag(tag.data);
        } else {
          videoTag(tag.data);
        }
      }) {}

TagDecoder::~TagDecoder() = default;

void TagDecoder::audioTag(std::span<std::uint8_t> data) {
  if (data.size() < 2) return;
  const int format = data[0] >> 4;
  if (format != kSoundFormatAac) {
    char text[64];
    std::snprintf(text, sizeof text, "Audio Format not is AAC! %d", format);
    logError(text);
    return;
  }
  try {
    if (data[1] == 0) {
      // Our own publisher's header matches the decoder's set-up; another publisher's
      // (another rate or channel count) re-configures it.
      aac_->configure(data.subspan(2));
      return;
    }
    if (data[1] != 1) return;
    const auto pcm = aac_->decode(data.subspan(2));
    if (!pcm.empty() && dispatch_)
      dispatch_(reinterpret_cast<const std::uint8_t*>(pcm.data()),
                static_cast<std::uint32_t>(pcm.size() * 2), kFlvTagAudio);
  } catch (const std::exception&) {
    logError("ProcessAudioTag:解码音频错误");
  }
}

void TagDecoder::videoTag(std::span<std::uint8_t> data) {
  if (data.empty()) return;
  const int codec = data[0] & 0x0F;
  if (codec != kCodecAvc) {
    char text[64];
    std::snprintf(text, sizeof text, "Video Format not is X264! %d", codec);
    logError(text);
    return;
  }
  if (data.size() < 5) return;
  try {
    if (data[1] == 0) {
      // Publishers that send SPS and PPS only here (not before every IDR picture) would
      // otherwise never decode: hand them to the decoder in-band.
      const auto params = avcConfigToAnnexB(data.subspan(5));
      if (!params.empty()) h264_->decode(params);
      return;
    }
    if (data[1] != 1) return;
    auto nal = data.subspan(5);
    const std::size_t whole = avccToAnnexB(nal);
    const auto picture = h264_->decode(nal.first(whole));
    if (!picture.empty() && dispatch_)
      dispatch_(picture.data(), static_cast<std::uint32_t>(picture.size()), kFlvTagVideo);
  } catch (const std::exception&) {
    logError("ProcessVideoTag: X264解码错误!");
  }
}

PlayThread::PlayThread(TagDecoder::Dispatch dispatch) : decoder_(std::move(dispatch)) {
  queue_.setLockEnabled(false);  // lock_ covers each length-and-bytes record
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rtmp-decode");
    run();
  });
}

PlayThread::~PlayThread() {
  stop_ = true;
  thread_.join();
}

void PlayThread::pushData(const std::uint8_t* data, std::uint32_t length) {
  std::uint8_t prefix[4];
  for (int i = 0; i < 4; ++i) prefix[i] = static_cast<std::uint8_t>(length >> (8 * i));
  std::lock_guard<std::mutex> g(lock_);
  queue_.write(prefix, 4);
  queue_.write(data, length);
}

void PlayThread::run() {
  // Pre-buffer once so that the first pictures do not stutter.
  for (;;) {
    if (stop_) return;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (queue_.count() > kPrebufferBytes) break;
    }
    sleepMs(1);
  }
  std::vector<std::uint8_t> chunk;
  bool warned = false;
  while (!stop_) {
    bool newStream = false;
    {
      std::lock_guard<std::mutex> g(lock_);
      const std::size_t queued = queue_.count();
      if (queued > kQueueWarnBytes && !warned) {
        char text[64];
        std::snprintf(text, sizeof text, "缓冲数据过大:%zu", queued);
        logDebug(text);
      }
      warned = queued > kQueueWarnBytes;
      std::uint8_t prefix[4];
      if (queue_.peek(prefix, 4) == 4) {
        queue_.skip(4);
        const std::uint32_t length = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) |
                                     (static_cast<std::uint32_t>(prefix[3]) << 24);
        chunk.resize(length);
        const std::size_t got = queue_.peek(chunk.data(), length);
        queue_.skip(got);
        if (got != length) {
          char text[64];
          std::snprintf(text, sizeof text, "数据包大小不一致 %zu %u", got, length);
          logError(text);
          chunk.clear();
        }
        newStream = length == 0;
      } else {
        chunk.clear();
      }
    }
    if (newStream) {
      decoder_.newStream();
      continue;
    }
    if (chunk.empty()) {
      sleepMs(1);
      continue;
    }
    decoder_.pushChunk(chunk);
  }
}

}  // namespace media
