/*
 * Records from a PortAudio input stream. open() creates a fresh Stream holding a library lease;
 * start() opens and starts the device stream with the configured device, channel count and rate.
 * The library's recording thread then feeds each block to onRecorded(). That thread updates the
 * last-data tick and the spectrum, then passes the raw bytes on under callbackLock_, the same lock
 * setOnData takes, so the receiver is not swapped mid-call. close() clears the receiver, stops and
 * closes the stream under the shared host lock, and drops the lease.
 */
#include "media/audio/audio_capture.h"

#include <portaudio.h>

#include "media/audio/audio_host.h"
#include "media/log/media_log.h"
#include "media/dsp/spectrum.h"

namespace media {
namespace {
constexpr MediaLogger kLog{"audio-capture"};
}  // namespace

struct AudioCapture::Stream {
  std::unique_ptr<AudioHostLease> lease;
  PaStream* stream = nullptr;
  bool running = false;
  Spectrum spectrum;
  int channels = 2;

  // The recording thread's entry: every block the device delivers.
  static int callback(const void* in, void*, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    // user is the AudioCapture given to Pa_OpenStream. A null input buffer is skipped, and
    // returning paContinue keeps the stream running.
    auto* capture = static_cast<AudioCapture*>(user);
    if (in != nullptr) capture->onRecorded(static_cast<const std::int16_t*>(in), frames);
    return paContinue;
  }
};

AudioCapture::AudioCapture(const base::Clock& clock) : clock_(clock) {}

AudioCapture::~AudioCapture() { close(); }

void AudioCapture::setOnData(DataCallback onData) {
  std::lock_guard<std::mutex> hold(callbackLock_);
  onData_ = std::move(onData);
}

void AudioCapture::open() {
  // Reopening discards any earlier stream first, so a second start() ends the old recording before
  // opening the new one.
  if (stream_) close();
  stream_ = std::make_unique<Stream>();
  // The lease is the "recording initialised" of the library: taken by the first open
  // capture and given back by the last.
  stream_->lease = std::make_unique<AudioHostLease>();
  opened_.store(true);
}

bool AudioCapture::start() {
  open();
  Stream& s = *stream_;
  // The channel count is copied into the Stream so the recording thread sizes blocks by the count
  // the stream was opened with, even if setChannels runs later.
  s.channels = channels_;
  if (!s.lease->ok()) {
    kLog.error("音频库无法启动");
    // Each failure returns true with running left false; callers see it only through recording()
    // and the log.
    return true;
  }
  // The host lock covers the device lookup through the stream start, serialising this open with
  // other stream calls in the process.
  std::lock_guard<std::mutex> hold(audioHostLock());
  const std::optional<int> index = libraryInputDevice(device_);
  if (!index) {
    kLog.error("没有录音设备 " + std::to_string(device_));
    return true;
  }
  PaStreamParameters params{};
  params.device = *index;
  params.channelCount = channels_;
  params.sampleFormat = paInt16;
  params.suggestedLatency = Pa_GetDeviceInfo(*index)->defaultLowInputLatency;
  PaError err = Pa_OpenStream(&s.stream, &params, nullptr, frequencyHz_,
                              paFramesPerBufferUnspecified, paNoFlag, &Stream::callback, this);
  if (err == paNoError) {
    err = Pa_StartStream(s.stream);
    if (err != paNoError) {
      // A stream that opened but would not start is closed here, so the shared error branch below
      // only has to clear the pointer and log.
      Pa_CloseStream(s.stream);
    }
  }
  if (err != paNoError) {
    s.stream = nullptr;
    kLog.error(std::string("录音打开失败: ") + Pa_GetErrorText(err));
    return true;
  }
  s.running = true;
  return true;
}

bool AudioCapture::stop() {
  close();
  return true;
}

void AudioCapture::close() {
  // The receiver is cleared even when nothing is open, and before the stream stops.
  setOnData(nullptr);
  if (!stream_) return;
  if (stream_->stream != nullptr) {
    std::lock_guard<std::mutex> hold(audioHostLock());
    Pa_StopStream(stream_->stream);
    Pa_CloseStream(stream_->stream);
  }
  stream_.reset();
  opened_.store(false);
}

bool AudioCapture::recording() const { return stream_ && stream_->running; }

std::vector<float> AudioCapture::getFft() const {
  if (!recording()) return {};
  return stream_->spectrum.magnitudes();
}

void AudioCapture::onRecorded(const std::int16_t* samples, unsigned long frames) {
  lastDataTick_.store(clock_.now());
  stream_->spectrum.push(samples, frames, stream_->channels);
  std::lock_guard<std::mutex> hold(callbackLock_);
  if (onData_) {
    onData_(reinterpret_cast<const std::uint8_t*>(samples),
            frames * static_cast<std::size_t>(stream_->channels) * sizeof(std::int16_t));
  }
}

}  // namespace media
