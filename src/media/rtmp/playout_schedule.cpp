/*
 * Hands decoded sound and pictures on at one delay after their stream times, measured on a tick
 * count extended past wrap-around. Each item's hand-over time is its stream time plus offset_, and
 * offset_ only grows, to the largest lateness seen plus kMarginMs. Items wait in two deques, one
 * for sound and one for pictures, each sorted by stream time. popDue() takes from whichever front
 * is earlier, and waitMs() tells the owner how long to sleep. Buffers given back through recycle()
 * are reused by the next push of the same kind.
 */
#include "media/rtmp/playout_schedule.h"

#include <algorithm>
#include <limits>

#include "media/rtmp/flv_tags.h"

namespace media {

// Adds the ticks elapsed since the previous call, as base::elapsedMs measures them; the first call
// seeds the count with the raw tick.
std::int64_t PlayoutSchedule::unwrap(base::TickMs now) {
  if (!haveTime_) {
    haveTime_ = true;
    lastTick_ = now;
    now_ = now;
  }
  now_ += base::elapsedMs(now, lastTick_);
  lastTick_ = now;
  return now_;
}

// The unwrapped clock and the spare buffers survive; clearing the seen flags makes the next stream
// wait again for both kinds before it starts.
void PlayoutSchedule::reset() {
  haveOffset_ = false;
  seenSound_ = seenPicture_ = false;
  sound_.clear();
  pictures_.clear();
}

std::vector<std::uint8_t> PlayoutSchedule::spareFor(std::uint8_t type) {
  auto& spare = type == kFlvTagAudio ? spareSound_ : sparePictures_;
  if (spare.empty()) return {};
  std::vector<std::uint8_t> bytes = std::move(spare.back());
  spare.pop_back();
  return bytes;
}

void PlayoutSchedule::push(std::uint8_t type, std::int64_t streamMs, std::span<const std::uint8_t> bytes,
                           base::TickMs now) {
  // The spare buffer's capacity is reused by assign(), so a block no larger than it allocates
  // nothing.
  Item item{type, streamMs, spareFor(type)};
  item.bytes.assign(bytes.begin(), bytes.end());
  insert(std::move(item), now);
}

void PlayoutSchedule::pushPicture(std::int64_t streamMs, std::vector<std::uint8_t>& picture, base::TickMs now) {
  Item item{kFlvTagVideo, streamMs, spareFor(kFlvTagVideo)};
  // After the swap the caller holds the spare buffer, or an empty vector when no spare was kept.
  item.bytes.swap(picture);
  insert(std::move(item), now);
}

void PlayoutSchedule::insert(Item item, base::TickMs now) {
  const std::int64_t t = unwrap(now);
  const std::int64_t streamMs = item.streamMs;
  // Example: an item with streamMs 1000 that is ready at t = 5300 needs 5300 - 1000 + 20 = 4320,
  // so it goes out at 5320, 20 ms after it was ready.
  const std::int64_t needed = t - streamMs + kMarginMs;
  // Example with offset_ 4320: an item with streamMs 20000 at t = 5400 would go out at 24320,
  // which is more than 5000 past 5400, so the stream counts as jumped.
  if (haveOffset_ && (needed > offset_ + kJumpMs || streamMs + offset_ > t + kJumpMs)) {
    reset();
  }
  if (!haveOffset_) {
    haveOffset_ = true;
    offset_ = needed;
    // firstAt_ starts the kStartWaitMs count that started() checks.
    firstAt_ = t;
  }
  // Later than the delay allows: everything moves later by as much, and stays in step.
  offset_ = std::max(offset_, needed);
  const bool sound = item.type == kFlvTagAudio;
  auto& queue = sound ? sound_ : pictures_;
  (sound ? seenSound_ : seenPicture_) = true;
  // Pictures come from the decoder in presentation order and sound in stream order; an
  // item out of order still goes to its place.
  auto at = std::upper_bound(queue.begin(), queue.end(), streamMs,
                             [](std::int64_t ms, const Item& i) { return ms < i.streamMs; });
  // upper_bound puts an item after any already held with the same stream time, so ties keep their
  // arrival order.
  queue.insert(at, std::move(item));
}

void PlayoutSchedule::recycle(std::uint8_t type, std::vector<std::uint8_t>&& bytes) {
  const bool sound = type == kFlvTagAudio;
  auto& spare = sound ? spareSound_ : sparePictures_;
  // Past the cap the buffer is not taken, and it stays with the caller.
  if (spare.size() < (sound ? kMaxSoundBlocks : kMaxPictures)) spare.push_back(std::move(bytes));
}

bool PlayoutSchedule::started(std::int64_t now) const {
  return haveOffset_ && ((seenSound_ && seenPicture_) || now - firstAt_ >= kStartWaitMs);
}

std::deque<PlayoutSchedule::Item>* PlayoutSchedule::earliest() {
  if (sound_.empty() && pictures_.empty()) return nullptr;
  if (sound_.empty()) return &pictures_;
  if (pictures_.empty()) return &sound_;
  // On equal stream times, sound goes first.
  return sound_.front().streamMs <= pictures_.front().streamMs ? &sound_ : &pictures_;
}

std::optional<PlayoutSchedule::Item> PlayoutSchedule::popDue(base::TickMs now, std::int64_t pictureEarlyMs) {
  const std::int64_t t = unwrap(now);
  auto take = [](std::deque<Item>& q) {
    Item i = std::move(q.front());
    q.pop_front();
    return i;
  };
  // The caps are checked before started() and before due times, so the deques stay bounded even
  // before playing begins.
  if (pictures_.size() > kMaxPictures) return take(pictures_);
  if (sound_.size() > kMaxSoundBlocks) return take(sound_);
  if (!started(t)) return std::nullopt;
  std::deque<Item>* q = earliest();
  if (!q) return std::nullopt;
  if (q->front().streamMs + offset_ <= t) return take(*q);
  // This is the early slack that lets a picture leave with a sound hand-over instead of needing
  // its own wake-up.
  if (q == &pictures_ && q->front().streamMs + offset_ <= t + pictureEarlyMs) return take(*q);
  return std::nullopt;
}

std::optional<std::int64_t> PlayoutSchedule::waitMs(base::TickMs now, std::int64_t pictureLateMs) {
  const std::int64_t t = unwrap(now);
  if (sound_.empty() && pictures_.empty()) return std::nullopt;
  // A zero wait makes the owner call popDue() at once, which drains the overflow.
  if (pictures_.size() > kMaxPictures || sound_.size() > kMaxSoundBlocks) return 0;
  // Example: firstAt_ 5000 and t 5600 give 900 ms until the lone kind may start.
  if (!started(t)) return firstAt_ + kStartWaitMs - t;
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  if (!sound_.empty()) due = sound_.front().streamMs + offset_;
  if (!pictures_.empty())
    due = std::min(due, pictures_.front().streamMs + offset_ + (sound_.empty() ? 0 : pictureLateMs));
  return std::max<std::int64_t>(0, due - t);
}

}  // namespace media
