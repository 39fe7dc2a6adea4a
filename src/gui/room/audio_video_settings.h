#pragma once
// The "音视频配置" dialog: recording and output devices, the recording inputs and volumes,
// the sound effects of the remote microphones (equaliser and reverb), and the camera with a
// preview. One at a time: showAudioVideoSettings() brings the open one forward.
//
// How the room window uses it: the control strip opens it; nothing to set up.
// The choices are kept in the program folder's Config.ini by media::AudioConfig.

#include <QDialog>
#include <array>
#include <filesystem>
#include <memory>

#include "media/audio/audio_config.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;

namespace media {
class VideoCaptureThread;
}

namespace gui::room {

class AvPicture;

inline constexpr const char* kDefaultDeviceItem = "Windows默认设备";
inline constexpr const char* kNoCameraItem = "无";

class AudioVideoSettings : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kAudioPage = 0;
  static constexpr int kVideoPage = 1;
  static constexpr int kBands = 8;
  // The recording input rows: line in, microphone, analogue mix.
  static constexpr int kInputRows = 3;

  AudioVideoSettings(QWidget* parent, std::filesystem::path programFolder);
  ~AudioVideoSettings() override;

  void showPage(int page);

  QTabWidget* pages() const { return pages_; }
  QComboBox* inputList() const { return inputList_; }
  QComboBox* outputList() const { return outputList_; }
  QCheckBox* inputCheck(int row) const { return inputChecks_[static_cast<std::size_t>(row)]; }
  QSlider* inputSlider(int row) const { return inputSliders_[static_cast<std::size_t>(row)]; }
  QSlider* outputVolume() const { return outputVolume_; }
  QLabel* moreSettings() const { return moreSettings_; }
  QLabel* status() const { return status_; }
  QCheckBox* effects() const { return effects_; }
  QSlider* bandSlider(int band) const { return bandSliders_[static_cast<std::size_t>(band)]; }
  QSlider* reverbSlider() const { return reverb_; }
  QPushButton* resetButton() const { return reset_; }
  QListWidget* cameraList() const { return cameras_; }
  AvPicture* preview() const { return preview_; }
  bool previewRunning() const { return capture_ != nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* buildAudioPage();
  QWidget* buildVideoPage();
  void fillDeviceLists();
  void chooseInput(int item);
  void chooseOutput(int item);
  void refreshInputs();
  void applyEffects(bool on);
  void resetEffects();
  void startVolumeControl();
  void fillCameras();
  void chooseCamera(int item);
  void stopPreview();
  void say(const QString& text);

  std::filesystem::path programFolder_;
  media::AudioConfig config_;
  QTabWidget* pages_ = nullptr;
  QComboBox* inputList_ = nullptr;
  QComboBox* outputList_ = nullptr;
  std::array<QCheckBox*, kInputRows> inputChecks_{};
  std::array<QSlider*, kInputRows> inputSliders_{};
  QSlider* outputVolume_ = nullptr;
  QLabel* moreSettings_ = nullptr;
  QLabel* status_ = nullptr;
  QCheckBox* effects_ = nullptr;
  std::array<QSlider*, kBands> bandSliders_{};
  std::array<QLabel*, kBands> bandLabels_{};
  QSlider* reverb_ = nullptr;
  QPushButton* reset_ = nullptr;
  QListWidget* cameras_ = nullptr;
  QLabel* cameraHint_ = nullptr;
  AvPicture* preview_ = nullptr;
  std::unique_ptr<media::VideoCaptureThread> capture_;
  bool filling_ = false;  // lists being filled: selections are not choices of the user
};

// Creates the dialog when none is open, selects the page and shows it on top.
AudioVideoSettings* showAudioVideoSettings(const std::filesystem::path& programFolder, bool videoPage);
// The open dialog, or nullptr.
AudioVideoSettings* openAudioVideoSettings();

}  // namespace gui::room
