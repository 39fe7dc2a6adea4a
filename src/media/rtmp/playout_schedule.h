#pragma once
// When the player hands on each decoded block of sound and each picture: both against
// one clock, at their presentation times in the stream plus one delay. The delay is the
// largest lateness seen (how long after its stream time anything became ready) plus a
// small margin, so sound and pictures that took different times through the publisher's
// encoders and the network come out in step, and no later than the slower of the two
// needs. Until both kinds have come (or a stream plainly has only one), nothing is handed
// on, so the first second of sound does not run ahead of pictures still on their way.
//
// Headless: the owner calls push() and popDue() with the time, and waits as waitMs()
// says. Everything it holds is bounded: past its limit the oldest goes out at once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"

namespace media {

class PlayoutSchedule {
 public:
  // Allowance for arrival jitter on top of the largest lateness seen.
  static constexpr std::int64_t kMarginMs = 20;
  // How long the first kind to arrive waits for the other before it plays alone.
  static constexpr std::int64_t kStartWaitMs = 1500;
  // A stream time this far from what the delay expects means the stream jumped (a new
  // publisher, a broken clock): what is held is dropped and timing starts afresh.
  static constexpr std::int64_t kJumpMs = 5000;
  // How far from its time a picture may go out when its owner passes it as the slack of
  // popDue() and waitMs(): pictures then leave with the sound's hand-overs instead of
  // waking the playing thread on their own (sound comes every 23 ms, so every picture finds
  // one). Less than a 60 Hz screen's frame either way, and as often early as late.
  static constexpr std::int64_t kPictureSlackMs = 12;
  // About two seconds of either kind.
  static constexpr std::size_t kMaxPictures = 30;
  static constexpr std::size_t kMaxSoundBlocks = 90;

  struct Item {
    std::uint8_t type = 0;  // 8 sound, 9 picture
    std::int64_t streamMs = 0;
    std::vector<std::uint8_t> bytes;
  };

  // A decoded block (type 8) or picture (type 9) shown at `streamMs`, ready at `now`.
  void push(std::uint8_t type, std::int64_t streamMs, std::span<const std::uint8_t> bytes,
            base::TickMs now);
  // The same for a picture whose buffer the schedule takes over instead of copying it:
  // `picture` is left holding a spare buffer handed on earlier, or nothing.
  void pushPicture(std::int64_t streamMs, std::vector<std::uint8_t>& picture, base::TickMs now);
  // The next item due at `now`, earliest first; nothing while none is due. A picture due
  // within `pictureEarlyMs` of `now` counts as due.
  std::optional<Item> popDue(base::TickMs now, std::int64_t pictureEarlyMs = 0);
  // How long until popDue() may give something; nothing while nothing is held. While sound
  // is held, a picture may wait up to `pictureLateMs` past its time for the sound's next
  // hand-over to take it along.
  std::optional<std::int64_t> waitMs(base::TickMs now, std::int64_t pictureLateMs = 0);
  // A new stream: its times start afresh.
  void reset();
  // Gives back the bytes of an item that was handed on: the next push reuses them rather
  // than allocating a picture's worth again. As many are kept as the schedule may hold of
  // their kind: what is held swings with the network's bursts, and buffers let go at the
  // top of a swing would be allocated (and their pages faulted in) again on the next one.
  void recycle(std::uint8_t type, std::vector<std::uint8_t>&& bytes);

  std::size_t held() const { return sound_.size() + pictures_.size(); }

 private:
  std::int64_t unwrap(base::TickMs now);
  // Times the item in and files it in its place.
  void insert(Item item, base::TickMs now);
  std::vector<std::uint8_t> spareFor(std::uint8_t type);
  bool started(std::int64_t now) const;
  std::deque<Item>* earliest();

  bool haveTime_ = false;
  base::TickMs lastTick_ = 0;
  std::int64_t now_ = 0;  // the tick without wrap-around
  bool haveOffset_ = false;
  std::int64_t offset_ = 0;  // hand-over time = stream time + offset_
  std::int64_t firstAt_ = 0;
  bool seenSound_ = false;
  bool seenPicture_ = false;
  std::deque<Item> sound_;
  std::deque<Item> pictures_;
  // Per kind, so a picture's buffer never sits under a small block of sound.
  std::vector<std::vector<std::uint8_t>> spareSound_;
  std::vector<std::vector<std::uint8_t>> sparePictures_;
};

}  // namespace media
