#pragma once
// The player's decoding side: takes the chunks the network thread queued, walks their
// FLV tags and decodes them. Everything from the stream is outside input: a tag of
// another codec, a cut tag or bytes that do not decode are logged and skipped.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "media/circular_buffer.h"
#include "media/flv_tags.h"

namespace media {

class AacDecoder;
class H264Decoder;

// Decodes tags into PCM and pictures; no thread, so tests and the fuzzer drive it.
class TagDecoder {
 public:
  // (data, size, tag type 8 or 9) for every decoded block or picture.
  using Dispatch = std::function<void(const std::uint8_t*, std::uint32_t, std::uint8_t)>;

  explicit TagDecoder(Dispatch dispatch);
  ~TagDecoder();

  // One chunk of the FLV byte stream as the network delivered it.
  void pushChunk(std::span<const std::uint8_t> chunk) { reader_.feed(chunk); }
  // A new connection's stream begins.
  void newStream() { reader_.reset(); }

  void audioTag(std::span<std::uint8_t> data);
  void videoTag(std::span<std::uint8_t> data);

 private:
  Dispatch dispatch_;
  std::unique_ptr<AacDecoder> aac_;
  std::unique_ptr<H264Decoder> h264_;
  FlvTagReader reader_;
};

class PlayThread {
 public:
  static constexpr std::size_t kQueueStartBytes = 0x80000;
  static constexpr std::size_t kPrebufferBytes = 10240;
  static constexpr std::size_t kQueueWarnBytes = 51200;

  explicit PlayThread(TagDecoder::Dispatch dispatch);
  ~PlayThread();  // stops and joins

  // Network thread: queues one chunk as a 4-byte length and its bytes. A chunk of no
  // bytes marks the start of a new connection's stream.
  void pushData(const std::uint8_t* data, std::uint32_t length);

 private:
  void run();

  std::mutex lock_;
  CircularBuffer queue_{kQueueStartBytes};
  TagDecoder decoder_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace media
