#pragma once
// The player's queue between its network and decoding threads: whole chunks as the
// network read them, each marked with what it holds. The stream comes from outside and a
// decoder can fall behind, so the queue has a byte limit; past it the chunks that matter
// least go first (inter frames before sound, sound before key frames, key frames before
// sequence headers). No thread and no lock: the play thread guards it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace media {

class PlayQueue {
 public:
  // A little over two minutes of the room's 120 kbit/s streams.
  static constexpr std::size_t kDefaultLimitBytes = 2 * 1024 * 1024;
  // What a chunk costs beyond its bytes, so that a flood of tiny chunks is bounded too.
  static constexpr std::size_t kChunkOverheadBytes = 64;

  // Ordered by how much a chunk is worth keeping.
  enum class Kind : std::uint8_t {
    Invalid = 0,
    InterFrame,  // video that needs the pictures before it; also what cannot be read
    Audio,
    KeyFrame,
    SequenceHeader,  // AVC or AAC set-up
    NewStream,       // a new connection's stream starts here (no bytes)
  };

  struct Chunk {
    Kind kind = Kind::Invalid;
    std::vector<std::uint8_t> bytes;
  };

  explicit PlayQueue(std::size_t limitBytes = kDefaultLimitBytes) : limitBytes_(limitBytes) {}

  // What the FLV tags of one chunk hold: the most valuable of its tags.
  static Kind classify(std::span<const std::uint8_t> chunk);

  // Appends one chunk (no bytes: a new stream) and then drops chunks until the queue is
  // within its limit again.
  void push(std::span<const std::uint8_t> chunk);
  std::optional<Chunk> pop();

  bool empty() const { return chunks_.empty(); }
  std::size_t chunks() const { return chunks_.size(); }
  // Bytes of the queued chunks, without overheads.
  std::size_t dataBytes() const { return dataBytes_; }
  // What the limit is measured against: bytes plus every chunk's overhead.
  std::size_t costBytes() const { return dataBytes_ + chunks_.size() * kChunkOverheadBytes; }
  std::size_t limitBytes() const { return limitBytes_; }
  std::size_t droppedChunks() const { return dropped_; }

 private:
  void shrink();
  bool dropOldest(Kind kind);
  void erase(std::deque<Chunk>::iterator at);

  std::size_t limitBytes_;
  std::deque<Chunk> chunks_;
  std::size_t dataBytes_ = 0;
  std::size_t dropped_ = 0;
  // An inter frame was dropped: the ones after it are of no use until the next key frame.
  bool skipUntilKeyFrame_ = false;
};

}  // namespace media
