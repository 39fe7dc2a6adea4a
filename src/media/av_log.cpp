#include "media/av_log.h"

#include <string>

#if __has_include("media/media_log.h")
#include "media/media_log.h"
#define RC_HAVE_MEDIA_LOG 1
#else
#include <cstdio>
#endif

namespace media {
namespace {

std::string line(std::string_view component, std::string_view text) {
  std::string out;
  out.reserve(component.size() + text.size() + 3);
  out.append("[").append(component).append("] ").append(text);
  return out;
}

}  // namespace

#ifdef RC_HAVE_MEDIA_LOG
void avLogError(std::string_view component, std::string_view text) {
  logError(line(component, text));
}
void avLogInfo(std::string_view component, std::string_view text) {
  logInfo(line(component, text));
}
#else
// Until the media log is part of the build, the lines go to stderr.
void avLogError(std::string_view component, std::string_view text) {
  std::fprintf(stderr, "%s\n", line(component, text).c_str());
}
void avLogInfo(std::string_view component, std::string_view text) {
  std::fprintf(stderr, "%s\n", line(component, text).c_str());
}
#endif

}  // namespace media
