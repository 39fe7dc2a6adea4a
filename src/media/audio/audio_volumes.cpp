/*
 * Resolves a settings device number to a PulseAudio source or sink, then reads or changes the
 * volume and on/off state of its recording inputs and its output. deviceFor uses the "(hw:C,D)"
 * suffix of the PortAudio device name to find the matching non-monitor device, and otherwise uses
 * the server's default. find builds a Target (source, port, shown name) for an input kind, and
 * input, setInputEnabled and setInputVolume act on that Target. Failures record their reason in
 * error_ through fail or missing. Input percentages round to nearest both ways; output percentages
 * truncate when read and round up when set.
 */
#include "media/audio/audio_volumes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "media/audio/audio_host.h"

namespace media {
namespace {

int inputPercent(std::uint32_t volume) {
  // Volumes boosted above the norm are capped at 100.
  return static_cast<int>(std::min<long>(100, std::lround(volume * 100.0 / kPulseVolumeNorm)));
}

std::uint32_t inputLevel(int percent) {
  // Percentages outside 0..100 are clamped, and the result is rounded to the nearest server level.
  return static_cast<std::uint32_t>(
      std::lround(std::clamp(percent, 0, 100) * static_cast<double>(kPulseVolumeNorm) / 100));
}

// Reading truncates, so a level is rounded up when set: what was set reads back the same.
int outputPercent(std::uint32_t volume) {
  return static_cast<int>(
      std::min<std::uint64_t>(100, std::uint64_t{volume} * 100 / kPulseVolumeNorm));
}

std::uint32_t outputLevel(int percent) {
  // Adding 99 before dividing by 100 gives the ceiling of p·norm/100. That value times 100 is at
  // least p·norm, so outputPercent's truncating division gives back p rather than p−1.
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(std::clamp(percent, 0, 100)) * kPulseVolumeNorm + 99) / 100);
}

// The PulseAudio device of an ALSA card and device, leaving out monitors.
std::optional<std::string> deviceOnCard(const std::vector<PulseDevice>& devices,
                                        std::pair<int, int> card) {
  // The first non-monitor device on that card and device number wins.
  for (const PulseDevice& d : devices) {
    if (!d.monitor && d.alsaCard == card.first && d.alsaDevice == card.second) return d.name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> alsaCardOf(const std::string& deviceName) {
  // rfind takes the last "(hw:", so earlier parentheses in the name do not matter. For example, "X
  // (hw:2,10)" gives card 2 and device 10. "(hw:2)" fails because no comma follows the card
  // number, and "(hw:2,1x)" fails because the device number does not end at the ')'.
  const std::size_t at = deviceName.rfind("(hw:");
  if (at == std::string::npos || deviceName.back() != ')') return std::nullopt;
  const char* p = deviceName.data() + at + 4;
  const char* end = deviceName.data() + deviceName.size() - 1;
  int card = 0;
  int device = 0;
  auto r = std::from_chars(p, end, card);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ',') return std::nullopt;
  r = std::from_chars(r.ptr + 1, end, device);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return std::make_pair(card, device);
}

std::optional<PulsePort> inputOn(const PulseDevice& source, std::uint32_t kind) {
  // Only the microphone and line-in kinds are ports or whole sources; a monitor has neither.
  if (kind != kInputMicrophone && kind != kInputLineIn) return std::nullopt;
  if (source.monitor) return std::nullopt;
  // A source with no ports counts as one microphone, an unnamed port that carries the source's
  // description. It has no line input.
  if (source.ports.empty()) {
    if (kind == kInputLineIn) return std::nullopt;
    return PulsePort{{}, source.description, false};
  }
  const bool wantLine = kind == kInputLineIn;
  const PulsePort* found = nullptr;
  for (const PulsePort& p : source.ports) {
    // The first matching port is kept unless a later matching port is the active one. For ports
    // [mic A, mic B (active)], the result is B. If A is active, B never replaces it.
    if (p.line == wantLine && (found == nullptr || p.name == source.activePort)) found = &p;
  }
  if (found == nullptr) return std::nullopt;
  return *found;
}

struct AudioVolumes::Target {
  PulseDevice source;
  // name is the text shown for the input: the port's description, or the source's description for
  // a whole source.
  std::string port;  // the line input's port; empty for a whole source
  std::string name;
};

AudioVolumes::AudioVolumes(int timeoutMs) : client_(timeoutMs) {}

bool AudioVolumes::fail(const std::string& why) {
  error_ = why;
  return false;
}

std::nullopt_t AudioVolumes::missing(const std::string& why) {
  error_ = why;
  return std::nullopt;
}

std::optional<std::string> AudioVolumes::deviceFor(int device, bool input) {
  // The server first: when it is gone there is no point in asking the audio library.
  const std::optional<PulseDefaults> defaults = client_.defaults();
  if (!defaults) return missing(client_.lastError());
  const std::string what = input ? "recording device" : "output device";
  // Checked after the server query, so a missing server is reported first even for device 0.
  if (!input && device == 0) return missing("the silent output device has no volume");
  // -1 is the system default; any lower number is rejected.
  if (device < -1) return missing("no " + what + " " + std::to_string(device));
  if (device >= 0) {
    const std::vector<std::string> names =
        input ? audioInputDeviceNames() : audioOutputDeviceNames();
    if (static_cast<std::size_t>(device) >= names.size()) {
      return missing("no " + what + " " + std::to_string(device));
    }
    const std::string& name = names[static_cast<std::size_t>(device)];
    // Names without an ALSA suffix, such as "pulse" or "default", fall through to the server's
    // default device.
    if (const auto card = alsaCardOf(name)) {
      const auto devices = input ? client_.sources() : client_.sinks();
      if (!devices) return missing(client_.lastError());
      if (auto found = deviceOnCard(*devices, *card)) return found;
      // A card that PulseAudio does not list is an error rather than a fall back to the default,
      // which would be a different device.
      return missing(name + " is not a PulseAudio device; its volume is not set here");
    }
  }
  const std::string& fallback = input ? defaults->source : defaults->sink;
  // A server that reports an empty default name has no such device.
  if (fallback.empty()) return missing("the sound server has no " + what);
  return fallback;
}

std::optional<AudioVolumes::Target> AudioVolumes::find(int inputDevice, std::uint32_t kind) {
  // The device is resolved even for the analogue mix, which ignores the result. An invalid device
  // number or a missing server therefore fails every kind.
  const std::optional<std::string> chosen = deviceFor(inputDevice, true);
  if (!chosen) return std::nullopt;
  if (kind == kInputAnalogueMix) {
    const std::optional<PulseDefaults> defaults = client_.defaults();
    // Each step runs only if the one before succeeded, so any failure leaves monitor empty and the
    // message is the client's last error.
    const std::optional<PulseDevice> sink = defaults ? client_.sink(defaults->sink) : std::nullopt;
    const std::optional<PulseDevice> monitor =
        sink ? client_.source(sink->monitorSource) : std::nullopt;
    if (!monitor) return missing("no analogue mix: " + client_.lastError());
    // The monitor counts as a whole source: with an empty port it is on whenever it is unmuted.
    return Target{*monitor, {}, monitor->description};
  }
  if (kind != kInputMicrophone && kind != kInputLineIn) {
    return missing("no recording input of that kind");
  }
  std::optional<PulseDevice> source = client_.source(*chosen);
  if (!source) return missing(client_.lastError());
  std::optional<PulsePort> input = inputOn(*source, kind);
  if (!input) {
    return missing(source->description +
                   (kind == kInputMicrophone ? " has no microphone" : " has no line input"));
  }
  return Target{std::move(*source), std::move(input->name), std::move(input->description)};
}

std::optional<AudioInput> AudioVolumes::input(int inputDevice, std::uint32_t kind) {
  const std::optional<Target> t = find(inputDevice, kind);
  if (!t) return std::nullopt;
  // A whole source, with an empty port, counts as on whenever it is unmuted.
  const bool portOn = t->port.empty() || t->source.activePort == t->port;
  return AudioInput{portOn && !t->source.mute, inputPercent(t->source.volume), t->name};
}

bool AudioVolumes::setInputEnabled(int inputDevice, std::uint32_t kind, bool on) {
  const std::optional<Target> t = find(inputDevice, kind);
  if (!t) return false;
  const std::string& source = t->source.name;
  if (!t->port.empty()) {
    // An input that is a port is switched on by making it the active one; switching it
    // off silences the source only while that port is what it records.
    if (on && t->source.activePort != t->port && !client_.setSourcePort(source, t->port)) {
      return fail(client_.lastError());
    }
    // Switching off a port that is not active leaves the source as it is and still counts as
    // success.
    if (!on && t->source.activePort != t->port) return true;
  }
  // Switching a port on also unmutes the source, since a muted source would keep the new active
  // port silent.
  return client_.setSourceMute(source, !on) || fail(client_.lastError());
}

bool AudioVolumes::setInputVolume(int inputDevice, std::uint32_t kind, int percent) {
  const std::optional<Target> t = find(inputDevice, kind);
  if (!t) return false;
  // The port has no volume of its own: setting the source's while another port is active
  // would change that other input.
  if (!t->port.empty() && t->source.activePort != t->port) {
    return fail(t->name + " is not the active input");
  }
  return client_.setSourceVolume(t->source.name, inputLevel(percent)) || fail(client_.lastError());
}

std::optional<int> AudioVolumes::outputVolume(int outputDevice) {
  const std::optional<std::string> sink = deviceFor(outputDevice, false);
  if (!sink) return std::nullopt;
  const std::optional<PulseDevice> device = client_.sink(*sink);
  if (!device) return missing(client_.lastError());
  // Truncated, so a volume just below a whole percent reads one lower.
  return outputPercent(device->volume);
}

bool AudioVolumes::setOutputVolume(int outputDevice, int percent) {
  const std::optional<std::string> sink = deviceFor(outputDevice, false);
  if (!sink) return false;
  // Unlike the input setter, this rounds up, so the level set here reads back as the same
  // percentage.
  return client_.setSinkVolume(*sink, outputLevel(percent)) || fail(client_.lastError());
}

}  // namespace media
