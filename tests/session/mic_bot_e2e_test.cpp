// A bot on a mic through the whole stack: roomcli's bot takes public mic 1 in room 1001 and
// publishes the synthetic camera and a tone through nginx under the name RoomServer granted;
// a headless client sees the mic change, plays that stream and reads the test pattern's frame
// numbers back from the pictures; the bot leaves and the client's panel clears.

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "media/rtmp/rtmp_live.h"
#include "media/video/synthetic_camera.h"
#include "mic_media_clients.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;
constexpr std::uint32_t kBotId = 10008;

// What the player handed out, on its decoding thread.
struct Received {
  std::mutex lock;
  std::vector<std::uint32_t> counters;
  int unreadable = 0;
  std::int16_t loudest = 0;
};

class MicBotE2e : public MicMediaClients {
 protected:
  // A bot process logs in, encodes and connects on its own: it gets three of the usual waits.
  template <class Done>
  bool runLongUntil(Done done) {
    for (int i = 0; i < 3; ++i) {
      if (runUntil(done)) return true;
    }
    return false;
  }
  void TearDown() override {
    // A test that stopped half-way leaves no bot behind.
    if (bot > 0) stopBot();
    MicMediaClients::TearDown();
  }
  // SIGTERM makes the bot leave its mic and the room; its exit code.
  int stopBot() {
    ::kill(bot, SIGTERM);
    const int code = waitFor(bot);
    bot = -1;
    return code;
  }
  void startBot() {
    ::setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
    bot = runProgram({std::string(RC_BINARY_DIR) + "/tools/roomcli/roomcli", "--server", server->address(),
                       "--interval", "600", "--script", std::string(RC_SOURCE_DIR) + "/data/Bots/room-1001-a.txt",
                       "--mic", "bot", std::to_string(kRoom), std::to_string(kBotId), "demo123"},
                      (dir / "bot.log").string());
  }

  pid_t bot = -1;
};

TEST_F(MicBotE2e, ABotPublishesOnPublicMicOneAndAViewerSeesItsPicturesUntilItLeaves) {
  MicClient& viewer = login(10007);
  ASSERT_NE(enter(viewer, kRoom), nullptr);
  RecordingMicView& view = *viewer.micViews[kRoom];

  startBot();
  ASSERT_TRUE(runLongUntil([&] { return view.panelUser(0) == kBotId; })) << "the bot did not take public mic 1";
  const std::string stream = view.panels[0].second;
  ASSERT_GE(stream.size(), 32u);

  Received got;
  media::RtmpLive live;
  live.setOnVideo([&](const std::uint8_t* data, std::size_t size) {
    const auto counter = media::SyntheticCamera::readCounter(data, size);
    std::lock_guard guard(got.lock);
    if (counter) {
      got.counters.push_back(*counter);
    } else {
      ++got.unreadable;
    }
  });
  live.setOnAudio([&](const std::uint8_t* data, std::size_t size) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(data);
    std::lock_guard guard(got.lock);
    for (std::size_t i = 0; i < size / 2; ++i) {
      got.loudest = std::max<std::int16_t>(got.loudest, static_cast<std::int16_t>(std::abs(samples[i])));
    }
  });
  live.start({server->address()}, stream);
  const bool pictures = runLongUntil([&] {
    std::lock_guard guard(got.lock);
    return got.counters.size() >= 10;
  });
  live.stop();
  ASSERT_TRUE(pictures) << "no readable test pattern arrived from the bot's stream";
  {
    std::lock_guard guard(got.lock);
    // The pattern's frame numbers come in the order they were taken, and they move.
    EXPECT_TRUE(std::is_sorted(got.counters.begin(), got.counters.end()));
    EXPECT_GT(got.counters.back(), got.counters.front());
    EXPECT_EQ(got.unreadable, 0);
    // The tone is loud enough to hear, not silence.
    EXPECT_GT(got.loudest, 2000);
  }

  EXPECT_EQ(stopBot(), 0) << "the bot did not stop cleanly; see bot.log";
  EXPECT_TRUE(runLongUntil([&] { return view.panelUser(0) == 0; })) << "the bot's panel did not clear";
}

}  // namespace
}  // namespace session::test
