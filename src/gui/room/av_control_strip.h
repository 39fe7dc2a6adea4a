#pragma once
// The room's microphone control strip: the microphone button with its menu of microphone
// kinds, the private-microphone button, the microphone and mute switches, the output and
// microphone volume sliders, the manage menu and the two buttons that open the
// "音视频配置" dialog on its audio or video page.
//
// How the room window sets it up:
//   auto* strip = new gui::room::AvControlStrip(this, audioSet, programFolder);
//   strip->setAllowedKinds(rights.micKinds);          // from RoomView::setControlRights
//   strip->setRoomSettingsAllowed(rights.roomSettings);
//   connect(strip, &AvControlStrip::micKindChosen, ...);  // taking a microphone, etc.
// Taking or leaving a microphone is the room's business: the strip only reports the choice.

#include <QWidget>
#include <cstdint>
#include <filesystem>

class QAction;
class QActionGroup;
class QMenu;
class QSlider;
class QToolButton;

namespace media {
class AudioSet;
}

namespace gui::room {

// Microphone kinds as the room sends them; 0 leaves the microphone.
inline constexpr int kMicKindCount = 7;
const char* micKindText(int kind);
// Kind k is offered when bit k of the rights mask is set; leaving is always offered.
bool micKindOffered(std::uint8_t mask, int kind);

class AvControlStrip : public QWidget {
  Q_OBJECT
 public:
  AvControlStrip(QWidget* parent, media::AudioSet& audioSet, std::filesystem::path programFolder);

  void setAllowedKinds(std::uint8_t mask);
  void setRoomSettingsAllowed(bool allowed);
  bool recordAllowed() const;
  bool micClosed() const { return micClosed_; }
  bool muted() const { return muted_; }

  QMenu* kindMenu() const { return kindMenu_; }
  QMenu* manageMenu() const { return manageMenu_; }
  QToolButton* micButton() const { return micButton_; }
  QToolButton* privateMicButton() const { return privateMicButton_; }
  QToolButton* micSwitchButton() const { return micSwitch_; }
  QToolButton* muteButton() const { return muteSwitch_; }
  QToolButton* audioSettingsButton() const { return audioSettings_; }
  QToolButton* videoSettingsButton() const { return videoSettings_; }
  QSlider* outputSlider() const { return outputSlider_; }
  QSlider* microphoneSlider() const { return microphoneSlider_; }
  QAction* roomSettingsAction() const { return roomSettingsAction_; }
  QAction* allowRecordAction() const { return allowRecordAction_; }

 Q_SIGNALS:
  void micKindChosen(int kind);
  void micSwitched(bool micClosed);
  void muteSwitched(bool muted);
  void myPrivateMic();
  void roomSettings();
  // "允许录像" or "禁止录像" was chosen: whether others may record the own video.
  void recordAllowedChanged(bool allowed);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setMicClosed(bool closed);
  void setMuted(bool muted);
  void decorate(QToolButton* button, const QString& icon, const QString& hint, const QString& fallback);
  void openSettings(bool videoPage);

  media::AudioSet& audioSet_;
  std::filesystem::path programFolder_;
  bool micClosed_ = true;
  bool muted_ = false;
  QToolButton* micButton_ = nullptr;
  QMenu* kindMenu_ = nullptr;
  QAction* kindActions_[kMicKindCount] = {};
  QToolButton* privateMicButton_ = nullptr;
  QToolButton* micSwitch_ = nullptr;
  QToolButton* muteSwitch_ = nullptr;
  QToolButton* manageButton_ = nullptr;
  QMenu* manageMenu_ = nullptr;
  QAction* roomSettingsAction_ = nullptr;
  QAction* allowRecordAction_ = nullptr;
  QToolButton* audioSettings_ = nullptr;
  QToolButton* videoSettings_ = nullptr;
  QSlider* outputSlider_ = nullptr;
  QSlider* microphoneSlider_ = nullptr;
};

}  // namespace gui::room
