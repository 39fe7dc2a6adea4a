/*
 * Sorts each network chunk by the most valuable FLV tag it holds and keeps chunks in arrival order
 * under a byte limit. push classifies, appends and then shrinks; shrink drops whole chunks kind by
 * kind through dropOldest. When dropping inter frames reaches the end of the queue, dropOldest
 * sets skipUntilKeyFrame_, and push then refuses inter frames until a key frame, sequence header
 * or new-stream marker arrives.
 */
#include "media/rtmp/play_queue.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "media/rtmp/flv_tags.h"

namespace media {

namespace {
constexpr std::size_t kFlvFileHeaderBytes = 13;
constexpr std::size_t kTagHeaderBytes = 11;
constexpr std::size_t kPrevTagSizeBytes = 4;
}  // namespace

// An empty chunk is the new-stream marker. The walk stops at the first tag whose body runs past
// the chunk. A tag with a body under 2 bytes, or of another type, counts as InterFrame. Example: a
// chunk holding a 27 01 video tag and an AF 01 audio tag gives Audio, because Audio ranks above
// InterFrame.
PlayQueue::Kind PlayQueue::classify(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return Kind::NewStream;
  Kind best = Kind::InterFrame;
  std::size_t pos = 0;
  if (chunk.size() >= kFlvFileHeaderBytes && std::memcmp(chunk.data(), "FLV", 3) == 0) pos = kFlvFileHeaderBytes;
  while (chunk.size() - pos >= kTagHeaderBytes) {
    const std::uint8_t* tag = chunk.data() + pos;
    const std::uint8_t type = tag[0] & 0x1F;
    const std::size_t size = base::loadBe24(tag + 1);
    if (chunk.size() - pos - kTagHeaderBytes < size) break;
    const std::uint8_t* data = tag + kTagHeaderBytes;
    Kind kind = Kind::InterFrame;
    if (type == kFlvTagAudio && size >= 2) {
      // AF 00 is the AAC sequence header and AF 01 is a raw frame, so byte 1 tells them apart.
      kind = data[1] == 0 ? Kind::SequenceHeader : Kind::Audio;
    } else if (type == kFlvTagVideo && size >= 2) {
      if (data[1] == 0) {
        kind = Kind::SequenceHeader;
      } else if (data[0] >> 4 == 1) {
        kind = Kind::KeyFrame;
      }
    }
    best = std::max(best, kind);
    pos += kTagHeaderBytes + size + kPrevTagSizeBytes;
    if (pos > chunk.size()) break;
  }
  return best;
}

void PlayQueue::push(std::span<const std::uint8_t> chunk) {
  const Kind kind = classify(chunk);
  if (kind == Kind::InterFrame && skipUntilKeyFrame_) {
    ++dropped_;
    return;
  }
  // Audio neither clears nor sets the skip, so sound keeps flowing while video waits for a key
  // frame.
  if (kind != Kind::InterFrame && kind != Kind::Audio) skipUntilKeyFrame_ = false;
  chunks_.push_back(Chunk{kind, std::vector<std::uint8_t>(chunk.begin(), chunk.end())});
  dataBytes_ += chunk.size();
  // Runs after the append, so the chunk just pushed may itself be dropped.
  shrink();
}

std::optional<PlayQueue::Chunk> PlayQueue::pop() {
  if (chunks_.empty()) return std::nullopt;
  Chunk c = std::move(chunks_.front());
  chunks_.pop_front();
  dataBytes_ -= c.bytes.size();
  return c;
}

void PlayQueue::erase(std::deque<Chunk>::iterator at) {
  dataBytes_ -= at->bytes.size();
  chunks_.erase(at);
  ++dropped_;
}

bool PlayQueue::dropOldest(Kind kind) {
  auto it = std::find_if(chunks_.begin(), chunks_.end(), [kind](const Chunk& c) { return c.kind == kind; });
  if (it == chunks_.end()) return false;
  // Other kinds depend on nothing before them, so only the single oldest chunk of that kind goes.
  if (kind != Kind::InterFrame) {
    erase(it);
    return true;
  }
  // The inter frames after a dropped one up to the next key frame would only decode to
  // broken pictures: they go with it.
  while (it != chunks_.end() && it->kind != Kind::KeyFrame && it->kind != Kind::SequenceHeader &&
         it->kind != Kind::NewStream) {
    if (it->kind == Kind::InterFrame) {
      dataBytes_ -= it->bytes.size();
      it = chunks_.erase(it);
      ++dropped_;
    } else {
      ++it;
    }
  }
  // The queue ended before any key frame, so inter frames that arrive later still depend on the
  // dropped one.
  if (it == chunks_.end()) skipUntilKeyFrame_ = true;
  return true;
}

void PlayQueue::shrink() {
  // Kinds run from least to most worth keeping. Each kind is drained completely before the next
  // kind is touched.
  for (Kind kind : {Kind::InterFrame, Kind::Audio, Kind::KeyFrame, Kind::SequenceHeader, Kind::NewStream}) {
    while (costBytes() > limitBytes_ && dropOldest(kind)) {
    }
  }
}

}  // namespace media
