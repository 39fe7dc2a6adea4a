#pragma once
// The system's time base: a 32-bit millisecond tick that wraps about every 49.7 days.
// Intervals are always unsigned differences, so wrap-around is harmless.

#include <atomic>
#include <cstdint>

namespace base {

using TickMs = std::uint32_t;

// Milliseconds from `then` to `now`, correct across one wrap of the tick.
constexpr TickMs elapsedMs(TickMs now, TickMs then) { return now - then; }

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TickMs now() const = 0;
};

// Monotonic wall time, truncated to 32 bits like the platform tick.
class SystemClock final : public Clock {
 public:
  TickMs now() const override;
  static SystemClock& instance();
};

// A clock that moves only when told: headless classes are tested with it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(TickMs start = 1000) : now_(start) {}
  TickMs now() const override { return now_.load(); }
  void set(TickMs t) { now_.store(t); }
  void advance(TickMs ms) { now_.fetch_add(ms); }

 private:
  std::atomic<TickMs> now_;
};

}  // namespace base
