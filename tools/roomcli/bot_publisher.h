#pragma once
// What a bot on a mic publishes: the camera (the synthetic test pattern when
// ROOMCLIENT_TEST_CAMERA=1, else the first camera listed) and a 440 Hz tone for its sound,
// through the media library's publisher under the name the room server granted, with the
// publish key that came with it.

#include <memory>
#include <string>
#include <vector>

#include "session/mic/mic_view.h"

namespace media {
class RtmpPublish;
}

namespace roomcli {

class BotPublisher final : public session::MicPublisher {
 public:
  BotPublisher();
  ~BotPublisher() override;
  void start(const std::vector<std::string>& servers, const std::string& stream) override;
  void stop() override;

 private:
  std::unique_ptr<media::RtmpPublish> publish_;
};

}  // namespace roomcli
