/*
 * Installs a libavutil log callback that formats each message of warning level or worse into one
 * line without its line ending and hands it to the media log.
 */
#include "media/codec/codec_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "media/log/media_log.h"

namespace media {

namespace {

constexpr MediaLogger kLog{"libav"};

void forward(void* avcl, int level, const char* fmt, va_list args) {
  if (level > AV_LOG_WARNING) return;
  char text[512];
  int prefix = 1;
  av_log_format_line(avcl, level, fmt, args, text, sizeof text, &prefix);
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Errors and worse go to the error log; warnings go only to debug.
  if (level <= AV_LOG_ERROR) {
    kLog.error(line);
  } else {
    kLog.debug(line);
  }
}

}  // namespace

void routeCodecLogToMediaLog() {
  // call_once installs the callback a single time, even when several codec objects make their
  // first calls concurrently.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(forward); });
}

}  // namespace media
