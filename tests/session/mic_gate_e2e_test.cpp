// Who may publish on the media server: nginx with the RTMP module asks RoomServer's media gate
// before every publish. A name the room server granted with a mic publishes; a name nobody
// was granted, or one whose mic was left, is refused by nginx.

#include "mic_media_clients.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;

class MicGateE2e : public MicMediaClients {
 protected:
  // Two seconds of a test picture published under `name`; ffmpeg's exit code.
  int publish(const std::string& name) {
    return waitFor(runProgram({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                               "testsrc=size=160x120:rate=10", "-t", "2", "-c:v", "flv1", "-f", "flv",
                               "rtmp://" + server->address() + ":6665/live/" + name},
                              (dir / ("ffmpeg-" + name.substr(0, 8) + ".log")).string()));
  }
};

TEST_F(MicGateE2e, OnlyANameHeldOnAMicMayPublish) {
  MicClient& a = login(10007);
  MicDesk* desk = enter(a, kRoom);
  ASSERT_NE(desk, nullptr);
  desk->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return desk->ownKind() == 1; }));
  const std::string granted = desk->ownStream();

  EXPECT_NE(publish("nobodygotthisname"), 0) << "a name nobody was granted must be refused";
  EXPECT_EQ(publish(granted), 0) << "the granted name must publish";

  desk->requestMic(0);
  ASSERT_TRUE(runUntil([&] { return desk->ownKind() == 0; }));
  EXPECT_NE(publish(granted), 0) << "a name is good only while its mic is held";
}

}  // namespace
}  // namespace session::test
