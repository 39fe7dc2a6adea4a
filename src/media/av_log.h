#pragma once
// Log lines of the capture and audio code. They go to the media log; the prefix names the
// component so that a line can be traced to its source.

#include <string_view>

namespace media {

void avLogError(std::string_view component, std::string_view text);
void avLogInfo(std::string_view component, std::string_view text);

}  // namespace media
