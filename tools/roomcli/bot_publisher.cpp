/*
 * Publishes for a bot on a mic: the device capture with its sound replaced by a tone source, at a
 * fixed rate, through one RtmpPublish that start replaces and stop tears down.
 */
#include "bot_publisher.h"

#include <cstdlib>
#include <cstring>

#include "media/capture/device_capture.h"
#include "media/rtmp/rtmp_publish.h"
#include "media/video/video_capture.h"
#include "output.h"
#include "tone_source.h"

namespace roomcli {

namespace {

constexpr double kToneHz = 440.0;
constexpr int kPublishKbps = 120;

// Index 0 unless ROOMCLIENT_TEST_CAMERA is exactly "1"; then the first synthetic device in the
// list, or 0 when there is none.
int cameraIndex() {
  const char* test = std::getenv("ROOMCLIENT_TEST_CAMERA");
  if (!test || std::strcmp(test, "1") != 0) return 0;
  const auto devices = media::listVideoDevices();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].synthetic) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace

BotPublisher::BotPublisher() = default;

BotPublisher::~BotPublisher() { stop(); }

void BotPublisher::start(const std::vector<std::string>& servers, const std::string& stream) {
  // A second start first ends the running publisher, so only one exists at a time.
  stop();
  media::CaptureFactory capture = media::deviceCapture();
  capture.startAudio = [](media::DataCallback onPcm) -> std::unique_ptr<media::CaptureSource> {
    return std::make_unique<ToneSource>(kToneHz, std::move(onPcm));
  };
  publish_ = std::make_unique<media::RtmpPublish>(kPublishKbps, std::move(capture));
  publish_->setDeviceIndex(cameraIndex());
  publish_->setServers(servers);
  publish_->setStreamName(stream);
  publish_->start();
  // `stream` carries the publish key ("NAME?key=K"); the operator's output names the stream.
  say("publishing " + stream.substr(0, stream.find('?')));
}

void BotPublisher::stop() {
  // With nothing running, no message is printed.
  if (!publish_) return;
  publish_->stop();
  publish_.reset();
  say("publishing stopped");
}

}  // namespace roomcli
