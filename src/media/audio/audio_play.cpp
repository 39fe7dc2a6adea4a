#include "media/audio/audio_play.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "media/audio/audio_host.h"
#include "media/dsp/equalizer.h"
#include "media/dsp/reverb.h"
#include "media/dsp/spectrum.h"

namespace media {
namespace {

constexpr int kSupportedMajorVersion = 19;
// More than this much queued sound means the decoder runs ahead of the device; the oldest
// sound goes so that the delay stays bounded.
constexpr double kMaxQueuedSeconds = 5.0;
// The silent device has no stream to run dry; it counts as playing while sound keeps
// coming.
constexpr base::TickMs kSilentPlayingMs = 200;

// Output device numbers in use by players, with how many players use each: the first
// player of a device initialises it, later ones share it.
std::mutex gDevicesLock;
std::vector<std::pair<int, int>> gDeviceUsers;

bool acquireDevice(int device) {
  std::lock_guard<std::mutex> hold(gDevicesLock);
  for (auto& [d, users] : gDeviceUsers) {
    if (d == device) {
      ++users;
      return false;
    }
  }
  gDeviceUsers.emplace_back(device, 1);
  return true;
}

void releaseDevice(int device) {
  std::lock_guard<std::mutex> hold(gDevicesLock);
  for (auto it = gDeviceUsers.begin(); it != gDeviceUsers.end(); ++it) {
    if (it->first == device && --it->second == 0) {
      gDeviceUsers.erase(it);
      return;
    }
  }
}

}  // namespace

// Everything that exists while the player is open. The playback callback (the library's
// stream thread) and putData (the decoding thread) meet only in `queue` under `lock`.
struct AudioPlay::Output {
  Output(int frequencyHz, int channelCount, bool silentDevice)
      : frequency(frequencyHz),
        channels(channelCount),
        silent(silentDevice),
        maxQueued(static_cast<std::size_t>(kMaxQueuedSeconds * frequencyHz * channelCount)),
        equalizer(frequencyHz, channelCount),
        reverb(frequencyHz, channelCount) {}

  const int frequency;
  const int channels;
  const bool silent;  // the silent device: no stream
  const std::size_t maxQueued;
  std::unique_ptr<AudioHostLease> lease;
  PaStream* stream = nullptr;

  std::mutex lock;
  std::deque<std::int16_t> queue;
  bool playing = false;

  // Effects, used by putData and the user-interface thread under effectsLock.
  mutable std::mutex effectsLock;
  Equalizer equalizer;
  bool eqOn = false;
  Reverb reverb;
  bool reverbOn = false;
  std::vector<float> scratch;

  Spectrum spectrum;

  static int callback(const void*, void* out, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    static_cast<Output*>(user)->pull(static_cast<std::int16_t*>(out), frames);
    return paContinue;
  }

  // Playback thread: the queued sound, then silence once the queue runs dry.
  void pull(std::int16_t* out, unsigned long frames) {
    const std::size_t wanted = frames * static_cast<std::size_t>(channels);
    std::size_t taken = 0;
    {
      std::lock_guard<std::mutex> hold(lock);
      taken = std::min(wanted, queue.size());
      std::copy_n(queue.begin(), taken, out);
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
      if (taken < wanted) playing = false;
    }
    std::fill(out + taken, out + wanted, std::int16_t{0});
    if (taken > 0) spectrum.push(out, taken / static_cast<std::size_t>(channels), channels);
  }
};

AudioPlay::AudioPlay(const base::Clock& clock)
    : clock_(clock), versionOk_(versionAccepted(audioLibraryVersion())) {}

AudioPlay::~AudioPlay() { close(); }

bool AudioPlay::versionAccepted(int libraryVersion) {
  return (libraryVersion >> 16) == kSupportedMajorVersion;
}

std::shared_ptr<AudioPlay::Output> AudioPlay::current() const {
  std::lock_guard<std::mutex> g(outputLock_);
  return output_;
}

void AudioPlay::open(int device, int frequencyHz, int channels) {
  std::lock_guard<std::mutex> life(lifecycleLock_);
  closeLocked();
  if (!versionOk_) throw AudioOutputError(kAudioVersionErrorText);
  if (frequencyHz <= 0 || channels <= 0) throw AudioOutputError(kAudioOutputOpenFailedText);

  auto output = std::make_shared<Output>(frequencyHz, channels, device == 0);
  if (device != 0) {
    output->lease = std::make_unique<AudioHostLease>();
    if (!output->lease->ok()) throw AudioOutputError(kAudioOutputInitFailedText);
    std::lock_guard<std::mutex> hold(audioHostLock());
    const std::optional<int> index = libraryOutputDevice(device);
    if (!index) throw AudioOutputError(kAudioOutputInitFailedText);
    const PaDeviceInfo* info = Pa_GetDeviceInfo(*index);
    PaStreamParameters params{};
    params.device = *index;
    params.channelCount = channels;
    params.sampleFormat = paInt16;
    params.suggestedLatency = info->defaultHighOutputLatency;
    if (Pa_OpenStream(&output->stream, nullptr, &params, frequencyHz,
                      paFramesPerBufferUnspecified, paNoFlag, &Output::callback,
                      output.get()) != paNoError) {
      output->stream = nullptr;
      throw AudioOutputError(kAudioOutputInitFailedText);
    }
    // The stream runs from now on and plays silence while nothing is queued, so pushed
    // sound starts without waiting for the device to start.
    if (Pa_StartStream(output->stream) != paNoError) {
      Pa_CloseStream(output->stream);
      output->stream = nullptr;
      throw AudioOutputError(kAudioOutputOpenFailedText);
    }
  }
  device_ = device;
  ownsDevice_ = acquireDevice(device);
  {
    std::lock_guard<std::mutex> g(outputLock_);
    output_ = std::move(output);
  }
  opened_.store(true);
}

void AudioPlay::close() {
  std::lock_guard<std::mutex> life(lifecycleLock_);
  closeLocked();
}

void AudioPlay::closeLocked() {
  std::shared_ptr<Output> output;
  {
    std::lock_guard<std::mutex> g(outputLock_);
    output = std::move(output_);
  }
  if (!output) return;
  opened_.store(false);
  // A putData that took its reference before this point still queues into the output;
  // the stream stops pulling from it here, and the output is freed with the last reference.
  if (output->stream != nullptr) {
    std::lock_guard<std::mutex> hold(audioHostLock());
    Pa_StopStream(output->stream);
    Pa_CloseStream(output->stream);
    output->stream = nullptr;
  }
  releaseDevice(device_);
  ownsDevice_ = false;
  output->lease.reset();  // the lease ends after the stream is gone
}

void AudioPlay::putData(const std::uint8_t* data, std::size_t size) {
  lastDataTick_.store(clock_.now());
  const std::shared_ptr<Output> output = current();
  if (!output || data == nullptr) return;
  Output& out = *output;
  const std::size_t samples = size / sizeof(std::int16_t);
  const std::size_t frames = samples / static_cast<std::size_t>(out.channels);
  if (frames == 0) return;
  const std::size_t count = frames * static_cast<std::size_t>(out.channels);

  std::vector<std::int16_t> pcm(count);
  std::memcpy(pcm.data(), data, count * sizeof(std::int16_t));
  {
    std::lock_guard<std::mutex> hold(out.effectsLock);
    if (out.eqOn || out.reverbOn) {
      out.scratch.resize(count);
      for (std::size_t i = 0; i < count; ++i) out.scratch[i] = pcm[i] / 32768.0f;
      if (out.eqOn) out.equalizer.process(out.scratch.data(), frames);
      if (out.reverbOn) out.reverb.process(out.scratch.data(), frames);
      for (std::size_t i = 0; i < count; ++i) {
        const float v = std::clamp(out.scratch[i] * 32768.0f, -32768.0f, 32767.0f);
        pcm[i] = static_cast<std::int16_t>(std::lrint(v));
      }
    }
  }
  if (out.silent) {
    // The silent device: the sound is taken and dropped, but the meter still sees it.
    out.spectrum.push(pcm.data(), frames, out.channels);
    return;
  }
  std::lock_guard<std::mutex> hold(out.lock);
  out.queue.insert(out.queue.end(), pcm.begin(), pcm.end());
  if (out.queue.size() > out.maxQueued) {
    const std::size_t excess = out.queue.size() - out.maxQueued;
    const std::size_t drop = excess + (excess % static_cast<std::size_t>(out.channels));
    out.queue.erase(out.queue.begin(), out.queue.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  out.playing = true;
}

bool AudioPlay::playing() const {
  const std::shared_ptr<Output> output = current();
  if (!output) return false;
  if (output->silent) return base::elapsedMs(clock_.now(), lastDataTick_.load()) < kSilentPlayingMs;
  std::lock_guard<std::mutex> hold(output->lock);
  return output->playing;
}

bool AudioPlay::enableEq() {
  const std::shared_ptr<Output> output = current();
  if (!output) return false;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  for (int band = 0; band < Equalizer::kBandCount; ++band) output->equalizer.setBandGain(band, 0);
  output->eqOn = true;
  return true;
}

void AudioPlay::disableEq() {
  const std::shared_ptr<Output> output = current();
  if (!output) return;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  output->eqOn = false;
}

bool AudioPlay::eqOn() const {
  const std::shared_ptr<Output> output = current();
  if (!output) return false;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  return output->eqOn;
}

void AudioPlay::setBandGain(int band, int gainDb) {
  const std::shared_ptr<Output> output = current();
  if (!output) return;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  output->equalizer.setBandGain(band, gainDb);
}

int AudioPlay::bandGain(int band) const {
  const std::shared_ptr<Output> output = current();
  if (!output) return 0;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  return output->eqOn ? output->equalizer.bandGain(band) : 0;
}

void AudioPlay::setReverb(bool on) {
  const std::shared_ptr<Output> output = current();
  if (!output) return;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  // Switching on starts from the initial parameters: a silent mix until one is set.
  output->reverb.setParameters({});
  if (on) output->reverb.reset();
  output->reverbOn = on;
}

bool AudioPlay::reverbOn() const {
  const std::shared_ptr<Output> output = current();
  if (!output) return false;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  return output->reverbOn;
}

void AudioPlay::setReverbMix(int mixDb) {
  const std::shared_ptr<Output> output = current();
  if (!output) return;
  std::lock_guard<std::mutex> hold(output->effectsLock);
  Reverb::Parameters p = output->reverb.parameters();
  p.mixDb = mixDb;
  output->reverb.setParameters(p);
}

std::vector<float> AudioPlay::getFft() const {
  const std::shared_ptr<Output> output = current();
  if (!output || !playing()) return {};
  return output->spectrum.magnitudes();
}

}  // namespace media
