#pragma once
// How the own stream is set up from the program's Config.ini: which camera pictures come
// from (none: the stream carries sound only, and the own panel says why) and how the
// encoder is tuned ([Video] EncoderTuning).
//
// How the room sets it up when it takes a microphone:
//   const OwnStreamSetup setup = ownStreamSetup(programFolder);
//   auto publisher = makeOwnPublisher(setup, publishBitrate);
//   ownPanel->setOwnCameraAvailable(setup.camera.has_value());
//   publisher->setOnVideoData(ownPanel->frameCallback());

#include <filesystem>
#include <memory>
#include <optional>

#include "media/core/capture_source.h"
#include "media/rtmp/rtmp_publish.h"
#include "media/video/video_capture.h"

namespace gui::room {

struct OwnStreamSetup {
  std::optional<int> camera;  // position in media::listVideoDevices()
  media::EncoderTuning tuning = media::EncoderTuning::LowLatency;
};

OwnStreamSetup ownStreamSetup(const std::filesystem::path& programFolder);
// The same for a given camera list (as media::listVideoDevices() gives it).
OwnStreamSetup ownStreamSetup(const std::filesystem::path& programFolder,
                              const std::vector<media::VideoDeviceInfo>& cameras);

// A publisher on `devices` (the real ones unless a test gives others) that starts no camera
// when the setup has none.
std::unique_ptr<media::RtmpPublish> makeOwnPublisher(const OwnStreamSetup& setup, int publishBitrateKbps,
                                                     media::CaptureFactory devices);

}  // namespace gui::room
