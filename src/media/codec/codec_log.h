#pragma once
// libavcodec and libswscale print their complaints about bad input to stderr; in this
// program they go to the media log instead. Installed once by every codec object.

namespace media {

void routeCodecLogToMediaLog();

}  // namespace media
