/*
 * Ties capture, encoding and sending together for the own stream. start() replaces the work thread
 * under the exclusive handler lock, then starts the camera, and the camera's first-run callback
 * starts the microphone; without a camera factory the microphone starts at once. Each frame or PCM
 * block is stamped with the clock and shown to the raw-data callback. It is then encoded, under
 * the shared lock, into a BothSinks that feeds both the work thread's queue and the tap. stop()
 * undoes this in order: camera, microphone, work thread.
 */
#include "media/rtmp/rtmp_publish.h"

#include "media/log/media_log.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"rtmp-publish"};

// Where a coded frame goes: the sending thread, and the copy for whoever keeps the stream.
class BothSinks final : public PacketSink {
 public:
  // Holds references only, so it must not outlive the call that builds it; each packet goes to the
  // sender first, then to the tap.
  BothSinks(PacketSink& sender, PacketSink& tap) : sender_(sender), tap_(tap) {}
  void enqueue(std::uint8_t type, std::span<const std::uint8_t> payload, bool keyFrame,
               const PacketTiming& timing) override {
    sender_.enqueue(type, payload, keyFrame, timing);
    tap_.enqueue(type, payload, keyFrame, timing);
  }
  void setAvcSequenceHeader(std::vector<std::uint8_t> header) override {
    // The tap gets a copy before the header is moved into the sender; in the other order the tap
    // would receive a moved-from vector.
    tap_.setAvcSequenceHeader(header);
    sender_.setAvcSequenceHeader(std::move(header));
  }

 private:
  PacketSink& sender_;
  PacketSink& tap_;
};
}  // namespace

RtmpPublish::RtmpPublish(int publishBitrateKbps, CaptureFactory capture, EncoderTuning tuning,
                         const base::Clock& clock)
    : capture_(std::move(capture)), clock_(clock), encoder_(publishBitrateKbps, tuning) {}

RtmpPublish::~RtmpPublish() { stop(); }

void RtmpPublish::start() {
  {
    std::unique_lock<std::shared_mutex> g(handlerLock_);
    // Destroying the old thread stops and joins it; the exclusive lock keeps every handler out
    // meanwhile.
    if (work_) work_.reset();  // joins the old one
    work_ = std::make_unique<RtmpWorkThread>(servers_, streamName_);
    if (sentObserver_) work_->setSentObserver(sentObserver_);
    // A header the encoder already made goes to the new thread, because sendRecord drops every
    // video record until the thread holds one.
    if (auto header = encoder_.avcSequenceHeader(); !header.empty()) work_->setAvcSequenceHeader(std::move(header));
    work_->start();
    active_ = true;
  }
  // Capture starts once; a second start() while the camera runs only renews the work thread.
  if (!camera_ && capture_.startCamera) {
    // The microphone starts once the camera runs, as the two started together before.
    camera_ = capture_.startCamera(
        deviceIndex_, kWidth, kHeight, kFps,
        [this](const std::uint8_t* d, std::size_t n) { onVideoFrame(d, n); },
        [this] {
          // Runs on the camera thread, so it takes the lock the Spectrum readers and stop() use.
          std::lock_guard<std::mutex> m(microphoneLock_);
          if (capture_.startAudio && !microphone_)
            microphone_ = capture_.startAudio([this](const std::uint8_t* d, std::size_t n) { onPcm(d, n); });
        });
  } else if (!camera_ && capture_.startAudio) {
    std::lock_guard<std::mutex> m(microphoneLock_);
    if (!microphone_)
      microphone_ = capture_.startAudio([this](const std::uint8_t* d, std::size_t n) { onPcm(d, n); });
  }
}

void RtmpPublish::stop() {
  // Lets the destructor call stop() on a publisher that never started or has already stopped.
  if (!active_) return;
  kLog.debug("退出视频采集线程");
  // Capture goes first, so that no new frame or block arrives while the work thread is being
  // freed.
  camera_.reset();
  kLog.debug("关闭音频采集");
  {
    std::lock_guard<std::mutex> m(microphoneLock_);
    microphone_.reset();
  }
  kLog.debug("退出RTMP工作线程");
  {
    std::unique_lock<std::shared_mutex> g(handlerLock_);
    // The exclusive lock waits until every handler still encoding has left.
    work_.reset();
    active_ = false;
  }
  kLog.debug("关闭RTMP");
}

bool RtmpPublish::Spectrum::fftOpened() const {
  std::lock_guard<std::mutex> m(owner_.microphoneLock_);
  // The microphone is null before the camera first runs and after stop(), which reads as no
  // spectrum.
  const AudioFftData* s = owner_.microphone_ ? owner_.microphone_->spectrum() : nullptr;
  return s && s->fftOpened();
}

base::TickMs RtmpPublish::Spectrum::fftLastDataTick() const {
  std::lock_guard<std::mutex> m(owner_.microphoneLock_);
  const AudioFftData* s = owner_.microphone_ ? owner_.microphone_->spectrum() : nullptr;
  return s ? s->fftLastDataTick() : 0;
}

std::vector<float> RtmpPublish::Spectrum::fftSpectrum() const {
  std::lock_guard<std::mutex> m(owner_.microphoneLock_);
  const AudioFftData* s = owner_.microphone_ ? owner_.microphone_->spectrum() : nullptr;
  return s ? s->fftSpectrum() : std::vector<float>{};
}

void RtmpPublish::onVideoFrame(const std::uint8_t* data, std::size_t size) {
  // A disabled frame reaches neither the raw-data callback nor the encoder.
  if (!videoEnabled_) return;
  // The tick is taken before the callback runs, so a slow callback does not shift the timestamp.
  const base::TickMs captured = clock_.now();
  if (onVideoData_) onVideoData_(data, size);
  std::shared_lock<std::shared_mutex> g(handlerLock_);
  // Between stop() and start() there is no work thread, so frames are dropped and the tap gets
  // nothing either.
  if (!work_) return;
  BothSinks out(*work_, tap_);
  encoder_.encodeVideo(data, size, captured, out);
}

void RtmpPublish::onPcm(const std::uint8_t* data, std::size_t size) {
  if (!audioEnabled_) return;
  const base::TickMs recorded = clock_.now();
  if (onAudioData_) onAudioData_(data, size);
  std::shared_lock<std::shared_mutex> g(handlerLock_);
  if (!work_) return;
  BothSinks out(*work_, tap_);
  encoder_.encodePcm(data, size, recorded, out);
}

}  // namespace media
