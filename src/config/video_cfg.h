#pragma once
// [Video] settings of the program-wide Config.ini that decide how the own camera is
// encoded. EncoderTuning=lowlatency (the shipped value, also what an absent or unknown
// value means) sends each picture as soon as it is taken; EncoderTuning=default keeps the
// encoder library's own settings (look-ahead and B-frames: better pictures per bit,
// about a second later).

#include <filesystem>
#include <string_view>

namespace config {

inline constexpr std::string_view kVideoSection = "Video";
inline constexpr std::string_view kEncoderTuningKey = "EncoderTuning";
inline constexpr std::string_view kEncoderTuningLowLatency = "lowlatency";
inline constexpr std::string_view kEncoderTuningDefault = "default";

struct VideoCfg {
  bool lowLatencyEncoder = true;

  // `configFile` is the program folder's "Config.ini"; a missing file gives the defaults.
  static VideoCfg read(const std::filesystem::path& configFile);
  // The value as written in the file, case and surrounding blanks ignored.
  static bool isLowLatencyTuning(std::string_view value);
};

}  // namespace config
