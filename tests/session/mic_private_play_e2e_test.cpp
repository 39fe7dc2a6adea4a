// A private mic's pictures through the whole stack: its owner publishes the synthetic camera
// with the bot's publisher under the name RoomServer granted; a viewer let in plays it through
// nginx with his own ticket and reads the test pattern's rising frame numbers; playing without
// a ticket, with a made-up one, or after the owner left the mic is refused by the media gate.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "bot_publisher.h"
#include "media/rtmp/rtmp_live.h"
#include "media/video/synthetic_camera.h"
#include "mic_media_clients.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;
constexpr std::uint32_t kOwner = 10007;
constexpr std::uint32_t kViewer = 10008;

class MicPrivatePlayE2e : public MicMediaClients {
 protected:
  void SetUp() override {
    ::setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
    MicMediaClients::SetUp();
  }
  // Publishing and playing connect and encode on their own threads: three of the usual waits.
  template <class Done>
  bool runLongUntil(Done done) {
    for (int i = 0; i < 3; ++i) {
      if (runUntil(done)) return true;
    }
    return false;
  }
  // Whether ffmpeg gets a second of `playName` from nginx: its exit code is 0 only when the
  // gate let the play through and pictures came.
  bool ffmpegPlays(const std::string& playName, const std::string& label) {
    const pid_t pid = runProgram({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-rw_timeout", "15000000",
                                  "-i", "rtmp://" + server->address() + ":1935/live/" + playName, "-t", "1", "-f",
                                  "null", "-"},
                                 (dir / ("ffmpeg-" + label + ".log")).string());
    return waitFor(pid) == 0;
  }
  // How many plays of `stream` the media gate has refused, as the server's log tells.
  int refusedPlays(const std::string& stream) {
    std::ifstream log(dir / "server" / "server.log");
    const std::string mark = "media: play refused name=" + stream;
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(mark) != std::string::npos ? 1 : 0;
    return count;
  }
};

TEST_F(MicPrivatePlayE2e, AnAdmittedViewerPlaysThePrivateStreamAndNobodyElseDoes) {
  roomcli::BotPublisher camera;
  MicClient& owner = login(kOwner);
  MicClient& viewer = login(kViewer);
  MicDesk* ownerDesk = enter(owner, kRoom, &camera);
  MicDesk* viewerDesk = enter(viewer, kRoom);
  ASSERT_TRUE(ownerDesk && viewerDesk);
  RecordingMicView& viewerView = *viewer.micViews[kRoom];

  ownerDesk->requestMic(2);
  ASSERT_TRUE(runUntil([&] { return ownerDesk->ownKind() == 2 && ownerDesk->publishing(); }));
  const std::string stream = ownerDesk->ownStream();
  ASSERT_GE(stream.size(), 32u);
  viewerDesk->connectPrivateMic(kOwner, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewerView.privatePanels.contains(kOwner); }));
  const std::string playName = viewerView.privatePanels[kOwner];
  ASSERT_EQ(playName.rfind(stream + "?ticket=", 0), 0u) << playName;

  std::mutex lock;
  std::vector<std::uint32_t> counters;
  int unreadable = 0;
  media::RtmpLive live;
  live.setOnVideo([&](const std::uint8_t* data, std::size_t size) {
    const auto counter = media::SyntheticCamera::readCounter(data, size);
    std::lock_guard guard(lock);
    if (counter) {
      counters.push_back(*counter);
    } else {
      ++unreadable;
    }
  });
  live.start({server->address()}, playName);
  const bool pictures = runLongUntil([&] {
    std::lock_guard guard(lock);
    return counters.size() >= 10;
  });
  live.stop();
  ASSERT_TRUE(pictures) << "no readable test pattern came through the viewer's ticket";
  {
    std::lock_guard guard(lock);
    EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
    EXPECT_GT(counters.back(), counters.front());
    EXPECT_EQ(unreadable, 0);
  }

  // The gate judges every play: the name alone, or with a ticket nobody was given, gets
  // nothing, while the viewer's own ticket still plays.
  EXPECT_FALSE(ffmpegPlays(stream, "bare"));
  EXPECT_FALSE(ffmpegPlays(stream + "?ticket=0123456789abcdef0123456789abcdef", "forged"));
  EXPECT_EQ(refusedPlays(stream), 2) << "the gate, not something else, must have refused both";
  EXPECT_TRUE(ffmpegPlays(playName, "ticket"));

  // Off the mic, the ticket is worth nothing.
  ownerDesk->requestMic(0);
  ASSERT_TRUE(runUntil([&] { return ownerDesk->ownKind() == 0 && !viewerView.privatePanels.contains(kOwner); }));
  EXPECT_FALSE(ffmpegPlays(playName, "after"));
  EXPECT_EQ(refusedPlays(stream), 3);
}

}  // namespace
}  // namespace session::test
