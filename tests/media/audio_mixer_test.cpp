// The volume settings without a sound server: every call fails and says why instead of
// hanging; the volume control program is started from PATH or refused with a message.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "media/audio/audio_config.h"
#include "media/audio/audio_set.h"
#include "media/audio/audio_volumes.h"
#include "media/audio/pulse_client.h"
#include "media/audio/volume_control.h"
#include "scoped_env.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kShortTimeoutMs = 300;

class NoServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rc_no_pulse_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Only set when silentServer was called.
    if (listener_ >= 0) ::close(listener_);
    fs::remove_all(dir_);
  }

  // A socket that takes connections into its backlog and never answers: a stuck server.
  std::string silentServer() {
    const fs::path path = dir_ / "native";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies the socket path into the address with its terminating NUL.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // Bound but never accepted: a connect succeeds into the backlog and no reply ever comes, so
    // the client's timeout has to end each call.
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(listener_, 128), 0);  // room for every attempt of a test
    return "unix:" + path.string();
  }

  // Every operation of the three objects fails; the setters report that they did nothing.
  void expectEverythingFails() {
    PulseClient client(kShortTimeoutMs);
    EXPECT_FALSE(client.defaults());
    EXPECT_FALSE(client.lastError().empty());
    EXPECT_FALSE(client.setSinkVolume("rc_null", 1000));
    EXPECT_FALSE(client.defaults()) << "the next call connects again and fails again";

    base::FakeClock clock;
    // The FakeClock starts at its default; nothing here is rate-limited, because every call fails
    // first.
    AudioSet set(clock, kShortTimeoutMs);
    for (int kind : {AudioSet::kSpeakers, AudioSet::kMicrophone, AudioSet::kWaveOut}) {
      // A line the server cannot be asked about reads 0.
      EXPECT_EQ(set.getMixerVolume(kind), 0) << kind;
      EXPECT_FALSE(set.setMixerVolume(kind, 30000)) << kind;
      EXPECT_FALSE(set.lastError().empty());
    }

    // The default devices first (recording device 0, the silent output): the sound server
    // is asked before the audio library, whose own connection to a stuck server would not
    // give up.
    for (const char* text : {"", "[Audio]\r\nAudioInputDevice=-1\r\n"}) {
      // An empty file and one naming the default input both resolve to the default devices.
      std::ofstream(dir_ / "Config.ini") << text;
      AudioConfig config(dir_ / "Config.ini", kShortTimeoutMs);
      for (std::uint32_t kind : {kInputLineIn, kInputMicrophone, kInputAnalogueMix}) {
        EXPECT_FALSE(config.getInput(kind)) << kind;
        EXPECT_FALSE(config.setInputEnabled(kind, true));
        EXPECT_FALSE(config.setInputVolume(kind, 50));
      }
    }
    // Reads the last file written above.
    AudioConfig config(dir_ / "Config.ini", kShortTimeoutMs);
    for (int device : {-1, 1}) {
      // Sets the output device directly: -1 is the default device and 1 a device other than the
      // silent one.
      config.setAudioOutputDevice(device);
      EXPECT_FALSE(config.getOutputVolume()) << device;
      EXPECT_FALSE(config.setOutputVolume(50)) << device;
      EXPECT_FALSE(config.lastError().empty());
    }
  }

  fs::path dir_;
  int listener_ = -1;
};

TEST_F(NoServerTest, MissingSocketFailsAtOnce) {
  // No file exists at this path, so the connect fails at once rather than timing out.
  ScopedEnv server("PULSE_SERVER", "unix:" + (dir_ / "no-such-socket").string());
  expectEverythingFails();
  PulseClient client(kShortTimeoutMs);
  EXPECT_FALSE(client.sink("rc_null"));
  EXPECT_NE(client.lastError().find("cannot reach the sound server"), std::string::npos)
      << client.lastError();
}

TEST_F(NoServerTest, ServerThatNeverAnswersTimesOut) {
  ScopedEnv server("PULSE_SERVER", silentServer());
  expectEverythingFails();
  PulseClient client(kShortTimeoutMs);
  EXPECT_FALSE(client.sources());
  EXPECT_NE(client.lastError().find("did not answer within 300 ms"), std::string::npos)
      << client.lastError();
}

// The card and device come from a "(hw:C,D)" group that ends the name. "Card (hw:1) (hw:10,3)"
// takes the last group. A missing number, trailing text or a non-digit gives nothing.
TEST(AlsaCardTest, HardwareDevicesAreFoundByTheirCardAndDevice) {
  struct Case {
    const char* name;
    std::optional<std::pair<int, int>> card;
  };
  const Case cases[] = {
      {"HDA Intel PCH: ALC892 Analog (hw:0,0)", std::make_pair(0, 0)},
      {"USB Audio: - (hw:2,1)", std::make_pair(2, 1)},
      {"Card (hw:1) (hw:10,3)", std::make_pair(10, 3)},
      {"pulse", std::nullopt},
      {"default", std::nullopt},
      {"(hw:1,2) trailing", std::nullopt},
      {"odd (hw:1,)", std::nullopt},
      {"odd (hw:,1)", std::nullopt},
      {"odd (hw:1,2x)", std::nullopt},
      {"odd (hw:1)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(alsaCardOf(c.name), c.card) << c.name;
}

// A sound card's source records one jack (port) at a time: which port is which input.
TEST(InputOnTest, InputsAreTheSourceOrItsPorts) {
  const PulsePort mic{"analog-input-mic", "Microphone", false};
  const PulsePort internal{"analog-input-internal-mic", "Internal Microphone", false};
  const PulsePort line{"analog-input-linein", "Line In", true};
  // Builds a sound-card source with the given ports and the name of the active port.
  auto card = [](std::vector<PulsePort> ports, std::string active) {
    PulseDevice d;
    d.name = "alsa_input.pci";
    d.description = "Built-in Audio";
    d.ports = std::move(ports);
    d.activePort = std::move(active);
    return d;
  };
  PulseDevice monitor;
  monitor.monitor = true;
  // No ports and no name, only a description.
  PulseDevice portless;
  portless.description = "USB Microphone";
  struct Case {
    const char* what;
    PulseDevice source;
    std::uint32_t kind;
    std::optional<std::string> port;  // the port's description; nothing = not offered
  };
  const Case cases[] = {
      {"a sink's monitor has no microphone", monitor, kInputMicrophone, std::nullopt},
      {"nor a line input", monitor, kInputLineIn, std::nullopt},
      {"a source without ports is its microphone", portless, kInputMicrophone, "USB Microphone"},
      {"and has no line input", portless, kInputLineIn, std::nullopt},
      {"mic active", card({mic, line}, mic.name), kInputMicrophone, "Microphone"},
      {"line of a card", card({mic, line}, mic.name), kInputLineIn, "Line In"},
      {"line active: first microphone", card({internal, mic, line}, line.name), kInputMicrophone,
       "Internal Microphone"},
      {"the microphone in use", card({internal, mic, line}, mic.name), kInputMicrophone,
       "Microphone"},
      {"only a line jack", card({line}, line.name), kInputMicrophone, std::nullopt},
      {"no line jack", card({internal, mic}, mic.name), kInputLineIn, std::nullopt},
      {"not an input kind", card({mic, line}, mic.name), kInputAnalogueMix, std::nullopt},
      {"unknown kind", portless, 0x01000000, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PulsePort> port = inputOn(c.source, c.kind);
    // Compared by description, with nothing standing for "not offered".
    EXPECT_EQ(port ? std::optional<std::string>(port->description) : std::nullopt, c.port)
        << c.what;
  }
  // An empty port name means the whole source is the input.
  EXPECT_EQ(inputOn(portless, kInputMicrophone)->name, "") << "the whole source";
}

class VolumeControlTest : public NoServerTest {};

TEST_F(VolumeControlTest, AbsentProgramIsRefusedWithAMessage) {
  // PATH holds only the empty test directory, so the program cannot be found.
  ScopedEnv path("PATH", dir_.string());
  std::string message;
  // Refused with false, and the message names the program and tells the user to install it.
  EXPECT_FALSE(startVolumeControl(message));
  EXPECT_NE(message.find("pavucontrol"), std::string::npos) << message;
  EXPECT_NE(message.find("install"), std::string::npos) << message;
}

// A stand-in on PATH that notes how it was started: the program is found by name, gets no
// arguments and the caller's environment, and the call does not wait for it.
TEST_F(VolumeControlTest, ProgramIsStartedFromPathWithoutArguments) {
  const fs::path mark = dir_ / "started";
  const fs::path program = dir_ / kVolumeControlProgram;
  // The script writes its argument count and RC_MARK_WORD to a temporary file and then renames it.
  // The polling loop below therefore sees either no mark or a complete one.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$RC_MARK_WORD\" > \""
                         << mark.string() << ".tmp\"\nmv \"" << mark.string() << ".tmp\" \""
                         << mark.string() << "\"\n";
  // owner_all includes execute permission, so the file can be run from PATH.
  fs::permissions(program, fs::perms::owner_all);
  // The system directories are kept so the script's mv can be found.
  ScopedEnv path("PATH", dir_.string() + ":/usr/bin:/bin");
  ScopedEnv word("RC_MARK_WORD", "inherited");
  // Starting with "stale" checks that a successful call clears the message.
  std::string message = "stale";
  ASSERT_TRUE(startVolumeControl(message));
  EXPECT_TRUE(message.empty());
  // Waits up to ten seconds, because the call returns without waiting for the program.
  for (int i = 0; i < 400 && !fs::exists(mark); ++i) std::this_thread::sleep_for(25ms);
  std::ifstream in(mark);
  std::string line;
  std::getline(in, line);
  // "0 inherited" means no arguments were passed and the environment was passed on.
  EXPECT_EQ(line, "0 inherited");
}

}  // namespace
}  // namespace media
