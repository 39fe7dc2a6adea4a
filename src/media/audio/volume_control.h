#pragma once
// The "更多设置" link of the audio settings: the desktop's volume control program
// (pavucontrol), where every device, port and program's stream can be set.

#include <string>

namespace media {

inline constexpr const char* kVolumeControlProgram = "pavucontrol";

// Starts the volume control program, found on PATH, without waiting for it; a thread of its
// own collects it when it exits. False, with `message` saying why and what to do, when it
// could not be started (not installed, for example).
bool startVolumeControl(std::string& message);

}  // namespace media
