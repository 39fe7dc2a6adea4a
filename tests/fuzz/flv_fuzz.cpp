// The FLV byte stream of a play connection, the player queue's look at each chunk, and the
// NAL rewriting and parameter-set reading behind it: whatever a server sends, walking,
// classifying and rewriting stay inside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/codec/annex_b.h"
#include "media/codec/audio_specific_config.h"
#include "media/rtmp/flv_tags.h"
#include "media/rtmp/play_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks where the network cuts the stream into chunks.
  const std::size_t cut = 1 + data[0] * 7;
  ++data;
  --size;
  std::size_t sink = 0;
  media::FlvTagReader reader([&](media::FlvTag& tag) {
    if (tag.type == media::kFlvTagVideo && tag.data.size() >= 5) {
      auto body = tag.data.subspan(5);
      if (tag.data[1] == 0) {
        sink += media::avcConfigToAnnexB(body).size();
      } else {
        const std::size_t whole = media::avccToAnnexB(body);
        for (auto unit : media::splitAnnexB(body.first(whole))) {
          sink += unit.size();
          if (auto picture = media::spsPictureSize(unit)) sink += static_cast<std::size_t>(picture->width);
        }
      }
    } else if (tag.type == media::kFlvTagAudio && tag.data.size() >= 2) {
      if (auto asc = media::parseAudioSpecificConfig(tag.data.subspan(2))) sink += asc->channels;
    }
  });
  media::PlayQueue queue(64 * 1024);
  for (std::size_t pos = 0; pos < size; pos += cut) {
    const std::size_t n = size - pos < cut ? size - pos : cut;
    queue.push(std::span<const std::uint8_t>(data + pos, n));
    reader.feed(std::span<const std::uint8_t>(data + pos, n));
    if (data[pos] == 0xFF) reader.reset();
  }
  sink += queue.chunks();
  return sink == 0xFFFFFFFF;  // keeps the work from being optimised away
}
