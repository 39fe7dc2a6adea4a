#pragma once
// The playing side of one AV panel, without widgets: the RTMP player of a remote stream
// (RtmpLive), the sound player its sound goes to (an AudioPlay of the process-wide
// AudioPlayManage) and the recorder that keeps what is read (FlvRecorder), or the own
// publisher's stream while the panel shows the own mic. The panel only draws: pictures go
// to the sink it gives, and it reads the sound's spectrum for its level meter.
//
// Used from one thread (the user interface's); the pictures and the sound run on the
// stream's decoding thread, the recorder is fed on its network thread (or the own
// publisher's encoder thread) and writes on a thread of its own.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "media/core/audio_fft_data.h"
#include "media/core/media_callback.h"

namespace media {

class AudioPlay;
class FlvRecorder;
class RtmpLive;
class RtmpPublish;

class StreamPlayer {
 public:
  StreamPlayer();
  // Stops the stream and the sound; a running recording is finished and dropped unkept
  // unless finishRecording() came first.
  ~StreamPlayer();
  StreamPlayer(const StreamPlayer&) = delete;
  StreamPlayer& operator=(const StreamPlayer&) = delete;

  // Where the decoded pictures go (any thread, 320 × 240 bottom-up DIBs); set before play().
  void setPictureSink(DataCallback sink);

  // Plays `streamName` from the first of `servers` that answers, after stopping what played
  // before; false (nothing plays) without servers.
  bool play(const std::vector<std::string>& servers, const std::string& streamName);
  // Stops the stream and its sound (a recording of it is finished first by the caller).
  void stop();
  bool playing() const { return live_ != nullptr; }

  // The stream's sound on output device `outputDevice`; nothing while no stream plays or
  // sound plays already. Throws AudioOutputError when the device cannot be opened.
  void startSound(int outputDevice);
  // Frees the sound player. Whoever was lent its spectrum gives it back first.
  void stopSound();
  bool soundPlaying() const { return sound_ != nullptr; }
  // The sound's spectrum for a level meter; null without sound.
  const AudioFftData* spectrum() const;

  // The own publisher, whose encoded stream a recording keeps while no remote stream plays
  // (borrowed: pass nullptr before it goes).
  void recordFrom(RtmpPublish* publisher);
  // Starts keeping what is read into a working file beside `file`; false when nothing plays
  // or it cannot be created.
  bool startRecording(const std::filesystem::path& file);
  struct Recording {
    std::filesystem::path file;  // the finished recording; empty when none was made
    std::size_t pictures = 0;
    std::string error;  // why `file` could not be made although there were pictures
  };
  // Ends the recording and turns the working file into `file` (no re-encoding).
  Recording finishRecording();
  bool recording() const;
  std::size_t recordedPictures() const;

 private:
  DataCallback pictureSink_;
  std::unique_ptr<RtmpLive> live_;
  AudioPlay* sound_ = nullptr;  // owned by AudioPlayManage
  // Shared with the feeding threads' callbacks, which may outlive a replaced source by a call.
  std::shared_ptr<FlvRecorder> recorder_;
  RtmpPublish* ownStream_ = nullptr;
  std::filesystem::path recordingFile_;
  std::filesystem::path recordingTemp_;
};

}  // namespace media
