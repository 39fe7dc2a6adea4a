/*
 * Holds the one audio/video settings window. showAudioVideoSettings creates it when none exists
 * and tracks it with a QPointer, which nulls itself once the dialog deletes itself on close. The
 * audio page reads and writes devices and volumes through config_, built on Config.ini in the
 * program folder, while the equaliser and reverb write straight to the AudioPlayManage singleton.
 * filling_ is raised while the code sets widgets itself, so their change signals do not write
 * those values back. The video page relists cameras on each visit and runs a capture thread into
 * the preview while a camera is chosen; leaving the page, closing and destruction stop it.
 */
#include "gui/room/audio_video_settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/clock.h"
#include "gui/room/av_picture.h"
#include "gui/throttled_setter.h"
#include "media/audio/audio_play_manage.h"
#include "media/audio/audio_volumes.h"
#include "media/audio/volume_control.h"
#include "media/video/camera_choice.h"
#include "media/video/video_capture.h"

namespace gui::room {

namespace {

// A function-local static, created on first use and shared by both lookup functions.
QPointer<AudioVideoSettings>& current() {
  static QPointer<AudioVideoSettings> dialog;
  return dialog;
}

struct InputRow {
  std::uint32_t kind;
  const char* caption;
};
constexpr InputRow kInputs[AudioVideoSettings::kInputRows] = {
    {media::kInputLineIn, "线路输入"}, {media::kInputMicrophone, "麦克风"}, {media::kInputAnalogueMix, "混音"}};
// One name per equaliser slider, in band order.
constexpr const char* kBandNames[AudioVideoSettings::kBands] = {"125", "250", "500", "1K", "2K", "4K", "8K", "16K"};
constexpr std::size_t kMaxCameras = 10;
constexpr int kPreviewFps = 15;

}  // namespace

// The dialog has no parent and deletes itself on close, so a call after closing builds a fresh
// one.
AudioVideoSettings* showAudioVideoSettings(const std::filesystem::path& programFolder, bool videoPage) {
  if (current().isNull()) {
    auto* dialog = new AudioVideoSettings(nullptr, programFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    current() = dialog;
  }
  AudioVideoSettings* dialog = current().data();
  // Calling showPage even when the page is already current refreshes the camera list.
  dialog->showPage(videoPage ? AudioVideoSettings::kVideoPage : AudioVideoSettings::kAudioPage);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

// Null when no dialog is open.
AudioVideoSettings* openAudioVideoSettings() { return current().data(); }

// config_ is built from programFolder_, so programFolder_ must be declared before it in the class.
AudioVideoSettings::AudioVideoSettings(QWidget* parent, std::filesystem::path programFolder)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      programFolder_(std::move(programFolder)),
      config_(programFolder_ / "Config.ini") {
  setWindowTitle(tr("音视频配置"));
  pages_ = new QTabWidget(this);
  pages_->addTab(buildAudioPage(), tr("音频"));
  pages_->addTab(buildVideoPage(), tr("视频"));
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  auto* close = new QPushButton(tr("关闭"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(status_);
  layout->addWidget(close, 0, Qt::AlignRight);
  // Runs after both pages exist, because it fills their widgets and sets their slider values.
  fillDeviceLists();
  // Entering the video page relists cameras, and leaving it releases the camera.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == kVideoPage) {
      fillCameras();
    } else {
      stopPreview();
    }
  });
}

// Ends the capture before the preview widgets go.
AudioVideoSettings::~AudioVideoSettings() { stopPreview(); }

void AudioVideoSettings::say(const QString& text) { status_->setText(text); }

QWidget* AudioVideoSettings::buildAudioPage() {
  auto* page = new QWidget;
  auto* devices = new QGroupBox(tr("设备"), page);
  auto* grid = new QGridLayout(devices);
  inputList_ = new QComboBox(devices);
  outputList_ = new QComboBox(devices);
  grid->addWidget(new QLabel(tr("录音设备"), devices), 0, 0);
  grid->addWidget(inputList_, 0, 1, 1, 2);
  for (int row = 0; row < kInputRows; ++row) {
    auto* check = new QCheckBox(tr(kInputs[row].caption), devices);
    auto* slider = new QSlider(Qt::Horizontal, devices);
    slider->setRange(0, 100);
    grid->addWidget(check, row + 1, 1);
    grid->addWidget(slider, row + 1, 2);
    inputChecks_[static_cast<std::size_t>(row)] = check;
    inputSliders_[static_cast<std::size_t>(row)] = slider;
    const std::uint32_t kind = kInputs[row].kind;
    // clicked fires only on user action, so refreshInputs' setChecked does not land here.
    // Re-reading afterwards shows the actual state even when the switch failed.
    connect(check, &QCheckBox::clicked, this, [this, kind](bool on) {
      if (!config_.setInputEnabled(kind, on)) say(tr("没能切换这个录音输入：%1").arg(QString::fromStdString(config_.lastError())));
      refreshInputs();
    });
    // A drag sends the sound server a value per 50 ms, ending on the slider's own.
    auto* volume = new gui::ThrottledSetter(this, base::SystemClock::instance(),
                                            [this, kind](int percent) { config_.setInputVolume(kind, percent); });
    // Values set by refreshInputs, and sliders disabled for an input the device lacks, are not
    // sent.
    connect(slider, &QSlider::valueChanged, this, [this, volume, slider](int percent) {
      if (!filling_ && slider->isEnabled()) volume->set(percent);
    });
  }
  grid->addWidget(new QLabel(tr("播放设备"), devices), 4, 0);
  grid->addWidget(outputList_, 4, 1, 1, 2);
  outputVolume_ = new QSlider(Qt::Horizontal, devices);
  outputVolume_->setRange(0, 100);
  grid->addWidget(new QLabel(tr("播放音量"), devices), 5, 1);
  grid->addWidget(outputVolume_, 5, 2);
  moreSettings_ = new QLabel(QStringLiteral("<a href=\"more\">%1</a>").arg(tr("更多设置")), devices);
  moreSettings_->setTextFormat(Qt::RichText);
  grid->addWidget(moreSettings_, 6, 2, Qt::AlignRight);
  // clear and addItem during filling also change the index, so those changes are ignored.
  connect(inputList_, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!filling_) chooseInput(item);
  });
  connect(outputList_, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!filling_) chooseOutput(item);
  });
  auto* outputSetter = new gui::ThrottledSetter(this, base::SystemClock::instance(),
                                                [this](int percent) { config_.setOutputVolume(percent); });
  connect(outputVolume_, &QSlider::valueChanged, this, [this, outputSetter](int percent) {
    if (!filling_) outputSetter->set(percent);
  });
  connect(moreSettings_, &QLabel::linkActivated, this, [this] { startVolumeControl(); });

  auto* sound = new QGroupBox(tr("音效"), page);
  auto* eq = new QGridLayout(sound);
  media::AudioPlayManage& manage = media::AudioPlayManage::instance();
  effects_ = new QCheckBox(tr("开启音效"), sound);
  effects_->setChecked(manage.eqEnabled());
  eq->addWidget(effects_, 0, 0, 1, 4);
  for (int band = 0; band < kBands; ++band) {
    auto* slider = new QSlider(Qt::Vertical, sound);
    slider->setRange(-15, 15);
    slider->setValue(manage.getBandGain(band));
    slider->setEnabled(manage.eqEnabled());
    auto* value = new QLabel(QString::number(slider->value()), sound);
    eq->addWidget(value, 1, band, Qt::AlignHCenter);
    eq->addWidget(slider, 2, band, Qt::AlignHCenter);
    eq->addWidget(new QLabel(kBandNames[band], sound), 3, band, Qt::AlignHCenter);
    bandSliders_[static_cast<std::size_t>(band)] = slider;
    bandLabels_[static_cast<std::size_t>(band)] = value;
    // Each change goes to the player at once, with no throttling, unlike the device volumes.
    connect(slider, &QSlider::valueChanged, this, [band, value](int gain) {
      value->setText(QString::number(gain));
      media::AudioPlayManage::instance().setBandGain(band, gain);
    });
  }
  reverb_ = new QSlider(Qt::Vertical, sound);
  reverb_->setRange(-96, 0);
  reverb_->setValue(manage.reverbMix());
  reverb_->setEnabled(manage.eqEnabled());
  auto* reverbScale = new QVBoxLayout;
  reverbScale->addWidget(new QLabel("+25DB", sound));
  reverbScale->addStretch();
  reverbScale->addWidget(new QLabel("0DB", sound));
  reverbScale->addStretch();
  reverbScale->addWidget(new QLabel("-25DB", sound));
  eq->addWidget(reverb_, 1, kBands + 1, 3, 1);
  eq->addLayout(reverbScale, 1, kBands + 2, 3, 1);
  reset_ = new QPushButton(tr("重置"), sound);
  eq->addWidget(reset_, 4, kBands + 1, 1, 2);
  connect(reverb_, &QSlider::valueChanged, this, [](int mix) { media::AudioPlayManage::instance().setReverbMix(mix); });
  connect(effects_, &QCheckBox::clicked, this, [this](bool on) { applyEffects(on); });
  connect(reset_, &QPushButton::clicked, this, [this] { resetEffects(); });

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(devices);
  layout->addWidget(sound);
  return page;
}

QWidget* AudioVideoSettings::buildVideoPage() {
  auto* page = new QWidget;
  cameras_ = new QListWidget(page);
  cameras_->setMaximumWidth(200);
  cameraHint_ = new QLabel(page);
  cameraHint_->setWordWrap(true);
  cameraHint_->setTextFormat(Qt::PlainText);
  preview_ = new AvPicture(page, QString::fromStdString((programFolder_ / "Picture" / "AV" / "VideoBack.bmp").string()));
  preview_->setFixedSize(320, 240);
  auto* quality = new QPushButton(tr("画质调节"), page);
  // Linux cameras have no driver dialog of their own; their controls are in the desktop's
  // camera settings.
  quality->setEnabled(false);
  quality->setToolTip(tr("这里的摄像头没有可调的画质设置"));
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(tr("摄像头"), page));
  left->addWidget(cameras_);
  left->addWidget(cameraHint_);
  auto* right = new QVBoxLayout;
  right->addWidget(preview_);
  right->addWidget(quality, 0, Qt::AlignRight);
  right->addStretch();
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left);
  layout->addLayout(right);
  // itemClicked comes only from the user, so fillCameras' setCurrentRow starts no camera.
  connect(cameras_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseCamera(cameras_->row(item)); });
  return page;
}

void AudioVideoSettings::fillDeviceLists() {
  filling_ = true;
  outputList_->clear();
  // Data -1 marks the default device.
  outputList_->addItem(tr(kDefaultDeviceItem), -1);
  // Output devices are numbered from 1 and input devices from 0. Each enumeration stops at the
  // first empty name.
  for (int device = 1;; ++device) {
    const std::string name = media::AudioConfig::outputDeviceName(device);
    if (name.empty()) break;
    outputList_->addItem(QString::fromStdString(name), device);
  }
  inputList_->clear();
  inputList_->addItem(tr(kDefaultDeviceItem), -1);
  for (int device = 0;; ++device) {
    const std::string name = media::AudioConfig::inputDeviceName(device);
    if (name.empty()) break;
    // Skipping "nosound" still advances the number, so item data stays equal to the device number.
    if (name == "nosound") continue;
    inputList_->addItem(QString::fromStdString(name), device);
  }
  // findData gives -1 for a stored device that is not listed. max turns that into item 0, the
  // default device.
  const int inputItem = std::max(0, inputList_->findData(config_.audioInputDevice()));
  const int outputItem = std::max(0, outputList_->findData(config_.audioOutputDevice()));
  inputList_->setCurrentIndex(inputItem);
  outputList_->setCurrentIndex(outputItem);
  filling_ = false;
  // filling_ is already lowered, and these calls write the (possibly fallen-back) choice to the
  // config and load the sliders for it.
  chooseInput(inputItem);
  chooseOutput(outputItem);
  // A count of 1 means each list holds only the default item.
  if (outputList_->count() == 1 && inputList_->count() == 1)
    say(tr("没有找到声音设备。请确认声音服务（PulseAudio）在运行，然后重新打开本窗口。"));
}

void AudioVideoSettings::chooseInput(int item) {
  config_.setAudioInputDevice(inputList_->itemData(item).toInt());
  refreshInputs();
}

// Inputs the device lacks are disabled, and their widgets keep their old values.
void AudioVideoSettings::refreshInputs() {
  filling_ = true;
  for (int row = 0; row < kInputRows; ++row) {
    const auto input = config_.getInput(kInputs[row].kind);
    QCheckBox* check = inputChecks_[static_cast<std::size_t>(row)];
    QSlider* slider = inputSliders_[static_cast<std::size_t>(row)];
    check->setEnabled(input.has_value());
    slider->setEnabled(input.has_value());
    if (input) {
      check->setChecked(input->enabled);
      slider->setValue(input->volume);
    }
  }
  filling_ = false;
}

void AudioVideoSettings::chooseOutput(int item) {
  config_.setAudioOutputDevice(outputList_->itemData(item).toInt());
  const auto volume = config_.getOutputVolume();
  outputVolume_->setEnabled(volume.has_value());
  if (volume) {
    filling_ = true;
    outputVolume_->setValue(*volume);
    filling_ = false;
  }
}

// The reverb mix goes to 0 first. When effects are off it stays there while the sliders keep their
// positions, and turning effects on sends those positions again.
void AudioVideoSettings::applyEffects(bool on) {
  media::AudioPlayManage& manage = media::AudioPlayManage::instance();
  manage.setEqEnabled(on);
  manage.setReverbEnabled(on);
  manage.setReverbMix(0);
  for (QSlider* slider : bandSliders_) slider->setEnabled(on);
  reverb_->setEnabled(on);
  if (!on) return;
  for (int band = 0; band < kBands; ++band) manage.setBandGain(band, bandSliders_[static_cast<std::size_t>(band)]->value());
  manage.setReverbMix(reverb_->value());
}

// setValue on a slider already at 0 emits nothing, so the gains and labels are also set directly.
void AudioVideoSettings::resetEffects() {
  reverb_->setValue(0);
  media::AudioPlayManage::instance().setReverbMix(0);
  for (int band = 0; band < kBands; ++band) {
    bandSliders_[static_cast<std::size_t>(band)]->setValue(0);
    bandLabels_[static_cast<std::size_t>(band)]->setText("0");
    media::AudioPlayManage::instance().setBandGain(band, 0);
  }
}

// Success clears the status line; failure names the program that could not start.
void AudioVideoSettings::startVolumeControl() {
  // An argument list and no shell: nothing of the user's reaches a command line.
  if (QProcess::startDetached(QString::fromLatin1(media::kVolumeControlProgram), {})) {
    say({});
    return;
  }
  say(tr("打不开音量控制程序 %1。请安装软件包 %1 后再点“更多设置”。").arg(media::kVolumeControlProgram));
}

void AudioVideoSettings::fillCameras() {
  // Read on each fill, so editing Config.ini takes effect the next time the page is shown.
  const bool testCamera = media::testCameraWanted(programFolder_ / "Config.ini");
  const std::vector<media::VideoDeviceInfo> all = media::listVideoDevices(kMaxCameras);
  filling_ = true;
  cameras_->clear();
  cameras_->addItem(tr(kNoCameraItem));
  cameras_->item(0)->setData(Qt::UserRole, -1);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].synthetic && !testCamera) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(all[i].name), cameras_);
    // The item holds the index into all, so skipped synthetic devices do not shift the device
    // numbers.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  const int stored = config_.videoDevice();
  // Falls back to row 0, "no camera", when the stored device is not listed. If several rows
  // matched, the last one would win.
  int row = 0;
  for (int r = 0; r < cameras_->count(); ++r)
    if (cameras_->item(r)->data(Qt::UserRole).toInt() == stored) row = r;
  cameras_->setCurrentRow(row);
  filling_ = false;
  // A count of 1 means only the "no camera" row is present.
  cameraHint_->setText(cameras_->count() == 1 ? tr("没有找到摄像头。接好摄像头后，关闭本窗口再打开这一页。") : QString());
}

void AudioVideoSettings::chooseCamera(int row) {
  if (row < 0) return;
  const int device = cameras_->item(row)->data(Qt::UserRole).toInt();
  // Clicking the running camera again does not restart it. Choosing "no camera" always passes
  // through, records -1 and stops the preview.
  if (device == config_.videoDevice() && capture_) return;
  config_.setVideoDevice(device);
  // The old capture is destroyed before the new one is made, so two threads never feed the same
  // preview.
  stopPreview();
  if (device < 0) return;
  preview_->setNotice({});
  preview_->view().setActive(true);
  // Runs on the capture thread once the camera opened or failed; the dialog hears of it by
  // a queued call, dropped if the dialog is gone by then.
  auto started = [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Checked on the GUI thread, where capture_ may already have been replaced or reset.
          if (capture_ && !capture_->cameraRunning())
            preview_->setNotice(tr("摄像头打不开：它可能被别的程序占用。关闭那个程序后再选一次这个摄像头。"));
        },
        Qt::QueuedConnection);
  };
  // Frames are captured at the preview view's size and handed to the picture's frame callback.
  capture_ = std::make_unique<media::VideoCaptureThread>(device, preview_->view().width(), preview_->view().height(),
                                                          kPreviewFps, preview_->frameCallback(), started);
}

void AudioVideoSettings::stopPreview() {
  capture_.reset();
  if (preview_ != nullptr) preview_->view().setActive(false);
}

// Choosing the current page emits no currentChanged, so the camera list is refreshed here instead.
void AudioVideoSettings::showPage(int page) {
  if (pages_->currentIndex() == page) {
    if (page == kVideoPage) fillCameras();
    return;
  }
  pages_->setCurrentIndex(page);
}

// Stops the capture before the close, which with WA_DeleteOnClose also deletes the dialog.
void AudioVideoSettings::closeEvent(QCloseEvent* event) {
  stopPreview();
  QDialog::closeEvent(event);
}

}  // namespace gui::room
