// Volumes and recording inputs against a real PulseAudio null sink: AudioSet's mixer lines,
// AudioConfig's inputs and output volume. Needs the "pulse" CTest fixture (PULSE_SERVER).
// What the code sets is read back through pactl as well, so a fault that reads and writes
// the same wrong thing does not pass. Every test leaves the daemon as it found it: full
// volume, nothing muted, the monitor as default source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <thread>

#include "base/clock.h"
#include "media/audio/audio_config.h"
#include "media/audio/audio_host.h"
#include "media/audio/audio_play_manage.h"
#include "media/audio/audio_set.h"
#include "media/audio/pulse_client.h"
#include "scoped_env.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSink = "rc_null";
constexpr const char* kMonitor = "rc_null.monitor";

// Output of a pactl command (fixed arguments, run against PULSE_SERVER).
std::string pactl(const std::string& args) {
  std::string out;
  FILE* p = ::popen(("pactl " + args + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  // A line longer than the buffer arrives over several reads, and they are simply concatenated.
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  ::pclose(p);
  return out;
}

// The first channel's raw volume in "pactl get-sink-volume" / "get-source-volume" output.
long rawVolume(const std::string& text) {
  std::smatch m;
  // Takes the digits between "front-left: " and " /": for "front-left: 32768 /  50% / ..." it
  // gives 32768. Output with no such field, such as a pactl error, gives -1, so a volume
  // comparison fails instead of throwing. Only the first channel is looked at.
  if (!std::regex_search(text, m, std::regex(R"(front-left: (\d+) /)"))) return -1;
  return std::stol(m[1]);
}

long sinkVolume() {
  return rawVolume(pactl(std::string("get-sink-volume ") + kSink));
}
long sourceVolume(const std::string& name) {
  return rawVolume(pactl("get-source-volume " + name));
}
bool sourceMuted(const std::string& name) {
  // Matches "yes" anywhere in the output, which pactl prints as "Mute: yes" or "Mute: no".
  return pactl("get-source-mute " + name).find("yes") != std::string::npos;
}

// The server's level for a mixer value 0..65,535.
long levelOf(int value) {
  // Maps the mixer scale, where 65535 is the top, onto the server scale, where 65536 is full
  // volume. For example, 65535 gives 65536, 32768 gives lround(32768.50001) = 32769, and 0 and 1
  // stay as they are.
  return std::lround(value * 65536.0 / 65535);
}

// Each pactl result is ignored here; SetUp checks the sink volume afterwards, so a restore that
// did not take effect still stops the test.
void restoreDaemon() {
  pactl(std::string("set-default-source ") + kMonitor);
  pactl(std::string("set-sink-volume ") + kSink + " 65536");
  pactl(std::string("set-source-volume ") + kMonitor + " 65536");
  pactl(std::string("set-source-mute ") + kMonitor + " 0");
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp skips the test body, so no test runs outside the pulse fixture.
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run under the pulse fixture";
    restoreDaemon();
    ASSERT_EQ(sinkVolume(), 65536) << pactl("info");
  }
  void TearDown() override { restoreDaemon(); }

  // Starts at 1000 ms. AudioSet reads this clock to rate-limit its setters, which is why the tests
  // advance it by kMinIntervalMs before a call that must go through.
  base::FakeClock clock_{1000};
};

TEST_F(MixerTest, SpeakersLineSetsTheDefaultSink) {
  AudioSet set(clock_);
  struct Case {
    int value;
    int reads;
  };
  // Values outside 0..65535 are clamped: 70000 reads back 65535 and -5 reads back 0. The reads
  // field is what both the getter and the server level must show.
  for (const Case c : {Case{32768, 32768}, Case{0, 0}, Case{1, 1}, Case{65535, 65535},
                       Case{70000, 65535}, Case{-5, 0}, Case{12345, 12345}}) {
    clock_.advance(AudioSet::kMinIntervalMs);
    EXPECT_TRUE(set.setMixerVolume(AudioSet::kSpeakers, c.value)) << set.lastError();
    EXPECT_EQ(set.getMixerVolume(AudioSet::kSpeakers), c.reads) << c.value;
    // Checked on the server, not only through AudioSet, so a getter that echoes a cached value
    // cannot hide a setter that did nothing.
    EXPECT_EQ(sinkVolume(), levelOf(c.reads)) << c.value;
  }
}

TEST_F(MixerTest, MicrophoneLineSetsTheDefaultSource) {
  AudioSet set(clock_);
  // After restoreDaemon the default source is the monitor, so the microphone line lands on
  // rc_null.monitor.
  EXPECT_TRUE(set.setMixerVolume(AudioSet::kMicrophone, 16384)) << set.lastError();
  EXPECT_EQ(set.getMixerVolume(AudioSet::kMicrophone), 16384);
  EXPECT_EQ(sourceVolume(kMonitor), levelOf(16384));
  EXPECT_EQ(sinkVolume(), 65536) << "the speakers are another line";
}

TEST_F(MixerTest, SynthesizerAndUnknownLinesDoNothing) {
  AudioSet set(clock_);
  // The values 4 and -1 are not lines. The getter gives 0, the setter false, and lastError says
  // why.
  for (int kind : {AudioSet::kSynthesizer, 4, -1}) {
    clock_.advance(AudioSet::kMinIntervalMs);
    EXPECT_FALSE(set.setMixerVolume(kind, 1000)) << kind;
    EXPECT_EQ(set.getMixerVolume(kind), 0) << kind;
    EXPECT_FALSE(set.lastError().empty());
  }
  // Neither the sink nor the monitor may have been touched by the refused calls.
  EXPECT_EQ(sinkVolume(), 65536);
  EXPECT_EQ(sourceVolume(kMonitor), 65536);
}

// A dragged slider: which calls go through, by the time since the last one that did. A
// call that changed nothing (no such line) does not start a new 30 ms.
TEST_F(MixerTest, ChangesWithin29MsOfTheLastAppliedOneAreIgnored) {
  AudioSet set(clock_);
  struct Step {
    base::TickMs at;
    int kind;
    bool applies;
  };
  // clang-format off
  const Step steps[] = {
      {1000,        AudioSet::kSpeakers,    true},   // the first call always goes through
      {1001,        AudioSet::kSpeakers,    false},
      {1029,        AudioSet::kSpeakers,    false},
      {1030,        AudioSet::kSpeakers,    true},   // 30 ms after the last applied one
      {1059,        AudioSet::kMicrophone,  false},  // one clock for every line
      {1060,        AudioSet::kSynthesizer, false},  // no such line
      {1061,        AudioSet::kSpeakers,    true},   // the synthesizer call did not count
      {5000,        AudioSet::kSpeakers,    true},
      {0xFFFFFFF0u, AudioSet::kSpeakers,    true},
      {0x0000000Du, AudioSet::kSpeakers,    false},  // 29 ms across the wrap of the tick
      {0x0000000Eu, AudioSet::kSpeakers,    true},
  };
  // clang-format on
  int value = 1000;
  // The sink is at full volume after SetUp, so the speakers read 65535 before any call has gone
  // through.
  int lastApplied = 65535;
  for (const Step& s : steps) {
    // Sets absolute ticks. Across the wrap, 0x0000000D - 0xFFFFFFF0 in 32-bit unsigned arithmetic
    // is 29, which is still ignored, and 0x0000000E gives 30, which applies.
    clock_.set(s.at);
    // Each step asks for a new value (2000, 3000, ...), so the value read back shows exactly which
    // call last went through.
    value += 1000;
    EXPECT_EQ(set.setMixerVolume(s.kind, value), s.applies) << "at " << s.at;
    if (s.applies) lastApplied = value;
    // The speakers are read after every step, including the microphone and synthesizer steps. The
    // ignored microphone step at 1059 leaves the value applied at 1030 in place.
    EXPECT_EQ(set.getMixerVolume(AudioSet::kSpeakers), lastApplied) << "at " << s.at;
  }
  EXPECT_EQ(sourceVolume(kMonitor), 65536) << "the ignored microphone change";
}

// Waits (bounded) until this process has `count` playback streams on the server.
bool ownStreamsReach(PulseClient& client, std::size_t count) {
  // At most 200 polls of 25 ms, about five seconds. A failed query gives an empty optional and
  // just counts as not there yet.
  for (int i = 0; i < 200; ++i) {
    const auto streams = client.playbackStreamsOf(static_cast<int>(::getpid()));
    if (streams && streams->size() == count) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

TEST_F(MixerTest, WaveLineSetsOwnPlaybackStreamsOrTheSinkWhenThereAreNone) {
  AudioSet set(clock_);
  PulseClient client;
  // With none of this process's streams on the server, the wave line must fall back to the sink.
  ASSERT_TRUE(ownStreamsReach(client, 0));
  EXPECT_TRUE(set.setMixerVolume(AudioSet::kWaveOut, 40000)) << set.lastError();
  EXPECT_EQ(sinkVolume(), levelOf(40000)) << "no stream of ours: the sink";
  pactl(std::string("set-sink-volume ") + kSink + " 65536");

  AudioPlayManage manage;
  // Device -1 rather than the silent device 0, so that playing creates a real playback stream on
  // the server.
  AudioPlay* player = manage.createPlayer(-1);
  ASSERT_NE(player, nullptr);
  // One second of stereo at 44.1 kHz, 88,200 samples. Using i / 2 as the frame index gives both
  // channels the same 440 Hz sample.
  std::vector<std::int16_t> pcm(44100 * 2);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] =
        static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * (i / 2) / 44100));
  }
  // The byte count is twice the sample count, because each sample is 16 bits.
  player->putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
  ASSERT_TRUE(ownStreamsReach(client, 1)) << client.lastError();

  clock_.advance(AudioSet::kMinIntervalMs);
  EXPECT_TRUE(set.setMixerVolume(AudioSet::kWaveOut, 20000)) << set.lastError();
  EXPECT_EQ(set.getMixerVolume(AudioSet::kWaveOut), 20000);
  const auto streams = client.playbackStreamsOf(static_cast<int>(::getpid()));
  ASSERT_TRUE(streams && streams->size() == 1);
  // The stream's volume is read from the server through PulseClient and compared with the server
  // level for 20000.
  EXPECT_EQ(static_cast<long>(streams->front().volume), levelOf(20000));
  EXPECT_EQ(sinkVolume(), 65536) << "only our own streams";
  EXPECT_EQ(set.getMixerVolume(AudioSet::kSpeakers), 65535);

  manage.freePlayer(player);
  ASSERT_TRUE(ownStreamsReach(client, 0));
  // Once the stream is gone the wave line reads the sink again, whose 65536 reads back as 65535.
  EXPECT_EQ(set.getMixerVolume(AudioSet::kWaveOut), 65535) << "back to the sink";
}

// Adds a per-test directory for Config.ini and, when addMicrophone is called, a loaded null-source
// module that TearDown unloads.
class AudioConfigVolumeTest : public MixerTest {
 protected:
  void SetUp() override {
    MixerTest::SetUp();
    // The process id and test name keep parallel runs and separate tests from sharing a directory.
    // The remove_all below clears anything left under the same name.
    dir_ = fs::temp_directory_path() /
           ("rc_mixer_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Unloads by the module index that load-module printed. This happens before
    // MixerTest::TearDown, which then makes the monitor the default source again.
    if (!nullSource_.empty()) pactl("unload-module " + nullSource_);
    fs::remove_all(dir_);
    MixerTest::TearDown();
  }
  // A Config.ini choosing these devices.
  fs::path configFile(int input, int output) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before AudioConfig opens it. Lines end in CRLF.
    std::ofstream(dir_ / "Config.ini")
        << "[Audio]\r\nAudioInputDevice=" << input << "\r\nAudioOutputDevice=" << output << "\r\n";
    return dir_ / "Config.ini";
  }
  // A source that is not a monitor, as a microphone is, made the default source.
  void addMicrophone() {
    // load-module prints the new module's index, and that index is kept for TearDown.
    nullSource_ = pactl(
        "load-module module-null-source source_name=rc_mic "
        "description=RcMic");
    // Strips the trailing newline so the index can be passed as an argument to unload-module.
    while (!nullSource_.empty() && std::isspace(static_cast<unsigned char>(nullSource_.back()))) {
      nullSource_.pop_back();
    }
    // A fatal assertion inside this void helper only returns from the helper; the calling test
    // carries on.
    ASSERT_FALSE(nullSource_.empty());
    pactl("set-default-source rc_mic");
  }
  // The number of a PortAudio device that goes through the sound server.
  static int pulseDevice(const std::vector<std::string>& names) {
    const auto it = std::find(names.begin(), names.end(), "pulse");
    // Returns -2 when the device is missing, not -1, because -1 already means the default device
    // in Config.ini.
    return it == names.end() ? -2 : static_cast<int>(it - names.begin());
  }

  fs::path dir_;
  std::string nullSource_;
};

TEST_F(AudioConfigVolumeTest, OnAMonitorSourceTheAnalogueMixIsFoundAndTheMicrophoneIsNot) {
  // Default input and output; the default source is the monitor.
  AudioConfig config(configFile(-1, -1));
  EXPECT_FALSE(config.getInput(kInputMicrophone)) << "a monitor has no microphone";
  EXPECT_FALSE(config.getInput(kInputLineIn)) << "no line port on a null sink";
  EXPECT_FALSE(config.getInput(0x01000000)) << "not a kind of input";
  EXPECT_FALSE(config.setInputVolume(kInputMicrophone, 10));
  EXPECT_FALSE(config.setInputEnabled(kInputLineIn, false));
  EXPECT_EQ(sourceVolume(kMonitor), 65536) << "a setter of a missing input does nothing";

  const auto mix = config.getInput(kInputAnalogueMix);
  ASSERT_TRUE(mix) << config.lastError();
  EXPECT_TRUE(mix->enabled);
  // Input volumes are percentages: the monitor's 65536 reads 100.
  EXPECT_EQ(mix->volume, 100);
  EXPECT_EQ(mix->name, "Monitor of Null Output");

  EXPECT_TRUE(config.setInputVolume(kInputAnalogueMix, 37));
  EXPECT_TRUE(config.setInputEnabled(kInputAnalogueMix, false));
  // Switching an input off mutes its source on the server.
  EXPECT_TRUE(sourceMuted(kMonitor));
  const auto off = config.getInput(kInputAnalogueMix);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->enabled);
  EXPECT_EQ(off->volume, 37) << "switching off keeps the volume";
  EXPECT_TRUE(config.setInputVolume(kInputAnalogueMix, 80));
  EXPECT_FALSE(config.getInput(kInputAnalogueMix)->enabled) << "a volume keeps the switch";
  // 80 percent is lround(52428.8) = 52429 on the server.
  EXPECT_EQ(sourceVolume(kMonitor), std::lround(80 * 65536.0 / 100));
}

TEST_F(AudioConfigVolumeTest, MicrophoneIsTheChosenSourceAndTheMixStaysTheMonitor) {
  addMicrophone();
  const int pulse = pulseDevice(audioInputDeviceNames());
  ASSERT_GE(pulse, 0) << "the ALSA pulse device is missing (libasound2-plugins)";
  // Both the default device and the ALSA pulse device must resolve to the server's default source,
  // rc_mic.
  for (int device : {-1, pulse}) {
    AudioConfig config(configFile(device, -1));
    const auto mic = config.getInput(kInputMicrophone);
    ASSERT_TRUE(mic) << device << ": " << config.lastError();
    EXPECT_EQ(mic->name, "RcMic");
    EXPECT_TRUE(mic->enabled);
    EXPECT_FALSE(config.getInput(kInputLineIn));

    // A different percentage on each pass, so the second pass cannot pass on the first pass's
    // value; 1 is the smallest non-zero setting.
    const int percent = device == -1 ? 64 : 1;
    EXPECT_TRUE(config.setInputVolume(kInputMicrophone, percent));
    EXPECT_TRUE(config.setInputEnabled(kInputMicrophone, false));
    EXPECT_TRUE(sourceMuted("rc_mic"));
    // Muting the microphone must leave the monitor alone.
    EXPECT_FALSE(sourceMuted(kMonitor));
    EXPECT_EQ(config.getInput(kInputMicrophone)->volume, percent);
    EXPECT_TRUE(config.setInputEnabled(kInputMicrophone, true));
    EXPECT_FALSE(sourceMuted("rc_mic"));

    // The analogue mix stays on the monitor even though rc_mic is now the default source.
    const auto mix = config.getInput(kInputAnalogueMix);
    ASSERT_TRUE(mix);
    EXPECT_EQ(mix->name, "Monitor of Null Output");
    EXPECT_EQ(mix->volume, 100);
  }
}

TEST_F(AudioConfigVolumeTest, OutputVolumeReadsBackWhatWasSet) {
  // Device 0 is the silent output, so the pulse device must come after it.
  const int pulse = pulseDevice(audioOutputDeviceNames());
  ASSERT_GE(pulse, 1);
  for (int device : {-1, pulse}) {
    AudioConfig config(configFile(0, device));
    // The round trip must be exact for every percentage. The list ends at 0, which leaves the sink
    // at 0 for the check below.
    for (int percent : {1, 33, 50, 99, 100, 0}) {
      EXPECT_TRUE(config.setOutputVolume(percent)) << config.lastError();
      EXPECT_EQ(config.getOutputVolume(), percent) << device;
    }
    EXPECT_EQ(sinkVolume(), 0);
    // 150 is clamped to 100, which also puts the sink back at full volume before the next pass.
    EXPECT_TRUE(config.setOutputVolume(150));
    EXPECT_EQ(config.getOutputVolume(), 100);
  }
}

TEST_F(AudioConfigVolumeTest, OutputDevicesWithoutAVolumeReportFailure) {
  // Device 0 is the silent output, 1000 is past the end of the device list, and -7 is a negative
  // number other than -1.
  for (int device : {0, 1000, -7}) {
    AudioConfig config(configFile(0, device));
    EXPECT_FALSE(config.getOutputVolume()) << device;
    EXPECT_FALSE(config.setOutputVolume(20)) << device;
    EXPECT_FALSE(config.lastError().empty());
  }
  AudioConfig config(configFile(1000, -1));
  EXPECT_FALSE(config.getInput(kInputAnalogueMix)) << "no recording device 1000";
  EXPECT_EQ(sinkVolume(), 65536);
}

// A sound server that goes away and comes back (a desktop's server restarting): calls fail
// while it is gone and the same client works again afterwards, on its first call.
TEST(PulseRestartTest, ClientReconnectsAfterTheServerRestarts) {
  // The server lives under the build directory and is named by process id, separate from the
  // fixture server that the other tests use.
  const fs::path dir = fs::path(RC_BINARY_DIR) / ("pulse-restart-" + std::to_string(::getpid()));
  const std::string fixture = std::string(RC_SOURCE_DIR) + "/tests/media/pulse_fixture.sh ";
  const std::string start = fixture + "start " + dir.string() + " >/dev/null";
  const std::string stop = fixture + "stop " + dir.string();
  ASSERT_EQ(std::system(start.c_str()), 0);
  // Both objects below connect through this variable; ScopedEnv restores it when it goes out of
  // scope.
  ScopedEnv server("PULSE_SERVER", "unix:" + (dir / "native").string());
  base::FakeClock clock;
  AudioSet set(clock);
  PulseClient client;
  ASSERT_TRUE(client.defaults()) << client.lastError();
  // This first call goes through: nothing has been applied yet on this clock.
  EXPECT_TRUE(set.setMixerVolume(AudioSet::kSpeakers, 30000)) << set.lastError();

  ASSERT_EQ(std::system(stop.c_str()), 0);
  EXPECT_FALSE(client.defaults());
  // A failed read gives 0, just as with no server at all.
  EXPECT_EQ(set.getMixerVolume(AudioSet::kSpeakers), 0);

  ASSERT_EQ(std::system(start.c_str()), 0);
  const auto defaults = client.defaults();
  ASSERT_TRUE(defaults) << client.lastError();
  EXPECT_EQ(defaults->sink, kSink);
  // A freshly started server has the sink at 65536, which reads 65535.
  EXPECT_EQ(set.getMixerVolume(AudioSet::kSpeakers), 65535) << "a new server at full volume";

  // Restarted once more while both still hold their connections.
  ASSERT_EQ(std::system(stop.c_str()), 0);
  ASSERT_EQ(std::system(start.c_str()), 0);
  clock.advance(AudioSet::kMinIntervalMs);
  EXPECT_TRUE(set.setMixerVolume(AudioSet::kSpeakers, 30000)) << set.lastError();
  const auto sink = client.sink(kSink);
  ASSERT_TRUE(sink) << client.lastError();
  EXPECT_EQ(static_cast<long>(sink->volume), levelOf(30000));
  EXPECT_EQ(std::system(stop.c_str()), 0);
}

}  // namespace
}  // namespace media
