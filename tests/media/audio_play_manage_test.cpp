// The player manager and the players on the silent output device, which needs no sound
// server: effect settings, sharing, freeing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "media/audio/audio_play_manage.h"

namespace media {
namespace {

// Output device 0, which plays nowhere and needs no sound server.
constexpr int kSilent = 0;

TEST(AudioPlayTest, VersionCheckWantsTheInterfaceThisCodeSpeaks) {
  EXPECT_TRUE(AudioPlay::versionAccepted(0x130600));   // 19.6
  EXPECT_TRUE(AudioPlay::versionAccepted(0x130700));   // 19.7
  EXPECT_FALSE(AudioPlay::versionAccepted(0x120000));  // 18.0
  EXPECT_FALSE(AudioPlay::versionAccepted(0x140000));  // 20.0
  EXPECT_FALSE(AudioPlay::versionAccepted(0));
}

TEST(AudioPlayTest, SilentDeviceTakesSoundAndShowsItsSpectrum) {
  // The clock starts at 5000, so the tick of the last data can be checked exactly.
  base::FakeClock clock(5000);
  AudioPlay player(clock);
  EXPECT_FALSE(player.opened());
  // The equaliser cannot be switched on before a stream is open.
  EXPECT_FALSE(player.enableEq()) << "no stream yet";
  player.open(kSilent, 44100, 2);
  EXPECT_TRUE(player.opened());
  EXPECT_TRUE(player.fftOpened());
  EXPECT_TRUE(player.getFft().empty());
  std::vector<std::int16_t> pcm(2048 * 2);
  // 20 × 44100 / 256 ≈ 3445 Hz falls exactly on bin 20 of a 256-point transform at 44.1 kHz, and
  // 128 bins come back.
  const double freq = 20 * 44100.0 / 256;  // bin 20
  for (std::size_t f = 0; f < 2048; ++f) {
    pcm[2 * f] = pcm[2 * f + 1] =
        static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * freq * f / 44100));
  }
  // 2048 stereo frames, 8192 bytes.
  player.putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
  EXPECT_EQ(player.fftLastDataTick(), 5000u);
  EXPECT_TRUE(player.playing());
  const std::vector<float> fft = player.getFft();
  ASSERT_EQ(fft.size(), 128u);
  EXPECT_EQ(std::max_element(fft.begin(), fft.end()) - fft.begin(), 20);
  // The 2048 frames last about 46 ms, so 1000 ms without new data must read as not playing, and
  // the spectrum then reads empty.
  clock.advance(1000);
  EXPECT_FALSE(player.playing()) << "ran dry";
  EXPECT_TRUE(player.getFft().empty());
  player.putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), 3);  // odd bytes: ignored
  // 400 bytes is 100 stereo frames.
  player.putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), 400);
  EXPECT_TRUE(player.playing()) << "plays again on the next data";
  player.close();
  EXPECT_FALSE(player.opened());
  EXPECT_TRUE(player.getFft().empty());
}

// The decoding thread pushes sound while the user-interface thread opens, closes and
// changes effects: before, putData read the output that close was freeing.
TEST(AudioPlayTest, PutDataWhileAnotherThreadOpensClosesAndSetsEffectsIsSafe) {
  AudioPlay player;
  std::atomic<bool> done{false};
  std::atomic<int> pushes{0};
  // 441 frames of a constant 1000 in each of two channels.
  const std::vector<std::int16_t> pcm(441 * 2, 1000);
  std::thread decoder([&] {
    while (!done) {
      player.putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
      // The readers run on this thread too, not only putData.
      player.getFft();
      player.playing();
      ++pushes;
    }
  });
  // Channels alternate between 1 and 2, and only odd rounds close, so even rounds call open on a
  // player that is already open.
  for (int i = 0; i < 2000; ++i) {
    player.open(kSilent, 44100, 1 + i % 2);
    player.enableEq();
    player.setBandGain(i % 8, 6);
    player.setReverb(i % 3 == 0);
    if (i % 2) player.close();
  }
  // Closed before the decoder stops, so its last pushes land on a closed player.
  player.close();
  done = true;
  decoder.join();
  // At least one push shows that the decoder really ran alongside the opens and closes.
  EXPECT_GT(pushes.load(), 0);
  EXPECT_FALSE(player.opened());
  EXPECT_FALSE(player.playing());
  // Still a working player afterwards.
  player.open(kSilent, 44100, 2);
  player.putData(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
  EXPECT_TRUE(player.playing());
}

TEST(AudioPlayTest, EffectsFollowTheirSwitches) {
  AudioPlay player;
  player.open(kSilent, 44100, 2);
  ASSERT_TRUE(player.enableEq());
  player.setBandGain(0, -10);
  player.setBandGain(7, 12);
  EXPECT_EQ(player.bandGain(0), -10);
  EXPECT_EQ(player.bandGain(7), 12);
  // Switching the equaliser off resets every band to 0.
  player.disableEq();
  EXPECT_FALSE(player.eqOn());
  EXPECT_EQ(player.bandGain(0), 0);
  player.enableEq();
  EXPECT_EQ(player.bandGain(0), 0) << "re-enabled bands start flat";
  EXPECT_EQ(player.bandGain(7), 0);
  player.setReverb(true);
  EXPECT_TRUE(player.reverbOn());
  player.setReverb(false);
  EXPECT_FALSE(player.reverbOn());
}

class AudioPlayManageTest : public ::testing::Test {
 protected:
  AudioPlayManage manage;
};

TEST_F(AudioPlayManageTest, BandGainsReachEveryPlayerWithTheEqualiserOn) {
  AudioPlay* a = manage.createPlayer(kSilent);
  AudioPlay* b = manage.createPlayer(kSilent);
  EXPECT_EQ(manage.playerCount(), 2u);
  // The first player opens the device; later players on the same device share it.
  EXPECT_TRUE(a->ownsDevice());
  EXPECT_FALSE(b->ownsDevice()) << "the second player shares the device";
  manage.setBandGain(0, 5);  // stored, but no player has the equaliser on
  EXPECT_EQ(a->bandGain(0), 0);
  manage.setEqEnabled(true);
  EXPECT_TRUE(a->eqOn());
  EXPECT_TRUE(b->eqOn());
  EXPECT_EQ(a->bandGain(0), 0) << "enabling starts the players flat";
  manage.setBandGain(0, 7);
  manage.setBandGain(7, -10);
  // Band 8 is out of range: it is ignored and reads 0, as does band -1.
  manage.setBandGain(8, 3);
  for (AudioPlay* p : {a, b}) {
    EXPECT_EQ(p->bandGain(0), 7);
    EXPECT_EQ(p->bandGain(7), -10);
  }
  EXPECT_EQ(manage.getBandGain(7), -10);
  EXPECT_EQ(manage.getBandGain(8), 0);
  EXPECT_EQ(manage.getBandGain(-1), 0);

  // A player created while the equaliser is on gets the stored gains and the reverb.
  manage.setReverbMix(-20);
  // Created after setReverbMix, this player comes up with the equaliser on, reverb on and the
  // stored gains.
  AudioPlay* c = manage.createPlayer(kSilent);
  EXPECT_TRUE(c->eqOn());
  EXPECT_TRUE(c->reverbOn());
  EXPECT_EQ(c->bandGain(0), 7);
  EXPECT_EQ(c->bandGain(7), -10);

  manage.setEqEnabled(false);
  manage.setEqEnabled(true);
  for (AudioPlay* p : {a, b, c}) EXPECT_EQ(p->bandGain(0), 0) << "off and on: flat again";
}

TEST_F(AudioPlayManageTest, FreeingUnlistsAndClearsThePointer) {
  AudioPlay* a = manage.createPlayer(kSilent);
  AudioPlay* b = manage.createPlayer(kSilent);
  AudioPlay* keep = b;
  // freePlayer takes the pointer by reference and sets it to null once the player is freed.
  manage.freePlayer(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(manage.playerCount(), 1u);
  EXPECT_TRUE(keep->opened()) << "freeing one player leaves the other open";
  // A player not made by this manager: freePlayer leaves both it and the pointer alone.
  AudioPlay stranger;
  AudioPlay* unknown = &stranger;
  manage.freePlayer(unknown);
  EXPECT_EQ(unknown, &stranger);
  AudioPlay* none = nullptr;
  // A null pointer is ignored, and the count stays at 1.
  manage.freePlayer(none);
  EXPECT_EQ(manage.playerCount(), 1u);
  manage.freePlayer(b);
  EXPECT_EQ(manage.playerCount(), 0u);
}

TEST_F(AudioPlayManageTest, ReverbSwitchReachesEveryPlayer) {
  AudioPlay* a = manage.createPlayer(kSilent);
  // The switch is read back from the manager and from the existing player.
  manage.setReverbEnabled(true);
  EXPECT_TRUE(manage.reverbEnabled());
  EXPECT_TRUE(a->reverbOn());
  manage.setReverbEnabled(false);
  EXPECT_FALSE(a->reverbOn());
}

}  // namespace
}  // namespace media
