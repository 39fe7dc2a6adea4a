/*
 * Formats "[component] text", so "pulse" and "ready" give "[pulse] ready", for the media log's
 * error or info level.
 */
#include "media/av_log.h"

#include <string>

#include "media/media_log.h"

namespace media {
namespace {

std::string line(std::string_view component, std::string_view text) {
  std::string out;
  // Three extra bytes cover "[" and "] ".
  out.reserve(component.size() + text.size() + 3);
  out.append("[").append(component).append("] ").append(text);
  return out;
}

}  // namespace

void avLogError(std::string_view component, std::string_view text) {
  logError(line(component, text));
}

void avLogInfo(std::string_view component, std::string_view text) {
  logInfo(line(component, text));
}

}  // namespace media
