/*
 * Covers the synthetic camera's drawn counter, the capture throttle, and the video view's paint
 * pacing, kept frame, level bars and loading cue, plus the level meter's colour. Each test passes
 * tick values in directly or moves a FakeClock, so none of them sleeps. picture() renders a full
 * synthetic frame to feed readCounter and the view. FakeFft stands in for an audio source: the
 * tests set its open state, its last data tick and its spectrum by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "media/video/capture_throttle.h"
#include "media/video/synthetic_camera.h"
#include "media/video/video_view.h"

namespace media {
namespace {

std::vector<std::uint8_t> picture(std::uint32_t counter) {
  std::vector<std::uint8_t> rgb(SyntheticCamera::kFrameBytes);
  SyntheticCamera::render(counter, rgb.data());
  return rgb;
}

TEST(SyntheticCameraTest, CounterRoundTrips) {
  // 0xFFFFFF is the largest 24-bit value, the top of the range that round-trips.
  for (std::uint32_t counter : {0u, 1u, 2u, 15u, 255u, 256u, 12345u, 0xABCDEFu, 0xFFFFFFu}) {
    const auto rgb = picture(counter);
    EXPECT_EQ(SyntheticCamera::readCounter(rgb.data(), rgb.size()), counter);
  }
  // 0x1000005 has bit 24 set; only the low 24 bits are drawn, so it reads back as 5.
  const auto rgb = picture(0x1000005);
  EXPECT_EQ(SyntheticCamera::readCounter(rgb.data(), rgb.size()), 5u) << "24 bits travel";
}

TEST(SyntheticCameraTest, CounterSurvivesNoise) {
  // A fixed seed gives the same noise on every run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-60, 60);
  for (std::uint32_t counter : {3u, 777u, 99999u}) {
    auto rgb = picture(counter);
    // Each byte moves by up to ±60 and is clamped to 0..255.
    for (auto& byte : rgb) byte = static_cast<std::uint8_t>(std::clamp(byte + noise(rng), 0, 255));
    EXPECT_EQ(SyntheticCamera::readCounter(rgb.data(), rgb.size()), counter);
  }
}

TEST(SyntheticCameraTest, DamagedOrForeignPicturesGiveNoNumber) {
  auto rgb = picture(4242);
  // One byte short of a full picture, so it is rejected by size alone.
  EXPECT_FALSE(SyntheticCamera::readCounter(rgb.data(), rgb.size() - 1));
  EXPECT_FALSE(SyntheticCamera::readCounter(nullptr, rgb.size()));
  // Invert the top-left block (the counter's highest bit; rows are stored bottom-up).
  for (int y = 0; y < 24; ++y) {
    // Row y from the top is stored at kHeight - 1 - y.
    const std::size_t row = SyntheticCamera::kHeight - 1 - y;
    for (int x = 0; x < 20 * 3; ++x) {
      rgb[row * SyntheticCamera::kWidth * 3 + x] ^= 0xFF;
    }
  }
  EXPECT_FALSE(SyntheticCamera::readCounter(rgb.data(), rgb.size()));
  // Flat pictures at black, mid grey and white carry no readable counter.
  for (std::uint8_t level : {0, 128, 255}) {
    const std::vector<std::uint8_t> flat(SyntheticCamera::kFrameBytes, level);
    EXPECT_FALSE(SyntheticCamera::readCounter(flat.data(), flat.size())) << int(level);
  }
}

TEST(SyntheticCameraTest, PatternMovesBelowTheCounter) {
  const auto a = picture(10);
  const auto b = picture(11);
  // Rows are bottom-up: the first 188 stored rows are the pattern below the counter band.
  const std::size_t patternBytes = 188 * SyntheticCamera::kWidth * 3;
  EXPECT_NE(std::vector(a.begin(), a.begin() + patternBytes),
            std::vector(b.begin(), b.begin() + patternBytes));
}

// One throttle run: cameraFps frames a second for the given seconds, and the range the count of
// admitted frames must fall in.
struct ThrottleCase {
  int frameRate;
  int cameraFps;
  int seconds;
  int expectMin, expectMax;
};

class CaptureThrottleTest : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(CaptureThrottleTest, PassesAboutTheFrameRate) {
  const ThrottleCase c = GetParam();
  CaptureThrottle throttle(c.frameRate);
  base::FakeClock clock(0xFFFFF000u);  // crosses the tick's wrap on the way
  int passed = 0;
  const int frames = c.cameraFps * c.seconds;
  for (int i = 0; i < frames; ++i) {
    // The product is formed in 64 bits before the cast; at 30 fps frame 1 lands 33 ms after the
    // start, and the tick wraps after 4096 ms.
    clock.set(0xFFFFF000u + static_cast<base::TickMs>(i * 1000LL / c.cameraFps));
    if (throttle.admit(clock.now())) ++passed;
  }
  EXPECT_GE(passed, c.expectMin);
  EXPECT_LE(passed, c.expectMax);
}

// At 25 of 30 fps the interval is 40 ms and frames come every 33.3 ms, so each admitted frame is
// followed by one rejected one: 66.7 ms apart, again 150 in 10 s; a 10 fps camera under a 15 limit
// passes all 100.
INSTANTIATE_TEST_SUITE_P(Rates, CaptureThrottleTest,
                         ::testing::Values(ThrottleCase{15, 30, 10, 150, 151},  // every second frame
                                           ThrottleCase{15, 15, 10, 150, 150},
                                           ThrottleCase{25, 30, 10, 150, 151},
                                           ThrottleCase{15, 60, 10, 150, 151},
                                           ThrottleCase{15, 10, 10, 100, 100}));

TEST(CaptureThrottleEdgeTest, FirstFramePassesAndIntervalIsIntegerDivision) {
  CaptureThrottle throttle(15);
  // 1000 / 15 truncated is 66 ms.
  EXPECT_EQ(throttle.intervalMs(), 66u);
  EXPECT_TRUE(throttle.admit(0)) << "tick 0 is a real tick, not 'no frame yet'";
  EXPECT_FALSE(throttle.admit(65));
  EXPECT_TRUE(throttle.admit(66));
  // 100 is only 34 ms after the frame admitted at 66, so it is rejected.
  EXPECT_FALSE(throttle.admit(100));
  // reset forgets the last admitted tick, so the next frame passes whatever its time.
  throttle.reset();
  EXPECT_TRUE(throttle.admit(101));
  // A rate of 0 admits every frame, even two on the same tick.
  CaptureThrottle unlimited(0);
  EXPECT_TRUE(unlimited.admit(5));
  EXPECT_TRUE(unlimited.admit(5));
}

// An audio source whose open flag, last data tick and spectrum the tests set directly.
class FakeFft : public AudioFftData {
 public:
  bool opened = true;
  base::TickMs last = 0;
  std::vector<float> values;
  bool fftOpened() const override { return opened; }
  base::TickMs fftLastDataTick() const override { return last; }
  std::vector<float> fftSpectrum() const override { return values; }
};

// 100 ticks 10 ms apart from 1000 to 1990 paint at 1000, 1050, …, 1950: 20 paints; 1999 is 49 ms
// after 1950 and is refused, while 2000 is exactly 50 ms after it and paints.
TEST(VideoViewTest, DrawsAtMostEvery50Ms) {
  VideoView view;
  int paints = 0;
  for (base::TickMs t = 1000; t < 2000; t += 10) paints += view.tick(t) ? 1 : 0;
  EXPECT_EQ(paints, 20);
  EXPECT_EQ(view.paintCount(), 20u);
  EXPECT_FALSE(view.tick(1999));
  EXPECT_TRUE(view.tick(2000));
}

TEST(VideoViewTest, KeepsTheNewestFrameOnlyWhileActive) {
  VideoView view;
  const auto a = picture(1);
  const auto b = picture(2);
  view.setFrame(a.data(), a.size(), 10);
  EXPECT_FALSE(view.currentFrame()) << "an inactive view shows the idle picture";
  view.setActive(true);
  ASSERT_TRUE(view.currentFrame()) << "the newest frame, even if it came while inactive";
  EXPECT_EQ(*view.currentFrame(), a);
  view.setFrame(a.data(), a.size(), 20);
  view.setFrame(b.data(), b.size(), 30);
  ASSERT_TRUE(view.currentFrame());
  EXPECT_EQ(*view.currentFrame(), b);
  // A frame of a different size from the one kept is dropped.
  view.setFrame(a.data(), a.size() - 3, 40);  // another size: dropped
  EXPECT_EQ(*view.currentFrame(), b);
  view.setActive(false);
  // Turning the view off and on again drops the kept frame.
  view.setActive(true);
  EXPECT_FALSE(view.currentFrame());
}

TEST(VideoViewTest, LevelBarsFollowTheSpectrum) {
  VideoView view;
  view.setActive(true);
  EXPECT_FALSE(view.levelBars()) << "no source";
  FakeFft fft;
  view.setFft(&fft);
  EXPECT_FALSE(view.levelBars()) << "no sound flows";
  fft.values = {0.0f, 0.001f, -0.011f, 0.021f, 0.0399f, 0.0401f, 1.0f, 0.5f,
                std::numeric_limits<float>::quiet_NaN(), 0.002f, 0.9f};
  const auto bars = view.levelBars();
  ASSERT_TRUE(bars);
  // These match 500 times the absolute value, truncated and capped at 20: 0.0399 gives 19, 0.0401
  // gives 20, -0.011 gives 5, and NaN gives 0.
  const int heights[] = {0, 0, 5, 10, 19, 20, 20, 20, 0, 1};
  for (int i = 0; i < kLevelBarCount; ++i) {
    SCOPED_TRACE(i);
    // Bars sit 3 px apart from x = 10, are 2 px wide, and have their bottoms at y = 30.
    EXPECT_EQ((*bars)[i].x, 10 + 3 * i);
    EXPECT_EQ((*bars)[i].width, 2);
    EXPECT_EQ((*bars)[i].height, heights[i]);
    EXPECT_EQ((*bars)[i].top + (*bars)[i].height, 30);
  }
  fft.opened = false;
  EXPECT_FALSE(view.levelBars());
  fft.opened = true;
  view.setActive(false);
  EXPECT_FALSE(view.levelBars());
  // Clears the view's pointer to fft, which is declared after the view and so goes out of scope
  // first.
  view.setFft(nullptr);
}

TEST(VideoViewTest, LoadingPlaysAfterASecondOfSilence) {
  VideoView view;
  FakeFft fft;
  view.setActive(true);
  EXPECT_FALSE(view.loadingDue(5000)) << "only with an audio source";
  view.setFft(&fft);
  const auto frame = picture(0);
  fft.last = 4000;
  view.setFrame(frame.data(), frame.size(), 4500);
  EXPECT_FALSE(view.loadingDue(5000));
  EXPECT_FALSE(view.loadingDue(5400)) << "sound silent, picture not yet";
  // Loading is due only once both the sound and the picture are more than a second old: at 5000
  // the sound is exactly 1000 ms old, at 5400 the picture is only 900 ms old, and at 5501 they are
  // 1501 and 1001 ms old.
  EXPECT_TRUE(view.loadingDue(5501));
  fft.last = 5500;
  EXPECT_FALSE(view.loadingDue(5600)) << "sound came back";
  view.setActive(false);
  EXPECT_FALSE(view.loadingDue(9000));
}

TEST(LevelMeterColourTest, GreenYellowRed) {
  EXPECT_EQ(levelMeterColour(0), 0xFF008000u);
  EXPECT_EQ(levelMeterColour(0.7), 0xFFFFFF00u);
  EXPECT_EQ(levelMeterColour(1), 0xFFFF0000u);
  // 0.35 is halfway to yellow, so red is 0x80 and green is halfway from 0x80 to 0xFF; values below
  // 0 give the colour for 0.
  EXPECT_EQ(levelMeterColour(0.35), 0xFF80C000u);
  EXPECT_EQ(levelMeterColour(-1), 0xFF008000u);
}

}  // namespace
}  // namespace media
