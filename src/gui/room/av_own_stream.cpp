/*
 * Decides the own stream's camera and encoder tuning from the program's Config.ini and builds the
 * publisher from that decision. The one-argument ownStreamSetup lists the real cameras; the
 * two-argument one takes a given list, so both end in the same choice. makeOwnPublisher only reads
 * the setup it is given.
 */
#include "gui/room/av_own_stream.h"

#include "config/video_cfg.h"
#include "media/audio/audio_config.h"
#include "media/video/camera_choice.h"

namespace gui::room {

OwnStreamSetup ownStreamSetup(const std::filesystem::path& programFolder) {
  return ownStreamSetup(programFolder, media::listVideoDevices());
}

OwnStreamSetup ownStreamSetup(const std::filesystem::path& programFolder,
                              const std::vector<media::VideoDeviceInfo>& cameras) {
  const std::filesystem::path configFile = programFolder / "Config.ini";
  OwnStreamSetup setup;
  media::AudioConfig config(configFile);
  // Weighs the configured device and the test-camera wish against the list; an empty result means
  // the stream carries sound only.
  setup.camera = media::cameraToPublish(cameras, config.videoDevice(),
                                        media::testCameraWanted(configFile));
  // Only a set lowLatencyEncoder selects LowLatency; otherwise the library defaults are used,
  // whatever the struct's default says.
  setup.tuning = config::VideoCfg::read(configFile).lowLatencyEncoder ? media::EncoderTuning::LowLatency
                                                                      : media::EncoderTuning::LibraryDefault;
  return setup;
}

std::unique_ptr<media::RtmpPublish> makeOwnPublisher(const OwnStreamSetup& setup, int publishBitrateKbps,
                                                     media::CaptureFactory devices) {
  // Without a camera the factory starts none: the microphone then starts on its own.
  if (!setup.camera) devices.startCamera = nullptr;
  auto publisher = std::make_unique<media::RtmpPublish>(publishBitrateKbps, std::move(devices), setup.tuning);
  // Without a camera, index 0 is passed, but the next line turns video off.
  publisher->setDeviceIndex(setup.camera.value_or(0));
  publisher->setVideoEnabled(setup.camera.has_value());
  return publisher;
}

}  // namespace gui::room
