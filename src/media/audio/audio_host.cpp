/*
 * Counts library users so that the first successful lease initialises PortAudio and the last one
 * to end terminates it. All of this happens under one global mutex that callers also take for
 * their stream calls. Settings device numbers become library indices by filtering the library's
 * device list for input or output channels. The name lists and the index mapping therefore follow
 * the same order.
 */
#include "media/audio/audio_host.h"

#include <alsa/error.h>
#include <portaudio.h>

#include <cstdlib>

namespace media {
namespace {

std::mutex gLock;

// ALSA reports every device it probes and cannot open (surround outputs of missing cards,
// absent JACK) on stderr; the failures that matter are reported by this code's callers.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
// The number of live leases that started the library successfully; it is read and changed only
// under gLock.
int gUsers = 0;

std::vector<PaDeviceIndex> devicesWith(bool input) {
  std::vector<PaDeviceIndex> out;
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr) continue;
    // A device counts for a direction when it has at least one channel of that kind, so a device
    // with both appears in both lists.
    if ((input ? info->maxInputChannels : info->maxOutputChannels) > 0) out.push_back(i);
  }
  return out;
}

std::vector<std::string> namesOf(bool input) {
  // A lease held for the call keeps the library initialised while the list is read, whether or not
  // another user already holds one.
  AudioHostLease lease;
  std::vector<std::string> names;
  if (!lease.ok()) return names;
  std::lock_guard<std::mutex> hold(gLock);
  for (PaDeviceIndex i : devicesWith(input)) names.emplace_back(Pa_GetDeviceInfo(i)->name);
  return names;
}

}  // namespace

AudioHostLease::AudioHostLease() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gUsers == 0) {
    // Starting the library probes JACK as well; on a desktop without a JACK server that
    // must not start one.
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    snd_lib_error_set_handler(quietAlsa);
    // A failed start leaves gUsers and ok_ unchanged. The destructor then skips termination, and
    // the next lease tries to initialise again.
    if (Pa_Initialize() != paNoError) return;
  }
  ++gUsers;
  ok_ = true;
}

AudioHostLease::~AudioHostLease() {
  if (!ok_) return;
  std::lock_guard<std::mutex> hold(gLock);
  // Only the lease that brings the count to zero terminates the library.
  if (--gUsers == 0) Pa_Terminate();
}

std::mutex& audioHostLock() { return gLock; }

int audioLibraryVersion() { return Pa_GetVersion(); }

std::vector<std::string> audioOutputDeviceNames() {
  std::vector<std::string> names{kSilentOutputName};
  for (std::string& name : namesOf(false)) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> audioInputDeviceNames() { return namesOf(true); }

std::optional<int> libraryOutputDevice(int device) {
  if (device == -1) {
    const PaDeviceIndex d = Pa_GetDefaultOutputDevice();
    return d == paNoDevice ? std::nullopt : std::optional<int>(d);
  }
  const std::vector<PaDeviceIndex> devices = devicesWith(false);
  if (device < 1 || static_cast<std::size_t>(device) > devices.size()) return std::nullopt;
  // Output numbers are one-based over the real devices because 0 is the silent device. For
  // example, number 1 maps to the first output-capable library device, and 0 yields nothing.
  return devices[static_cast<std::size_t>(device) - 1];
}

std::optional<int> libraryInputDevice(int device) {
  if (device == -1) {
    const PaDeviceIndex d = Pa_GetDefaultInputDevice();
    return d == paNoDevice ? std::nullopt : std::optional<int>(d);
  }
  const std::vector<PaDeviceIndex> devices = devicesWith(true);
  // Recording numbers are zero-based. Any negative number other than -1, or a number past the end,
  // yields nothing.
  if (device < 0 || static_cast<std::size_t>(device) >= devices.size()) return std::nullopt;
  return devices[static_cast<std::size_t>(device)];
}

}  // namespace media
