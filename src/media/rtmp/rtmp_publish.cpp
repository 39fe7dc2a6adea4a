#include "media/rtmp_publish.h"

#include <exception>
#include <stdexcept>

#include "media/audio_capture.h"
#include "media/flv_tags.h"
#include "media/media_log.h"
#include "media/video_capture.h"

namespace media {

namespace {

class CameraSource final : public CaptureSource {
 public:
  CameraSource(int deviceIndex, int width, int height, int fps, DataCallback onFrame,
               std::function<void()> onStarted)
      : thread_(deviceIndex, width, height, fps, std::move(onFrame), std::move(onStarted)) {}

 private:
  VideoCaptureThread thread_;  // its destructor ends the thread and waits for it
};

class MicrophoneSource final : public CaptureSource {
 public:
  explicit MicrophoneSource(DataCallback onPcm) {
    capture_.setChannels(RtmpPublish::kChannels);
    capture_.setFrequency(RtmpPublish::kSampleRateHz);
    capture_.setOnData(std::move(onPcm));
    capture_.start();
  }
  ~MicrophoneSource() override { capture_.stop(); }
  const AudioFftData* spectrum() const override { return &capture_; }

 private:
  AudioCapture capture_;
};

}  // namespace

CaptureFactory deviceCapture() {
  CaptureFactory f;
  f.startCamera = [](int deviceIndex, int width, int height, int fps, DataCallback onFrame,
                     std::function<void()> onStarted) -> std::unique_ptr<CaptureSource> {
    return std::make_unique<CameraSource>(deviceIndex, width, height, fps, std::move(onFrame),
                                          std::move(onStarted));
  };
  f.startAudio = [](DataCallback onPcm) -> std::unique_ptr<CaptureSource> {
    return std::make_unique<MicrophoneSource>(std::move(onPcm));
  };
  return f;
}

RtmpPublish::RtmpPublish(int publishBitrateKbps, CaptureFactory capture)
    : capture_(std::move(capture)) {
  if (!video_.open(kWidth, kHeight, kFps, publishBitrateKbps))
    throw std::runtime_error("x264 encoder cannot be opened");
  videoOut_.reserve(kFrameBytes);
  if (!audio_.open(kSampleRateHz, kChannels, kAacBitRatePerChannel))
    throw std::runtime_error("AAC encoder cannot be opened");
  pcmChunk_.resize(audio_.inputSamples());
}

RtmpPublish::~RtmpPublish() { stop(); }

void RtmpPublish::start() {
  {
    std::unique_lock<std::shared_mutex> g(handlerLock_);
    if (work_) work_.reset();  // joins the old one
    work_ = std::make_unique<RtmpWorkThread>(servers_, streamName_);
    if (sentObserver_) work_->setSentObserver(sentObserver_);
    {
      std::lock_guard<std::mutex> v(videoLock_);
      if (!sps_.empty() && !pps_.empty()) work_->setAvcSequenceHeader(avcSequenceHeader(sps_, pps_));
    }
    work_->start();
    active_ = true;
  }
  if (!camera_ && capture_.startCamera) {
    // The microphone starts once the camera runs, as the two started together before.
    camera_ = capture_.startCamera(
        deviceIndex_, kWidth, kHeight, kFps,
        [this](const std::uint8_t* d, std::size_t n) { onVideoFrame(d, n); },
        [this] {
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
  if (!active_) return;
  logDebug("退出视频采集线程");
  camera_.reset();
  logDebug("关闭音频采集");
  {
    std::lock_guard<std::mutex> m(microphoneLock_);
    microphone_.reset();
  }
  logDebug("退出RTMP工作线程");
  {
    std::unique_lock<std::shared_mutex> g(handlerLock_);
    work_.reset();
    active_ = false;
  }
  logDebug("关闭RTMP");
}

bool RtmpPublish::Spectrum::fftOpened() const {
  std::lock_guard<std::mutex> m(owner_.microphoneLock_);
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
  if (!videoEnabled_) return;
  if (onVideoData_) onVideoData_(data, size);
  std::shared_lock<std::shared_mutex> g(handlerLock_);
  if (!work_) return;
  std::lock_guard<std::mutex> v(videoLock_);
  if (size != kFrameBytes) {
    // A camera that keeps another format: its frames cannot go to a 320 × 240 encoder.
    if (!badSizeLogged_) logError("x264编码错误: 图像大小 " + std::to_string(size));
    badSizeLogged_ = true;
    return;
  }
  bool keyFrame = false;
  try {
    if (!video_.encode(data, size, videoOut_, keyFrame)) {
      logError("x264编码错误2");
      return;
    }
  } catch (const std::exception& e) {
    logError(std::string("x264编码错误:") + e.what());
    return;
  }
  if (sps_.empty() || pps_.empty()) {
    if (!video_.sps().empty() && !video_.pps().empty()) {
      sps_ = video_.sps();
      pps_ = video_.pps();
      work_->setAvcSequenceHeader(avcSequenceHeader(sps_, pps_));
    }
  }
  // While the encoder still looks ahead a frame gives no NAL units: nothing to send.
  if (!videoOut_.empty()) work_->enqueue(kFlvTagVideo, videoOut_, keyFrame);
}

void RtmpPublish::onPcm(const std::uint8_t* data, std::size_t size) {
  if (!audioEnabled_) return;
  if (onAudioData_) onAudioData_(data, size);
  std::shared_lock<std::shared_mutex> g(handlerLock_);
  if (!work_) return;
  std::lock_guard<std::mutex> a(audioLock_);
  pcmRing_.write(data, size);
  const std::size_t chunkBytes = audio_.inputBytes();
  while (pcmRing_.count() >= chunkBytes) {
    pcmRing_.peek(pcmChunk_.data(), chunkBytes);
    pcmRing_.skip(chunkBytes);
    try {
      if (!audio_.encode(pcmChunk_.data(), pcmChunk_.size(), aacFrames_)) {
        logError("AAC编码错误:encode failed");
        continue;
      }
    } catch (const std::exception& e) {
      logError(std::string("AAC编码错误:") + e.what());
      continue;
    }
    for (const auto& frame : aacFrames_) work_->enqueue(kFlvTagAudio, frame, false);
  }
}

}  // namespace media
