#pragma once
// One AV panel of the room: the picture of the user on a microphone place with his nick,
// role picture and microphone time, his sound, and a tool strip (snapshot, recording,
// picture and sound switches, zoom, close or return) shown while the mouse is over it. The
// panel draws; what it plays, hears and records is its media::StreamPlayer's.
//
// How the room sets it up (MicPanels wires every panel it is given):
//   auto* panel = new gui::room::AvPanel(parent, programFolder);
//   panel->setObjectName("AVRecv0");                     // or "AVRecvPri_<user id>", mode 2
//   panel->setRtmpServersSource([&] { return session.mediaServers(); });   // 20201's list
//   panel->setRolePictureSource([&](std::uint32_t id) { return rolePictureOf(id); });
//   panel->setHomeBounds(QRect(x, y, 222, 201));
//   connect(panel, &AvPanel::closeRequested, ...);       // and the other signals
// A remote user: assign(id, nick, false), then openStream(name); the own microphone:
// assign(id, nick, true), then the publisher's preview goes to frameCallback(), its
// spectrum to setOwnSpectrum() and the publisher itself to setOwnStream() (what the record
// button keeps). clear() empties the panel again. The role picture file is the one
// rolePictureFile() (av_layout.h) names; the tool icons are Picture/AV's, and a letter
// stands in for an icon whose file is missing.

#include <QElapsedTimer>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/core/audio_fft_data.h"
#include "media/core/media_callback.h"
#include "media/playback/stream_player.h"

class QLabel;
class QMenu;
class QToolButton;

namespace media {
class RtmpPublish;
}  // namespace media

namespace gui::room {

class AvPicture;

// Texts the panel shows when it has nothing to show.
inline constexpr const char* kNoCameraNotice =
    "没有可用的摄像头，别人只能听到你的声音。接好摄像头后，在“音视频配置”的视频页选择它。";
inline constexpr const char* kPictureOffNotice = "视频已关闭，点上方的摄像机按钮重新打开。";
inline constexpr const char* kNoServersNotice = "房间没有给出视频服务器，暂时无法观看。请稍后重新进入房间。";

class AvPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPrivateMode = 2;

  AvPanel(QWidget* parent, std::filesystem::path programFolder);
  ~AvPanel() override;

  void setRtmpServersSource(std::function<std::vector<std::string>()> source);
  void setRolePictureSource(std::function<QString(std::uint32_t userId)> source);

  void assign(std::uint32_t userId, const QString& nick, bool isSelf);
  void openStream(const std::string& streamName);
  void stopStream();
  void clear();
  void setAudio(bool on);
  void setVideo(bool on);
  // The own microphone's spectrum (borrowed: pass nullptr before it goes away).
  void setOwnSpectrum(const media::AudioFftData* source);
  // The own publisher, whose encoded stream the record button keeps (borrowed: pass nullptr
  // before it goes away; a recording running then is finished and saved).
  void setOwnStream(media::RtmpPublish* publisher);
  // The own panel without a camera to publish from: it says so instead of a picture.
  void setOwnCameraAvailable(bool available);
  // Frames (320 × 240 bottom-up DIBs) from any thread: the own camera preview.
  media::DataCallback frameCallback() const;
  void setMicTime(std::uint32_t ms);
  void setMode(int mode);
  // 2: a private panel; a public one is 0 while its mic is open and 1 while it is closed.
  int mode() const { return mode_; }
  void setHomeBounds(const QRect& bounds);
  void zoom(bool zoomIn);
  void returnHome();

  // Snapshot of the picture into the album; the file, or empty when there is no picture.
  QString takeSnapshot();
  // Recording another user needs his consent through the room: until the room allows it,
  // the record button only asks for it (recordingConsentWanted). The own panel records the
  // own publisher's stream without asking.
  void setRecordingAllowed(bool allowed) { recordingAllowed_ = allowed; }
  bool startRecording();
  // Ends the recording and turns it into the album's file; its path, or empty on failure.
  QString stopRecording();
  bool recording() const;
  // Pictures written into the running recording so far.
  std::size_t recordedPictures() const;

  bool isSelf() const { return isSelf_; }
  std::uint32_t userId() const { return userId_; }
  bool occupied() const { return occupied_; }
  bool audioOn() const { return audioOn_; }
  bool videoOn() const { return videoOn_; }
  bool streamPlaying() const { return stream_.playing(); }
  bool soundPlaying() const { return stream_.soundPlaying(); }
  const std::string& streamName() const { return streamName_; }
  QString albumFolder() const;
  AvPicture* picture() const { return picture_; }
  QWidget* toolStrip() const { return toolStrip_; }
  QToolButton* snapshotButton() const { return snapshotButton_; }
  QToolButton* recordButton() const { return recordButton_; }
  QToolButton* videoButton() const { return videoButton_; }
  QToolButton* audioButton() const { return audioButton_; }
  QToolButton* zoomInButton() const { return zoomInButton_; }
  QToolButton* zoomOutButton() const { return zoomOutButton_; }
  QToolButton* closeButton() const { return closeButton_; }
  // The caption's menu button and the menu it opens (the picture's context menu too).
  QToolButton* menuButton() const { return menuButton_; }
  QMenu* contextMenu() const { return menu_; }
  QString nickText() const;
  // The role picture the caption shows (null when it shows none).
  QPixmap rolePicture() const;
  QString micTimeShown() const;

 Q_SIGNALS:
  void audioEnabled(bool on);
  void videoEnabled(bool on);
  void closeRequested(std::uint32_t userId);
  void giveGiftClicked(std::uint32_t userId);
  void quickGiftClicked(std::uint32_t userId, QPoint at);
  void chatWith(std::uint32_t userId);
  void giftMenu(std::uint32_t userId);
  void showInfo(std::uint32_t userId);
  void holdOff(std::uint32_t userId);
  void addMicTime(std::uint32_t userId);
  void recordingConsentWanted(std::uint32_t userId);
  void snapshotSaved(const QString& file);
  void recordingSaved(const QString& file);
  // A stream or its sound could not be played; the text says what to do.
  void problem(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* toolButton();
  void setIcon(QToolButton* button, const QString& icon, const QString& hint, const QString& fallback);
  void buildMenu();
  void startPlayer();
  void freePlayer();
  void everyTick();
  void updateNotice();
  void layoutCaption();
  void showProblem(const QString& text);
  QString finishRecording(bool announce);
  QString freeAlbumPath(const QString& extension) const;
  QString picturePath(const QString& name) const;

  std::filesystem::path programFolder_;
  std::function<std::vector<std::string>()> rtmpServers_;
  std::function<QString(std::uint32_t)> rolePicture_;

  bool isSelf_ = false;
  std::uint32_t userId_ = 0;
  bool occupied_ = false;
  QString nick_;
  int mode_ = 0;
  QRect home_;
  std::string streamName_;
  bool audioOn_ = true;
  bool videoOn_ = true;
  bool ownCameraAvailable_ = true;
  bool recordingAllowed_ = false;
  QString problem_;
  const media::AudioFftData* ownSpectrum_ = nullptr;
  media::RtmpPublish* ownStream_ = nullptr;

  // The stream, its sound and its recorder; the panel draws what it plays.
  media::StreamPlayer stream_;
  QElapsedTimer sinceFrame_;
  std::uint64_t framesAtCheck_ = 0;

  AvPicture* picture_ = nullptr;
  QWidget* toolStrip_ = nullptr;
  QToolButton* snapshotButton_ = nullptr;
  QToolButton* recordButton_ = nullptr;
  QToolButton* videoButton_ = nullptr;
  QToolButton* audioButton_ = nullptr;
  QToolButton* zoomInButton_ = nullptr;
  QToolButton* zoomOutButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QWidget* caption_ = nullptr;
  QLabel* roleLabel_ = nullptr;
  QLabel* nickLabel_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QToolButton* giftButton_ = nullptr;
  QToolButton* quickGiftButton_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QTimer timer_;

  // Dragging: where the press was and what the drag does.
  enum class Drag { None, Move, Size };
  Drag drag_ = Drag::None;
  Qt::Edges dragEdges_;
  QPoint dragStart_;
  QRect dragGeometry_;
};

}  // namespace gui::room
