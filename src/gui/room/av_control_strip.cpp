/*
 * Builds the room's microphone strip and turns clicks into signals; it never takes or leaves a
 * microphone itself. The constructor creates the buttons, menus and sliders and sets the first
 * states: only leaving is offered, the microphone is closed, the sound is on and recording is
 * forbidden. It wires the two volume sliders straight to the shared AudioSet through throttled
 * setters. Button pictures come from Picture/Room under the program folder, with a text fallback
 * when a file is missing, and resizeEvent places every child by hand.
 */
#include "gui/room/av_control_strip.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include "gui/room/audio_video_settings.h"
#include "gui/room/user_pictures.h"
#include "gui/throttled_setter.h"
#include "media/audio/audio_set.h"

namespace gui::room {

namespace {
// Indexed by kind 0 to 6; the order must match the numbers the room sends and the cells of the mic
// icon strip.
constexpr const char* kKindTexts[kMicKindCount] = {
    "放麦", "公麦", "私麦(所有人可连接)", "私麦(仅好友可连接)", "私麦(需确认可连接)", "私麦(收费私麦)", "排麦"};
}  // namespace

// A kind out of range gives an empty string instead of reading past the table.
const char* micKindText(int kind) { return kind >= 0 && kind < kMicKindCount ? kKindTexts[kind] : ""; }

bool micKindOffered(std::uint8_t mask, int kind) {
  // Kind 0 leaves the microphone and is offered whatever the mask holds.
  if (kind == 0) return true;
  // Bit k gates kind k. For example, mask 0b00000110 offers kinds 1 and 2; bit 0 is never
  // consulted, and neither is bit 7, because kinds stop at 6.
  return kind > 0 && kind < kMicKindCount && ((mask >> kind) & 1U) != 0;
}

AvControlStrip::AvControlStrip(QWidget* parent, media::AudioSet& audioSet, std::filesystem::path programFolder)
    : QWidget(parent), audioSet_(audioSet), programFolder_(std::move(programFolder)) {
  micButton_ = new QToolButton(this);
  micButton_->setText(tr("申请麦"));
  micButton_->setPopupMode(QToolButton::InstantPopup);
  kindMenu_ = new QMenu(micButton_);
  for (int kind = 0; kind < kMicKindCount; ++kind) {
    // The actions are kept so that setAllowedKinds can show or hide them later.
    kindActions_[kind] = kindMenu_->addAction(tr(kKindTexts[kind]));
    kindActions_[kind]->setData(kind);
    connect(kindActions_[kind], &QAction::triggered, this, [this, kind] { Q_EMIT micKindChosen(kind); });
  }
  micButton_->setMenu(kindMenu_);
  // The kinds' icons are the user lists' mic strip, one 16-pixel cell per kind.
  const UserPictures pictures((programFolder_ / "").string());
  for (int kind = 0; kind < kMicKindCount; ++kind) {
    const QPixmap icon = pictures.micIcon(kind);
    // A kind whose icon is missing keeps a text-only menu entry.
    if (!icon.isNull()) kindActions_[kind]->setIcon(QIcon(icon));
  }
  // With mask 0 only the leave entry is visible until the room passes its rights.
  setAllowedKinds(0);

  privateMicButton_ = new QToolButton(this);
  privateMicButton_->setText(tr("私麦"));
  privateMicButton_->setToolTip(tr("我的私麦"));
  connect(privateMicButton_, &QToolButton::clicked, this, [this] { Q_EMIT myPrivateMic(); });

  micSwitch_ = new QToolButton(this);
  // The switch flips its own state before it reports it, so micClosed() already agrees with the
  // value the signal carries.
  connect(micSwitch_, &QToolButton::clicked, this, [this] {
    setMicClosed(!micClosed_);
    Q_EMIT micSwitched(micClosed_);
  });
  muteSwitch_ = new QToolButton(this);
  connect(muteSwitch_, &QToolButton::clicked, this, [this] {
    setMuted(!muted_);
    Q_EMIT muteSwitched(muted_);
  });
  // These calls also give both switches their first picture or text.
  setMicClosed(true);
  setMuted(false);

  manageButton_ = new QToolButton(this);
  manageButton_->setPopupMode(QToolButton::InstantPopup);
  decorate(manageButton_, "Manage.png", tr("管理"), tr("管理"));
  manageMenu_ = new QMenu(manageButton_);
  connect(manageMenu_->addAction(tr("我的私麦")), &QAction::triggered, this, [this] { Q_EMIT myPrivateMic(); });
  roomSettingsAction_ = manageMenu_->addAction(tr("房间配置"));
  // Stays disabled until setRoomSettingsAllowed(true).
  roomSettingsAction_->setEnabled(false);
  connect(roomSettingsAction_, &QAction::triggered, this, [this] { Q_EMIT roomSettings(); });
  QMenu* recordMenu = manageMenu_->addMenu(tr("录像设置"));
  // The group is exclusive, so exactly one of the two entries is checked at any time.
  auto* recordGroup = new QActionGroup(recordMenu);
  allowRecordAction_ = recordMenu->addAction(tr("允许录像"));
  QAction* forbid = recordMenu->addAction(tr("禁止录像"));
  for (QAction* a : {allowRecordAction_, forbid}) {
    a->setCheckable(true);
    recordGroup->addAction(a);
  }
  // Nobody records the user until he says so.
  forbid->setChecked(true);
  // Only the allow entry is connected: choosing forbid unchecks allow and emits false. The forbid
  // check above runs before this connect, so construction emits nothing.
  connect(allowRecordAction_, &QAction::toggled, this, [this](bool allowed) { Q_EMIT recordAllowedChanged(allowed); });
  manageButton_->setMenu(manageMenu_);

  audioSettings_ = new QToolButton(this);
  audioSettings_->setText(tr("音频"));
  audioSettings_->setToolTip(tr("音频设置"));
  connect(audioSettings_, &QToolButton::clicked, this, [this] { openSettings(false); });
  videoSettings_ = new QToolButton(this);
  videoSettings_->setText(tr("视频"));
  videoSettings_->setToolTip(tr("视频设置"));
  connect(videoSettings_, &QToolButton::clicked, this, [this] { openSettings(true); });

  outputSlider_ = new QSlider(Qt::Horizontal, this);
  microphoneSlider_ = new QSlider(Qt::Horizontal, this);
  outputSlider_->setToolTip(tr("播放音量"));
  microphoneSlider_->setToolTip(tr("麦克风音量"));
  const std::pair<QSlider*, int> sliders[] = {{outputSlider_, media::AudioSet::kSpeakers},
                                              {microphoneSlider_, media::AudioSet::kMicrophone}};
  for (const auto& [slider, line] : sliders) {
    slider->setRange(0, media::AudioSet::kMaxVolume);
    // The slider starts at the mixer's current volume before the connect below, so this first
    // value is not sent back to the mixer.
    slider->setValue(audioSet_.getMixerVolume(line));
    // The mixer drops a change that follows another within 30 ms; sending at most one value
    // per 50 ms, ending on the slider's own, keeps the end of a drag from being lost.
    auto* volume = new gui::ThrottledSetter(this, base::SystemClock::instance(),
                                            [this, line = line](int value) { audioSet_.setMixerVolume(line, value); });
    connect(slider, &QSlider::valueChanged, volume, &gui::ThrottledSetter::set);
  }
  resize(248, 65);
}

// Used for every strip button; with a picture the text is cleared, without one the fallback text
// shows. The hint is set in both cases.
void AvControlStrip::decorate(QToolButton* button, const QString& icon, const QString& hint, const QString& fallback) {
  const QString file = QString::fromStdString((programFolder_ / "Picture" / "Room").string()) + "/" + icon;
  if (QFileInfo::exists(file)) {
    button->setIcon(QIcon(file));
    button->setText({});
  } else {
    button->setIcon({});
    button->setText(fallback);
  }
  button->setToolTip(hint);
}

void AvControlStrip::setMicClosed(bool closed) {
  micClosed_ = closed;
  if (closed) {
    decorate(micSwitch_, "Mic_Close.png", tr("打开麦克风"), tr("麦关"));
  } else {
    decorate(micSwitch_, "Mic_Open.png", tr("关闭麦克风"), tr("麦开"));
  }
}

void AvControlStrip::setMuted(bool muted) {
  muted_ = muted;
  if (muted) {
    decorate(muteSwitch_, "Vol_Close.png", tr("取消静音"), tr("静音"));
  } else {
    decorate(muteSwitch_, "Vol_Open.png", tr("设置静音"), tr("音量"));
  }
}

void AvControlStrip::setAllowedKinds(std::uint8_t mask) {
  // Hidden, not disabled: an offered kind that is not allowed does not appear in the menu.
  for (int kind = 0; kind < kMicKindCount; ++kind) kindActions_[kind]->setVisible(micKindOffered(mask, kind));
}

void AvControlStrip::setRoomSettingsAllowed(bool allowed) { roomSettingsAction_->setEnabled(allowed); }

bool AvControlStrip::recordAllowed() const { return allowRecordAction_->isChecked(); }

// There is one shared settings dialog; a second click brings it forward on the requested page.
void AvControlStrip::openSettings(bool videoPage) { showAudioVideoSettings(programFolder_, videoPage); }

void AvControlStrip::resizeEvent(QResizeEvent*) {
  const int w = width();
  // The buttons have fixed positions laid out for the 248 × 65 size the constructor sets.
  micButton_->setGeometry(2, 2, 56, 28);
  privateMicButton_->setGeometry(60, 2, 40, 28);
  manageButton_->setGeometry(102, 2, 40, 28);
  audioSettings_->setGeometry(144, 2, 40, 28);
  videoSettings_->setGeometry(186, 2, 40, 28);
  muteSwitch_->setGeometry(2, 34, 40, 14);
  micSwitch_->setGeometry(2, 49, 40, 14);
  // The sliders fill the width right of the two switches.
  const int left = micSwitch_->x() + micSwitch_->width() + 4;
  // At width 248: left = 2 + 40 + 4 = 46 and sliderWidth = 248 − 46 − 4 = 198. When the strip is
  // too narrow, the sliders keep their last geometry.
  const int sliderWidth = w - left - 4;
  if (sliderWidth > 0) {
    outputSlider_->setGeometry(left, 34, sliderWidth, 14);
    microphoneSlider_->setGeometry(left, 49, sliderWidth, 14);
  }
}

}  // namespace gui::room
