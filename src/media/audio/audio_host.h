#pragma once
// The audio library (PortAudio) as the rest of the media code sees it: initialised while
// anyone uses it, one lock for the calls that are not thread-safe, and the device numbers
// of the settings mapped onto its devices.
//
// Output device numbers: -1 = the system default, 0 = the silent device, 1.. = the output
// devices in the library's order. Recording device numbers: -1 = the system default,
// 0.. = the recording devices in the library's order.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace media {

inline constexpr const char* kSilentOutputName = "No sound";

// Keeps the library initialised for its lifetime. ok() is false when it could not start.
class AudioHostLease {
 public:
  AudioHostLease();
  ~AudioHostLease();
  AudioHostLease(const AudioHostLease&) = delete;
  AudioHostLease& operator=(const AudioHostLease&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Held around every call that opens, starts, stops or closes a stream.
std::mutex& audioHostLock();

// The library's version number as it reports it; 19.x is the interface this code speaks.
int audioLibraryVersion();

// Device names by number (output entry 0 is kSilentOutputName). They start the library
// for the call when nobody holds it.
std::vector<std::string> audioOutputDeviceNames();
std::vector<std::string> audioInputDeviceNames();

// The library's own device index for a device number, or nothing when there is no such
// device. Needs a live lease. The silent output device (0) has no library index.
std::optional<int> libraryOutputDevice(int device);
std::optional<int> libraryInputDevice(int device);

}  // namespace media
