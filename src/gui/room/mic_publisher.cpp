/*
 * Publishes the own mic's stream and lends its preview, spectrum and stream to whichever panel
 * shows the own user. start() rebuilds the publisher from the current setup and stop() tears it
 * down. showOn() moves the loan between panels. Frames reach the panel only through the locked
 * PreviewTarget sink, which is cleared whenever no panel or no publisher is present.
 */
#include "gui/room/mic_publisher.h"

#include <stdexcept>

#include "gui/room/av_panel.h"
#include "media/rtmp/rtmp_publish.h"

namespace gui::room {

void OwnMicPublisher::PreviewTarget::set(media::DataCallback sink) {
  // The lock keeps a frame delivery from running while the sink is being replaced or cleared.
  std::lock_guard hold(lock_);
  sink_ = std::move(sink);
}

void OwnMicPublisher::PreviewTarget::deliver(const std::uint8_t* data, std::size_t size) {
  std::lock_guard hold(lock_);
  if (sink_) sink_(data, size);
}

OwnMicPublisher::OwnMicPublisher(std::filesystem::path programFolder, std::function<int()> bitrateKbps,
                                 media::CaptureFactory devices)
    : programFolder_(std::move(programFolder)), bitrateKbps_(std::move(bitrateKbps)), devices_(std::move(devices)) {}

OwnMicPublisher::~OwnMicPublisher() { stop(); }

void OwnMicPublisher::start(const std::vector<std::string>& servers, const std::string& stream) {
  // Any earlier stream is ended first, so a new grant never runs two publishers.
  stop();
  stream_ = stream;
  problem_.clear();
  // The camera choice is read at every grant: the settings dialog may have changed it.
  setup_ = ownStreamSetup(programFolder_);
  try {
    // With no bitrate callback the publisher runs at 120 kbps. If construction throws, problem_
    // keeps the message and no publisher exists, so the panel is not lent anything.
    publish_ = makeOwnPublisher(setup_, bitrateKbps_ ? bitrateKbps_() : 120, devices_);
  } catch (const std::exception& e) {
    problem_ = QString::fromUtf8(e.what());
    return;
  }
  publish_->setServers(servers);
  publish_->setStreamName(stream);
  // The stored switches apply, so a switch flipped before the grant still holds. Video needs a
  // configured camera as well.
  publish_->setAudioEnabled(audioOn_);
  publish_->setVideoEnabled(videoOn_ && setup_.camera.has_value());
  publish_->setOnVideoData([target = preview_](const std::uint8_t* data, std::size_t size) {
    target->deliver(data, size);
  });
  publish_->start();
  // Relends to the panel already chosen, since stop() only took its loan back.
  lendTo(panel_);
}

void OwnMicPublisher::stop() {
  // The panel lets go before the publisher that owns what it was lent is freed.
  if (panel_) takeBackFrom(panel_);
  preview_->set(nullptr);
  if (publish_) publish_->stop();
  publish_.reset();
  stream_.clear();
}

void OwnMicPublisher::showOn(AvPanel* panel) {
  if (panel_ && panel_ != panel) takeBackFrom(panel_);
  panel_ = panel;
  // A null panel just clears the frame sink, which is what the MicPanels destructor relies on.
  lendTo(panel);
}

void OwnMicPublisher::lendTo(AvPanel* panel) {
  if (!panel) {
    preview_->set(nullptr);
    return;
  }
  // The camera flag is given even without a running publisher, so an idle own panel still shows
  // whether a camera exists.
  panel->setOwnCameraAvailable(setup_.camera.has_value());
  if (!publish_) return;
  preview_->set(panel->frameCallback());
  panel->setOwnSpectrum(&publish_->audioSpectrum());
  panel->setOwnStream(publish_.get());
}

void OwnMicPublisher::takeBackFrom(AvPanel* panel) {
  panel->setOwnSpectrum(nullptr);
  panel->setOwnStream(nullptr);
}

void OwnMicPublisher::setAudioEnabled(bool on) {
  audioOn_ = on;
  // The switch is remembered for the next start() even when no publisher is running.
  if (publish_) publish_->setAudioEnabled(on);
}

void OwnMicPublisher::setVideoEnabled(bool on) {
  videoOn_ = on;
  if (publish_) publish_->setVideoEnabled(on && setup_.camera.has_value());
}

}  // namespace gui::room
