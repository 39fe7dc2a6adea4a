#include "config/video_cfg.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/ini_file.h"

namespace config {

bool VideoCfg::isLowLatencyTuning(std::string_view value) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!value.empty() && blank(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && blank(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Only the library defaults are asked for by name: anything else keeps the shipped
  // low-latency setting rather than a second of delay nobody chose.
  return lower != kEncoderTuningDefault;
}

VideoCfg VideoCfg::read(const std::filesystem::path& configFile) {
  VideoCfg cfg;
  const base::IniFile ini(configFile);
  if (const auto value = ini.value(kVideoSection, kEncoderTuningKey)) cfg.lowLatencyEncoder = isLowLatencyTuning(*value);
  return cfg;
}

}  // namespace config
