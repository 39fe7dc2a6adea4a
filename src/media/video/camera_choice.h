#pragma once
// Which cameras the user is offered and which one the own stream is taken from. The
// synthetic test pattern is for test set-ups only: a user who sees "Synthetic test pattern"
// in the list, or whose room shows a moving test picture instead of his face, has been
// misled. It is offered only when Config.ini says [Video] TestCamera=1 or the environment
// has ROOMCLIENT_TEST_CAMERA=1.

#include <filesystem>
#include <optional>
#include <vector>

#include "media/video/video_capture.h"

namespace media {

inline constexpr const char* kTestCameraEnv = "ROOMCLIENT_TEST_CAMERA";
inline constexpr const char* kTestCameraKey = "TestCamera";

// The setting or the environment variable (or its value taken at start) asks for the test
// camera.
bool testCameraWanted(const std::filesystem::path& configFile);

// Takes ROOMCLIENT_TEST_CAMERA out of the environment and keeps its answer for
// testCameraWanted, so that no program started from here inherits it: not the volume
// control, not the browser, and not a client that browser starts for a real user. Call
// once at start, before any thread runs.
void adoptTestCameraEnvironment();
// Whether adoptTestCameraEnvironment found the switch on: a restart of this same program
// passes it on again, since it is the same run going on, not a program of its own.
bool testCameraAdoptedFromEnvironment();

// `all` as listVideoDevices() gives it, without the synthetic camera unless it is wanted.
// The synthetic camera comes last there, so every offered camera keeps its position: the
// stored VideoDevice stays an index into listVideoDevices().
std::vector<VideoDeviceInfo> offeredCameras(std::vector<VideoDeviceInfo> all, bool testCamera);

// The position in `all` to publish pictures from for the stored `videoDevice`; nothing when
// the user chose no camera (-1), the camera is gone, or it is the unwanted test camera.
std::optional<int> cameraToPublish(const std::vector<VideoDeviceInfo>& all, int videoDevice,
                                   bool testCamera);

}  // namespace media
