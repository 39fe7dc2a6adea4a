/*
 * Ties one remote RTMP stream, its sound and a single recorder together. play() sends the stream's
 * decoded pictures to the sink and its raw bytes to the recorder, and startSound() sends its sound
 * to a player. recordFrom() can attach an own publisher as a second source for the same recorder.
 * A recording goes to a working FLV file beside the chosen name, and finishRecording() remuxes it
 * into the kept file.
 */
#include "media/playback/stream_player.h"

#include <system_error>

#include "media/audio/audio_play_manage.h"
#include "media/rtmp/flv_recorder.h"
#include "media/rtmp/flv_remux.h"
#include "media/rtmp/rtmp_live.h"
#include "media/rtmp/rtmp_publish.h"

namespace media {

// The recorder lives as long as the player, whichever source feeds it.
StreamPlayer::StreamPlayer() : recorder_(std::make_shared<FlvRecorder>()) {}

StreamPlayer::~StreamPlayer() {
  // Both sources are detached before the recorder stops, so nothing feeds it afterwards; the
  // working file is then deleted, not remuxed.
  recordFrom(nullptr);
  stop();
  if (recording()) {
    recorder_->stop();
    std::error_code ignored;
    std::filesystem::remove(recordingTemp_, ignored);
  }
}

void StreamPlayer::setPictureSink(DataCallback sink) {
  pictureSink_ = std::move(sink);
  // Also rewires a stream that already plays.
  if (live_) live_->setOnVideo(pictureSink_);
}

bool StreamPlayer::play(const std::vector<std::string>& servers, const std::string& streamName) {
  stop();
  if (servers.empty() || streamName.empty()) return false;
  live_ = std::make_unique<RtmpLive>();
  live_->setOnVideo(pictureSink_);
  // The callback holds its own reference to the recorder, so a call still running on the network
  // thread cannot outlive it.
  live_->setOnStreamBytes([recorder = recorder_](const std::uint8_t* data, std::size_t size) {
    recorder->feed(data, size);
  });
  live_->start(servers, streamName);
  return true;
}

void StreamPlayer::stop() {
  if (live_) {
    live_->stop();
    live_.reset();
  }
  stopSound();
}

void StreamPlayer::startSound(int outputDevice) {
  if (sound_ != nullptr || !live_) return;
  sound_ = AudioPlayManage::instance().createPlayer(outputDevice);
  AudioPlay* sound = sound_;
  // Only the raw pointer is captured; stopSound() clears this callback before it frees the player.
  live_->setOnAudio([sound](const std::uint8_t* data, std::size_t size) { sound->putData(data, size); });
}

void StreamPlayer::stopSound() {
  if (sound_ == nullptr) return;
  // Waits for a running sound callback, so the player is never freed under it.
  if (live_) live_->setOnAudio({});
  AudioPlayManage::instance().freePlayer(sound_);
}

const AudioFftData* StreamPlayer::spectrum() const { return sound_; }

void StreamPlayer::recordFrom(RtmpPublish* publisher) {
  if (publisher == ownStream_) return;
  // Waits for a running hand-over, so the old publisher never feeds the recorder again.
  if (ownStream_) ownStream_->setOnStreamBytes({});
  ownStream_ = publisher;
  if (ownStream_) {
    ownStream_->setOnStreamBytes(
        [recorder = recorder_](const std::uint8_t* data, std::size_t size) { recorder->feed(data, size); });
  }
}

bool StreamPlayer::startRecording(const std::filesystem::path& file) {
  // Needs a source to record from and no recording already running.
  if ((!live_ && !ownStream_) || recording()) return false;
  recordingFile_ = file;
  // Example: "clip.avi" gives the working file "clip.avi.flv"; remuxFlv later picks the container
  // from the extension of "clip.avi".
  recordingTemp_ = file.string() + ".flv";
  return recorder_->start(recordingTemp_);
}

StreamPlayer::Recording StreamPlayer::finishRecording() {
  Recording done;
  if (!recording()) return done;
  done.pictures = recorder_->stop();
  // Without a single picture nothing is remuxed and `file` stays empty; the working file is
  // deleted either way.
  if (done.pictures > 0 && remuxFlv(recordingTemp_, recordingFile_, done.error)) done.file = recordingFile_;
  std::error_code ignored;
  std::filesystem::remove(recordingTemp_, ignored);
  return done;
}

bool StreamPlayer::recording() const { return recorder_->recording(); }
std::size_t StreamPlayer::recordedPictures() const { return recorder_->videoTagsWritten(); }

}  // namespace media
