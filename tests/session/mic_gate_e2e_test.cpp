// Who may publish and play on the media server: nginx with the RTMP module asks RoomServer's
// media gate before every publish and play, and again every 3 s while one runs. The room hands
// the holder of a mic "NAME?key=K" and tells everybody else NAME: a member who heard the name
// (every member does, for a public mic) cannot publish under it, nor can a private mic's
// viewer with his ticket; only the holder's own publisher does. A viewer's ticket plays from
// his own address only, and taking it back ends the play that runs.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "bot_publisher.h"
#include "mic_media_clients.h"
#include "rtmp_probe.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;
constexpr std::uint32_t kOwner = 10007;
constexpr std::uint32_t kViewer = 10008;
constexpr const char* kMadeUpKey = "0123456789abcdef0123456789abcdef";

// The holder's publisher: keeps what the own mic answer handed it and, when `live` (or told to
// go live later), publishes it with the bot's publisher (the synthetic camera and a tone), as
// the client's does.
struct HolderPublisher : MicPublisher {
  explicit HolderPublisher(bool live) : live(live) {}
  void start(const std::vector<std::string>& servers, const std::string& stream) override {
    granted = servers;
    path = stream;
    if (live) bot.start(servers, stream);
  }
  void stop() override { bot.stop(); }
  void goLive() { bot.start(granted, path); }
  bool live;
  std::vector<std::string> granted;
  std::string path;
  roomcli::BotPublisher bot;
};


class MicGateE2e : public MicMediaClients {
 protected:
  void SetUp() override {
    ::setenv("ROOMCLIENT_TEST_CAMERA", "1", 1);
    MicMediaClients::SetUp();
  }
  void TearDown() override {
    if (player > 0) {
      ::kill(player, SIGKILL);
      waitFor(player);
    }
    MicMediaClients::TearDown();
  }
  // Two seconds of a test picture published to `path` ("NAME" or "NAME?key=K"); ffmpeg's exit
  // code, 0 only when nginx took the publish.
  int publish(const std::string& path, const std::string& label) {
    return waitFor(runProgram({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                               "testsrc=size=160x120:rate=10", "-t", "2", "-c:v", "flv1", "-f", "flv",
                               "rtmp://" + server->address() + ":6665/live/" + path},
                              (dir / ("ffmpeg-publish-" + label + ".log")).string()));
  }
  // ffmpeg playing `playName` until the stream ends.
  void startPlayer(const std::string& playName) {
    player = runProgram({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-rw_timeout", "30000000", "-i",
                         "rtmp://" + server->address() + ":1935/live/" + playName, "-f", "null", "-"},
                        (dir / "ffmpeg-play.log").string());
  }
  bool playerEnded() {
    int status = 0;
    if (player <= 0 || ::waitpid(player, &status, WNOHANG) != player) return false;
    player = -1;
    return true;
  }
  // How many lines of the server's log hold `mark`.
  int serverLines(const std::string& mark) {
    std::ifstream log(dir / "server" / "server.log");
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(mark) != std::string::npos ? 1 : 0;
    return count;
  }
  // Publishing and playing connect and encode on their own threads: three of the usual waits.
  template <class Done>
  bool runLongUntil(Done done) {
    for (int i = 0; i < 3; ++i) {
      if (runUntil(done)) return true;
    }
    return false;
  }
  // Steps the clients for `ms` of real time.
  void runFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }

  // The owner on a private mic of `kind` publishing live, the viewer let in; the viewer's play
  // name ("NAME?ticket=T"), empty when something on the way failed.
  std::string ownerPublishesViewerAdmitted(std::uint8_t kind) {
    owner = &login(kOwner);
    viewer = &login(kViewer);
    ownerDesk = enter(*owner, kRoom, &camera);
    return viewerAdmitted(kind);
  }
  // The same with the owner's publisher idle until the test makes it go live.
  std::string viewerAdmittedOwnerIdle(std::uint8_t kind) {
    owner = &login(kOwner);
    viewer = &login(kViewer);
    ownerDesk = enter(*owner, kRoom, &quiet);
    return viewerAdmitted(kind);
  }
  std::string viewerAdmitted(std::uint8_t kind) {
    viewerDesk = enter(*viewer, kRoom);
    if (!ownerDesk || !viewerDesk) return {};
    ownerDesk->requestMic(kind);
    if (!runUntil([&] { return ownerDesk->ownKind() == kind && ownerDesk->publishing(); })) return {};
    if (kind == 3) {
      ownerDesk->requestFriend(kViewer);
      if (!runUntil([&] { return viewer->micViews[kRoom]->friendQuestions.size() == 1; })) return {};
      viewerDesk->answerFriend(kOwner, true);
      if (!runUntil([&] { return ownerDesk->friends().contains(kViewer); })) return {};
    }
    viewerDesk->connectPrivateMic(kOwner, clock.now());
    RecordingMicView& seen = *viewer->micViews[kRoom];
    if (!runUntil([&] { return seen.privatePanels.contains(kOwner) && !ownerDesk->allowedViewers().empty(); })) {
      return {};
    }
    return seen.privatePanels[kOwner];
  }

  // The holders' publishers outlive the clients whose desks borrow them.
  HolderPublisher camera{true};
  HolderPublisher quiet{false};
  MicClient* owner = nullptr;
  MicClient* viewer = nullptr;
  MicDesk* ownerDesk = nullptr;
  MicDesk* viewerDesk = nullptr;
  pid_t player = -1;
};

TEST_F(MicGateE2e, OnlyTheHolderPublishesHisMicsNameWithTheKeyHeAloneWasTold) {
  const HolderPublisher& held = quiet;
  MicClient& a = login(kOwner);
  MicClient& b = login(kViewer);
  MicDesk* desk = enter(a, kRoom, &quiet);
  ASSERT_TRUE(desk && enter(b, kRoom));
  RecordingMicView& seenByB = *b.micViews[kRoom];
  desk->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return desk->ownKind() == 1 && seenByB.panelUser(0) == kOwner; }));

  // Every other member is told the name (8101), which is what they play.
  const std::string name = seenByB.panels[0].second;
  EXPECT_EQ(name.size(), 33u);
  EXPECT_EQ(name, desk->ownStream());

  // B heard the name and publishes before the holder, as the attack went: bare, or with a
  // made-up key. The gate refuses both.
  EXPECT_NE(publish(name, "bare"), 0) << "a name every member hears must not publish";
  EXPECT_NE(publish(name + "?key=" + kMadeUpKey, "made-up"), 0);
  EXPECT_EQ(serverLines("media: publish refused name=" + name), 2) << "the gate, not something else, refused";

  // The holder alone was told "NAME?key=K": his publish goes through, his key publishes no
  // other name, and it is no ticket.
  ASSERT_EQ(held.path.rfind(name + "?key=", 0), 0u) << held.path;
  const std::string key = held.path.substr(name.size() + 5);
  EXPECT_EQ(key.size(), 32u);
  EXPECT_NE(publish("nobodygotthisname?key=" + key, "other-name"), 0) << "a key publishes its own name only";
  EXPECT_NE(publish(name + "?ticket=" + key, "as-ticket"), 0);
  EXPECT_EQ(publish(held.path, "holder"), 0) << "the holder's own path must publish";

  desk->requestMic(0);
  ASSERT_TRUE(runUntil([&] { return desk->ownKind() == 0; }));
  EXPECT_NE(publish(held.path, "after"), 0) << "a key is good only while its mic is held";
}

TEST_F(MicGateE2e, APrivateMicsViewerNeitherPublishesItNorHandsHisTicketOn) {
  // The owner's publisher waits, so that what refuses the viewer is the gate and not the
  // owner's publish already holding the name.
  const std::string playName = viewerAdmittedOwnerIdle(2);
  ASSERT_FALSE(playName.empty());
  const std::string name = playName.substr(0, playName.find('?'));
  EXPECT_EQ(name, ownerDesk->ownStream());
  // His ticket is for playing: it publishes nothing, and neither does the name.
  EXPECT_NE(publish(playName, "ticket"), 0);
  EXPECT_NE(publish(name, "name"), 0);
  EXPECT_EQ(serverLines("media: publish refused name=" + name), 2) << "the gate, not something else, refused";
  quiet.goLive();

  // It plays from the address the room server knows him at (every client here leaves from
  // 127.0.0.1) ...
  const int refusedBefore = serverLines("media: play refused name=" + name);
  const ProbeResult own = probePlay("127.0.0.1", server->address(), playName, 6);
  EXPECT_TRUE(own.playing);
  EXPECT_GT(own.bytes, 10000u) << "the viewer's own play must bring the stream";
  // ... and handed on to another host, it plays nothing.
  const ProbeResult shared = probePlay("127.0.0.2", server->address(), playName, 3);
  EXPECT_FALSE(shared.playing);
  EXPECT_EQ(shared.bytes, 0u);
  EXPECT_EQ(serverLines("media: play refused name=" + name + " from=127.0.0.2"), 1);
  EXPECT_EQ(serverLines("media: play refused name=" + name), refusedBefore + 1);

  // The viewer was told "NAME?ticket=T", the owner "NAME?key=K"; neither learnt the other's.
  ASSERT_EQ(playName.rfind(name + "?ticket=", 0), 0u) << playName;
  ASSERT_EQ(quiet.path.rfind(name + "?key=", 0), 0u) << quiet.path;
  EXPECT_EQ(playName.find(quiet.path.substr(name.size() + 5)), std::string::npos) << "the viewer never sees the key";
}

// What takes a viewer's ticket (or the whole name) back while he plays.
struct Revocation {
  const char* name;
  std::uint8_t micKind;
  void (*revoke)(MicGateE2e& t);
};

void PrintTo(const Revocation& r, std::ostream* os) { *os << r.name; }

class MicGateRevocation : public MicGateE2e, public ::testing::WithParamInterface<Revocation> {
 public:
  static void forbid(MicGateE2e& t) { static_cast<MicGateRevocation&>(t).ownerDesk->forbidViewer(kViewer); }
  static void unfriend(MicGateE2e& t) { static_cast<MicGateRevocation&>(t).ownerDesk->removeFriend(kViewer); }
  static void viewerLeaves(MicGateE2e& t) { static_cast<MicGateRevocation&>(t).viewer->rooms.close(kRoom); }
};

TEST_P(MicGateRevocation, EndsThePlayThatRuns) {
  const Revocation& c = GetParam();
  const std::string playName = ownerPublishesViewerAdmitted(c.micKind);
  ASSERT_FALSE(playName.empty());
  const std::string name = ownerDesk->ownStream();

  startPlayer(playName);
  // Two rounds of updates pass while the ticket holds: the play runs on.
  runFor(7000);
  ASSERT_FALSE(playerEnded()) << "the viewer's play did not run; see ffmpeg-play.log";
  ASSERT_EQ(serverLines("media: play update refused name=" + name), 0);

  c.revoke(*this);
  // The next update is refused and nginx ends the play: within one round, with room to spare.
  EXPECT_TRUE(runLongUntil([&] { return playerEnded(); })) << "the play ran on after its ticket was taken back";
  EXPECT_GE(serverLines("media: play update refused name=" + name), 1);
}

INSTANTIATE_TEST_SUITE_P(
    TakenBack, MicGateRevocation,
    ::testing::Values(Revocation{"ForbiddenByTheOwner", 2, &MicGateRevocation::forbid},
                      Revocation{"Unfriended", 3, &MicGateRevocation::unfriend},
                      Revocation{"ViewerLeftTheRoom", 2, &MicGateRevocation::viewerLeaves}),
    [](const ::testing::TestParamInfo<Revocation>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace session::test
