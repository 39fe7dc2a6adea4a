/*
 * Talks to the PulseAudio server synchronously. Each public PulseClient method builds a Call,
 * which keeps the stored Loop if its context is still ready or connects afresh. The Call then
 * starts one asynchronous introspection or set operation and spins the private main loop until the
 * operation ends or the Call's single deadline passes. Introspection callbacks feed a Gather,
 * whose lambda turns each server struct into a PulseDevice or PulseStream; set operations report
 * success through a bool. Errors go to the client's lastError_, and a connection that timed out,
 * failed or stopped being ready is destroyed so the next Call reconnects.
 */
#include "media/audio/pulse_client.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/volume.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>

namespace media {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string text(const char* s) {
  return s == nullptr ? std::string() : std::string(s);
}

// Parses a property as a whole decimal int: "3" gives 3, while "3a", an empty value, a missing key
// or a null list give nullopt.
std::optional<int> intProperty(const pa_proplist* props, const char* key) {
  const char* value = props == nullptr ? nullptr : pa_proplist_gets(props, key);
  if (value == nullptr) return std::nullopt;
  int n = 0;
  const char* end = value + std::strlen(value);
  const auto [ptr, ec] = std::from_chars(value, end, n);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

// Copies only the first `channels` entries of the fixed-size values array, so a stereo volume
// yields a vector of two.
std::vector<std::uint32_t> channelsOf(const pa_cvolume& cv) {
  return std::vector<std::uint32_t>(cv.values, cv.values + cv.channels);
}

// The channel volumes scaled so that the loudest one becomes `volume`.
pa_cvolume scaled(const std::vector<std::uint32_t>& channels, std::uint32_t volume) {
  pa_cvolume cv;
  pa_cvolume_init(&cv);
  // More channels than PA_CHANNELS_MAX are cut to that many, so the 8-bit count and the copy stay
  // within the array.
  cv.channels = static_cast<std::uint8_t>(std::min<std::size_t>(channels.size(), PA_CHANNELS_MAX));
  for (std::size_t i = 0; i < cv.channels; ++i) cv.values[i] = channels[i];
  // With no stored channels there is nothing to scale, so a single channel at `volume` is made.
  if (cv.channels == 0) pa_cvolume_set(&cv, 1, volume);
  // Scaling multiplies each channel by volume over the loudest one, after capping the request at
  // PA_VOLUME_MAX. Channels {32768, 65536} with volume 32768 become {16384, 32768}, keeping the
  // 1:2 balance.
  pa_cvolume_scale(&cv, std::min<std::uint32_t>(volume, PA_VOLUME_MAX));
  return cv;
}

template <typename PaPort>
void takePorts(PulseDevice& d, PaPort** ports, std::uint32_t count, const PaPort* active) {
  // Stops at `count` or at the first null entry, whichever comes first, and accepts a null array.
  for (std::uint32_t i = 0; i < count && ports != nullptr && ports[i] != nullptr; ++i) {
    d.ports.push_back(PulsePort{text(ports[i]->name), text(ports[i]->description),
                                ports[i]->type == PA_DEVICE_PORT_TYPE_LINE});
  }
  if (active != nullptr) d.activePort = text(active->name);
}

template <typename PaInfo>
PulseDevice deviceOf(const PaInfo& info) {
  PulseDevice d;
  d.name = text(info.name);
  d.description = text(info.description);
  // The device volume is its loudest channel, the same measure that scaled() targets when setting
  // it.
  d.volume = pa_cvolume_max(&info.volume);
  d.channels = channelsOf(info.volume);
  d.mute = info.mute != 0;
  d.alsaCard = intProperty(info.proplist, "alsa.card");
  d.alsaDevice = intProperty(info.proplist, "alsa.device");
  takePorts(d, info.ports, info.n_ports, info.active_port);
  return d;
}

PulseDevice sinkOf(const pa_sink_info& info) {
  PulseDevice d = deviceOf(info);
  d.monitorSource = text(info.monitor_source_name);
  return d;
}

PulseDevice sourceOf(const pa_source_info& info) {
  PulseDevice d = deviceOf(info);
  // A source that monitors no sink reports PA_INVALID_INDEX, so any other index marks a monitor.
  d.monitor = info.monitor_of_sink != PA_INVALID_INDEX;
  return d;
}

// What an introspection callback collects: each entry goes to `take`; an error ends it.
template <typename PaInfo>
struct Gather {
  std::function<void(const PaInfo&)> take;
  bool failed = false;
};

template <typename PaInfo>
void onInfo(pa_context*, const PaInfo* info, int eol, void* user) {
  auto* gather = static_cast<Gather<PaInfo>*>(user);
  // A negative eol is a server error; it is only flagged here, and Call::gather turns it into text
  // from the context's errno.
  if (eol < 0) gather->failed = true;
  // A positive eol marks the end of the list and carries no entry.
  if (eol != 0 || info == nullptr) return;
  gather->take(*info);
}

// Server info has no eol argument, so passing 0 makes onInfo deliver its single entry.
void onServerInfo(pa_context* c, const pa_server_info* info, void* user) {
  onInfo<pa_server_info>(c, info, 0, user);
}

// `user` points at the bool that Call::change reads once the operation ends.
void onSuccess(pa_context*, int success, void* user) {
  *static_cast<bool*>(user) = success != 0;
}

}  // namespace

struct PulseClient::Loop {
  pa_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;

  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  // The context is disconnected and released before the main loop it was created on is freed.
  ~Loop() {
    if (context != nullptr) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (mainloop != nullptr) pa_mainloop_free(mainloop);
  }

  // Runs the main loop until `done` or the deadline; false at the deadline or on a loop
  // error.
  bool runUntil(SteadyClock::time_point deadline, const std::function<bool()>& done) {
    while (!done()) {
      const auto leftUs =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now())
              .count();
      if (leftUs <= 0) return false;
      // The time left becomes the poll timeout in microseconds, so a deadline 1500 ms away waits
      // at most 1,500,000 µs per pass.
      if (pa_mainloop_prepare(mainloop, static_cast<int>(leftUs)) < 0) return false;
      if (pa_mainloop_poll(mainloop) < 0) return false;
      if (pa_mainloop_dispatch(mainloop) < 0) return false;
    }
    return true;
  }
};

// One public call: connects when needed, runs operations against one deadline, and drops a
// connection that went bad so that the next call starts afresh.
class PulseClient::Call {
 public:
  explicit Call(PulseClient& client)
      : client_(client),
        deadline_(SteadyClock::now() + std::chrono::milliseconds(client.timeoutMs_)) {
    // Each public call starts with a blank error, so lastError() reports only the latest call.
    client_.lastError_.clear();
    // Only a READY context is kept; otherwise a new connection is made, which on failure leaves
    // loop_ empty with the reason recorded.
    reused_ = client_.loop_ && pa_context_get_state(client_.loop_->context) == PA_CONTEXT_READY;
    if (!reused_) {
      client_.loop_.reset();
      connect();
    }
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Runs an introspection call; false when it failed or the server refused (no such
  // device, for example).
  template <typename PaInfo, typename Start>
  bool gather(Start start, std::function<void(const PaInfo&)> take) {
    return attempt([&](pa_context* c) {
      // The Gather lives on this stack frame; run() waits for the operation or cancels it before
      // returning, so the callback never sees `g` gone.
      Gather<PaInfo> g{take};
      if (!run(start(c, &onInfo<PaInfo>, &g))) return false;
      // A completed operation may still have flagged an error through eol, which is turned into
      // the server's text here.
      if (g.failed) fail(pa_strerror(pa_context_errno(c)));
      return !g.failed;
    });
  }

  // Runs a call that answers success or failure.
  template <typename Start>
  bool change(Start start) {
    return attempt([&](pa_context* c) {
      bool success = false;
      if (!run(start(c, &onSuccess, &success))) return false;
      if (!success) fail(pa_strerror(pa_context_errno(c)));
      return success;
    });
  }

  // Keeps only the first reason, so a later, more generic failure does not hide the one that
  // caused it.
  void fail(const std::string& why) {
    if (client_.lastError_.empty()) client_.lastError_ = why;
  }

 private:
  pa_context* context() const { return client_.loop_ ? client_.loop_->context : nullptr; }

  // A connection kept from an earlier call finds out only now that its server went away
  // (restarted, say): then the operation is tried once more on a new connection.
  template <typename Op>
  bool attempt(Op op) {
    // A failed connect leaves no context, and the connect error is already recorded.
    if (context() == nullptr) return false;
    if (op(context())) return true;
    // A retry happens only when a reused connection was dropped by run(); a refusal on a ready
    // connection, or a fresh one failing, is final.
    if (!reused_ || client_.loop_) return false;
    reused_ = false;
    client_.lastError_.clear();
    // The new connection and second attempt share the original deadline, so a retry never
    // stretches the call past timeoutMs.
    connect();
    return context() != nullptr && op(context());
  }

  // Waits for `op` (started on context()); true when it completed. A connection that
  // failed or did not answer in time is dropped.
  bool run(pa_operation* op) {
    // A null operation means the request could not be sent; the connection is dropped with it.
    if (op == nullptr) {
      fail(pa_strerror(pa_context_errno(context())));
      client_.loop_.reset();
      return false;
    }
    const bool inTime = client_.loop_->runUntil(
        deadline_, [op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    // Cancelling an unfinished operation keeps its callback from firing later into a Gather or
    // bool that no longer exists.
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!inTime) {
      fail(timeoutText());
      client_.loop_.reset();  // the server is stuck: do not reuse the connection
    } else if (!done) {
      // In time but not DONE means the operation ended some other way, so the context's error
      // explains it.
      fail(pa_strerror(pa_context_errno(context())));
    }
    // A completed operation can still leave the context failed; dropping it here lets attempt()
    // retry and the next Call reconnect.
    if (client_.loop_ && pa_context_get_state(context()) != PA_CONTEXT_READY) {
      client_.loop_.reset();
    }
    return done;
  }

  std::string timeoutText() const {
    return "the sound server did not answer within " + std::to_string(client_.timeoutMs_) + " ms";
  }

  void connect() {
    // The loop stays local until READY, so each early return destroys the half-made connection
    // through Loop's destructor.
    auto loop = std::make_unique<Loop>();
    loop->mainloop = pa_mainloop_new();
    if (loop->mainloop == nullptr) return fail("cannot create a PulseAudio main loop");
    loop->context = pa_context_new(pa_mainloop_get_api(loop->mainloop), "RoomClient");
    if (loop->context == nullptr) return fail("cannot create a PulseAudio context");
    pa_context* ctx = loop->context;
    // Never start a sound server of our own: the user's one is the one to set.
    if (pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return fail(std::string("cannot reach the sound server: ") +
                  pa_strerror(pa_context_errno(ctx)));
    }
    // A FAILED or TERMINATED state also ends the wait, so a refused connection does not run on to
    // the deadline.
    const bool inTime = loop->runUntil(deadline_, [ctx] {
      const pa_context_state_t s = pa_context_get_state(ctx);
      return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    if (!inTime) return fail(timeoutText());
    if (pa_context_get_state(ctx) != PA_CONTEXT_READY) {
      return fail(std::string("cannot reach the sound server: ") +
                  pa_strerror(pa_context_errno(ctx)));
    }
    client_.loop_ = std::move(loop);
  }

  PulseClient& client_;
  SteadyClock::time_point deadline_;
  bool reused_ = false;
};

PulseClient::PulseClient(int timeoutMs) : timeoutMs_(timeoutMs) {}
PulseClient::~PulseClient() = default;

std::optional<PulseDefaults> PulseClient::defaults() {
  Call call(*this);
  PulseDefaults out;
  const bool ok = call.gather<pa_server_info>(
      [](pa_context* c, auto, void* user) {
        return pa_context_get_server_info(c, &onServerInfo, user);
      },
      [&out](const pa_server_info& info) {
        out.sink = text(info.default_sink_name);
        out.source = text(info.default_source_name);
      });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<PulseDevice> PulseClient::sink(const std::string& name) {
  Call call(*this);
  std::optional<PulseDevice> out;
  const bool ok = call.gather<pa_sink_info>(
      [&name](pa_context* c, auto cb, void* user) {
        return pa_context_get_sink_info_by_name(c, name.c_str(), cb, user);
      },
      [&out](const pa_sink_info& info) { out = sinkOf(info); });
  if (!ok) return std::nullopt;
  // The request completed without an entry, so the missing device is reported by name.
  if (!out) call.fail("no sink named " + name);
  return out;
}

std::optional<PulseDevice> PulseClient::source(const std::string& name) {
  Call call(*this);
  std::optional<PulseDevice> out;
  const bool ok = call.gather<pa_source_info>(
      [&name](pa_context* c, auto cb, void* user) {
        return pa_context_get_source_info_by_name(c, name.c_str(), cb, user);
      },
      [&out](const pa_source_info& info) { out = sourceOf(info); });
  if (!ok) return std::nullopt;
  if (!out) call.fail("no source named " + name);
  return out;
}

std::optional<std::vector<PulseDevice>> PulseClient::sinks() {
  Call call(*this);
  std::vector<PulseDevice> out;
  const bool ok = call.gather<pa_sink_info>(
      [](pa_context* c, auto cb, void* user) { return pa_context_get_sink_info_list(c, cb, user); },
      [&out](const pa_sink_info& info) { out.push_back(sinkOf(info)); });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::vector<PulseDevice>> PulseClient::sources() {
  Call call(*this);
  std::vector<PulseDevice> out;
  const bool ok = call.gather<pa_source_info>(
      [](pa_context* c, auto cb, void* user) {
        return pa_context_get_source_info_list(c, cb, user);
      },
      [&out](const pa_source_info& info) { out.push_back(sourceOf(info)); });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::vector<PulseStream>> PulseClient::playbackStreamsOf(int pid) {
  Call call(*this);
  std::vector<PulseStream> out;
  const bool ok = call.gather<pa_sink_input_info>(
      [](pa_context* c, auto cb, void* user) {
        return pa_context_get_sink_input_info_list(c, cb, user);
      },
      [&out, pid](const pa_sink_input_info& info) {
        // Streams without a process id property, or with a non-numeric one, give nullopt and never
        // match `pid`.
        if (intProperty(info.proplist, PA_PROP_APPLICATION_PROCESS_ID) != pid) return;
        out.push_back(
            PulseStream{info.index, pa_cvolume_max(&info.volume), channelsOf(info.volume)});
      });
  if (!ok) return std::nullopt;
  return out;
}

bool PulseClient::setSinkVolume(const std::string& name, std::uint32_t volume) {
  // The current channels are read first, in a Call of their own, so the new volume keeps the
  // balance; a failed read leaves its error.
  const std::optional<PulseDevice> device = sink(name);
  if (!device) return false;
  const pa_cvolume cv = scaled(device->channels, volume);
  return Call(*this).change([&](pa_context* c, auto cb, void* user) {
    return pa_context_set_sink_volume_by_name(c, name.c_str(), &cv, cb, user);
  });
}

bool PulseClient::setSourceVolume(const std::string& name, std::uint32_t volume) {
  const std::optional<PulseDevice> device = source(name);
  if (!device) return false;
  const pa_cvolume cv = scaled(device->channels, volume);
  return Call(*this).change([&](pa_context* c, auto cb, void* user) {
    return pa_context_set_source_volume_by_name(c, name.c_str(), &cv, cb, user);
  });
}

bool PulseClient::setSourceMute(const std::string& name, bool mute) {
  return Call(*this).change([&](pa_context* c, auto cb, void* user) {
    return pa_context_set_source_mute_by_name(c, name.c_str(), mute ? 1 : 0, cb, user);
  });
}

bool PulseClient::setSourcePort(const std::string& name, const std::string& port) {
  return Call(*this).change([&](pa_context* c, auto cb, void* user) {
    return pa_context_set_source_port_by_name(c, name.c_str(), port.c_str(), cb, user);
  });
}

bool PulseClient::setStreamVolume(std::uint32_t index, std::uint32_t volume) {
  std::optional<PulseStream> stream;
  {
    Call call(*this);
    const bool ok = call.gather<pa_sink_input_info>(
        [index](pa_context* c, auto cb, void* user) {
          return pa_context_get_sink_input_info(c, index, cb, user);
        },
        [&stream](const pa_sink_input_info& info) {
          stream = PulseStream{info.index, pa_cvolume_max(&info.volume), channelsOf(info.volume)};
        });
    if (!ok || !stream) return false;
  }
  // Stream channels {65536, 65536} with volume 32768 become {32768, 32768}.
  const pa_cvolume cv = scaled(stream->channels, volume);
  return Call(*this).change([&](pa_context* c, auto cb, void* user) {
    return pa_context_set_sink_input_volume(c, index, &cv, cb, user);
  });
}

}  // namespace media
