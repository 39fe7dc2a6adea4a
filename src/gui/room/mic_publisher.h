#pragma once
// The own mic's publisher in the room window. Every grant from the room server comes with a
// fresh stream name, so each start() makes a new RtmpPublish from the program's camera
// setup and each stop() frees it. The panel that shows the own mic borrows the publisher's
// preview frames, microphone spectrum and encoded stream (for its record button); all are
// handed back before the publisher goes.
//
// Threads: start, stop, showOn and the switches run on the UI thread; the preview frames
// arrive on the camera thread and only reach the panel's thread-safe frame sink.

#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/room/av_own_stream.h"
#include "media/core/capture_source.h"
#include "media/core/media_callback.h"
#include "session/mic/mic_view.h"

namespace media {
class RtmpPublish;
}

namespace gui::room {

class AvPanel;

class OwnMicPublisher final : public session::MicPublisher {
 public:
  // `bitrateKbps` is read when a mic is taken (the login reply may change it meanwhile).
  OwnMicPublisher(std::filesystem::path programFolder, std::function<int()> bitrateKbps,
                  media::CaptureFactory devices);
  ~OwnMicPublisher() override;
  OwnMicPublisher(const OwnMicPublisher&) = delete;
  OwnMicPublisher& operator=(const OwnMicPublisher&) = delete;

  void start(const std::vector<std::string>& servers, const std::string& stream) override;
  void stop() override;

  // The panel that shows the own mic now (nullptr: none): it gets the preview, the spectrum,
  // the stream to record and the note when there is no camera.
  void showOn(AvPanel* panel);
  // The own panel's sound and picture switches.
  void setAudioEnabled(bool on);
  void setVideoEnabled(bool on);

  bool running() const { return publish_ != nullptr; }
  // What it publishes: the grant's name with its publish key ("NAME?key=K").
  const std::string& streamName() const { return stream_; }
  bool cameraAvailable() const { return setup_.camera.has_value(); }
  // Why the last start published nothing (an encoder would not open); empty when it runs.
  const QString& problem() const { return problem_; }

 private:
  // Where the camera thread's preview frames go; swapped on the UI thread.
  class PreviewTarget {
   public:
    void set(media::DataCallback sink);
    void deliver(const std::uint8_t* data, std::size_t size);

   private:
    std::mutex lock_;
    media::DataCallback sink_;
  };

  void lendTo(AvPanel* panel);
  // The panel lets go of the spectrum and the stream it was lent (a recording of the own mic
  // ends and is saved).
  void takeBackFrom(AvPanel* panel);

  std::filesystem::path programFolder_;
  std::function<int()> bitrateKbps_;
  media::CaptureFactory devices_;
  OwnStreamSetup setup_;
  std::string stream_;
  QString problem_;
  bool audioOn_ = true;
  bool videoOn_ = true;
  std::shared_ptr<PreviewTarget> preview_ = std::make_shared<PreviewTarget>();
  QPointer<AvPanel> panel_;
  std::unique_ptr<media::RtmpPublish> publish_;
};

}  // namespace gui::room
