// The "音视频配置" dialog and the microphone control strip on Xvfb against the PulseAudio
// null sink of the pulse fixture: device lists, the keys a choice writes, the camera list
// with and without the test camera, and the strip's menus, switches and sliders.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "av_test_support.h"
#include "base/ini_file.h"
#include "gui/room/audio_video_settings.h"
#include "gui/room/av_control_strip.h"
#include "gui/room/av_picture.h"
#include "media/audio/audio_play_manage.h"
#include "media/audio/audio_set.h"
#include "media/audio/audio_volumes.h"
#include "media/video/camera_choice.h"
#include "media/video/synthetic_camera.h"
#include "scoped_env.h"

namespace gui::room {
namespace {

namespace fs = std::filesystem;
using avtest::waitFor;

class AvSettingsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    avtest::application();
    // Per-process, per-test folder, cleared first, so Config.ini starts absent unless a test
    // writes one.
    home_ = fs::temp_directory_path() / ("av_settings_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    // Closes a dialog left open and waits until none is reported. Otherwise the next
    // showAudioVideoSettings would hand back this dialog, still tied to a home that is removed
    // next.
    if (AudioVideoSettings* d = openAudioVideoSettings()) {
      d->close();
      ASSERT_TRUE(waitFor([] { return openAudioVideoSettings() == nullptr; }));
    }
    fs::remove_all(home_);
  }

  void writeConfig(const std::string& text) { std::ofstream(home_ / "Config.ini") << text; }
  // Reads Config.ini anew on each call, so it sees what the dialog has just written; an absent key
  // gives nullopt.
  std::optional<std::string> key(const char* section, const char* name) const {
    return base::IniFile(home_ / "Config.ini").value(section, name);
  }

  fs::path home_;
};

TEST_F(AvSettingsGui, OpensOnceWithDeviceListsAndStoresTheSystemDefault) {
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(showAudioVideoSettings(home_, false), dialog) << "a second dialog was opened";
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("音视频配置"));
  EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
  // At least the default item plus one device from the null sink in each list.
  ASSERT_GE(dialog->outputList()->count(), 2);
  ASSERT_GE(dialog->inputList()->count(), 2);
  EXPECT_EQ(dialog->outputList()->itemText(0), QString::fromUtf8(kDefaultDeviceItem));
  EXPECT_EQ(dialog->inputList()->itemText(0), QString::fromUtf8(kDefaultDeviceItem));
  for (int i = 1; i < dialog->outputList()->count(); ++i) EXPECT_FALSE(dialog->outputList()->itemText(i).isEmpty());
  // No key yet: players would open device 0, which is not in the list; the dialog shows the
  // system default and stores it.
  EXPECT_EQ(dialog->outputList()->currentIndex(), 0);
  EXPECT_EQ(key("Audio", "AudioOutputDevice"), "-1");
  EXPECT_TRUE(avtest::screenshot(dialog, "av_settings_audio.png"));
}

TEST_F(AvSettingsGui, ChoosingDevicesWritesTheirKeys) {
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->outputList()->setFocus();
  // Key_Down moves to index 1. The key written is that item's data string, not its visible text.
  QTest::keyClick(dialog->outputList(), Qt::Key_Down);
  EXPECT_EQ(dialog->outputList()->currentIndex(), 1);
  EXPECT_EQ(key("Audio", "AudioOutputDevice"), dialog->outputList()->itemData(1).toString().toStdString());

  // The input list may not start at index 0, so the step is measured from where it is.
  const int before = dialog->inputList()->currentIndex();
  ASSERT_LT(before + 1, dialog->inputList()->count());
  dialog->inputList()->setFocus();
  QTest::keyClick(dialog->inputList(), Qt::Key_Down);
  EXPECT_EQ(key("Audio", "AudioInputDevice"),
            dialog->inputList()->itemData(before + 1).toString().toStdString());
}

TEST_F(AvSettingsGui, AnalogueMixRowSwitchesTheSinkMonitor) {
  // Selects the system default input, under which the null sink's monitor appears as the analogue
  // mix row.
  writeConfig("[Audio]\nAudioInputDevice=-1\n");
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QCheckBox* mix = dialog->inputCheck(2);
  ASSERT_TRUE(mix->isEnabled()) << "the null sink's monitor is an analogue mix input";
  media::AudioConfig config(home_ / "Config.ini");
  const bool was = config.getInput(media::kInputAnalogueMix)->enabled;
  EXPECT_EQ(mix->isChecked(), was);
  // A click at x = 5, mid-height, lands on the box itself. Two clicks leave the stored state as it
  // was found.
  QTest::mouseClick(mix, Qt::LeftButton, {}, QPoint(5, mix->height() / 2));
  EXPECT_EQ(config.getInput(media::kInputAnalogueMix)->enabled, !was);
  EXPECT_EQ(mix->isChecked(), !was);
  QTest::mouseClick(mix, Qt::LeftButton, {}, QPoint(5, mix->height() / 2));
  EXPECT_EQ(config.getInput(media::kInputAnalogueMix)->enabled, was);
}

TEST_F(AvSettingsGui, EffectsSwitchEnablesTheBandsAndResetZeroesThem) {
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  media::AudioPlayManage& manage = media::AudioPlayManage::instance();
  // Forces effects off first, so the test starts from a known state whatever an earlier test left;
  // the bands are disabled while off.
  if (dialog->effects()->isChecked()) QTest::mouseClick(dialog->effects(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(dialog->bandSlider(0)->isEnabled());
  // Switching on sets both equaliser and reverb in the process-wide AudioPlayManage instance.
  QTest::mouseClick(dialog->effects(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(manage.eqEnabled());
  EXPECT_TRUE(manage.reverbEnabled());
  ASSERT_TRUE(dialog->bandSlider(3)->isEnabled());
  dialog->bandSlider(3)->setFocus();
  // One Key_Up moves the slider one step, and the band gain must follow the slider's value.
  QTest::keyClick(dialog->bandSlider(3), Qt::Key_Up);
  EXPECT_EQ(manage.getBandGain(3), dialog->bandSlider(3)->value());
  EXPECT_NE(manage.getBandGain(3), 0);
  // Reset zeroes both the stored gain and the slider.
  QTest::mouseClick(dialog->resetButton(), Qt::LeftButton);
  EXPECT_EQ(manage.getBandGain(3), 0);
  EXPECT_EQ(dialog->bandSlider(3)->value(), 0);
  // Switched off again so the shared instance is left with effects off.
  QTest::mouseClick(dialog->effects(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(manage.eqEnabled());
}

TEST_F(AvSettingsGui, WithoutTheSettingTheTestCameraIsNotOffered) {
  ::unsetenv(media::kTestCameraEnv);
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->pages()->currentIndex(), AudioVideoSettings::kVideoPage);
  QListWidget* list = dialog->cameraList();
  ASSERT_GE(list->count(), 1);
  // Row 0 is always the no-camera item, and the synthetic camera's name appears in no row.
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8(kNoCameraItem));
  for (int i = 0; i < list->count(); ++i)
    EXPECT_NE(list->item(i)->text(), QString::fromUtf8(media::SyntheticCamera::kName));
  EXPECT_TRUE(avtest::screenshot(dialog, "av_settings_no_camera.png"));
}

TEST_F(AvSettingsGui, TheConfigSettingOffersTheTestCameraWithAPreview) {
  ::unsetenv(media::kTestCameraEnv);
  // TestCamera=1 offers the synthetic camera, while VideoDevice=-1 keeps row 0 selected.
  writeConfig("[Video]\nTestCamera=1\nVideoDevice=-1\n");
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QListWidget* list = dialog->cameraList();
  const auto found = list->findItems(QString::fromUtf8(media::SyntheticCamera::kName), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(list->currentRow(), 0) << "VideoDevice=-1 selects \"无\"";
  const QRect at = list->visualItemRect(found[0]);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  // Clicking the row stores its UserRole data as VideoDevice and starts a preview showing counted
  // frames.
  EXPECT_EQ(key("Video", "VideoDevice"), found[0]->data(Qt::UserRole).toString().toStdString());
  ASSERT_TRUE(dialog->previewRunning());
  ASSERT_TRUE(waitFor([&] { return avtest::counterShownBy(dialog->preview()).has_value(); }))
      << "the preview shows no camera frames";
  EXPECT_TRUE(avtest::screenshot(dialog, "av_settings_camera.png"));

  // Back to row 0: VideoDevice becomes "-1" and the preview stops.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(key("Video", "VideoDevice"), "-1");
  EXPECT_FALSE(dialog->previewRunning());
  // Leaving for the audio page stops a running preview too.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  ASSERT_TRUE(dialog->previewRunning());
  dialog->pages()->setCurrentIndex(AudioVideoSettings::kAudioPage);
  EXPECT_FALSE(dialog->previewRunning());
}

TEST_F(AvSettingsGui, TheEnvironmentVariableOffersTheTestCamera) {
  // With no config key at all, the environment variable set to 1 alone offers the camera.
  media::ScopedEnv env(media::kTestCameraEnv, "1");
  AudioVideoSettings* dialog = showAudioVideoSettings(home_, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->cameraList()->findItems(QString::fromUtf8(media::SyntheticCamera::kName), Qt::MatchExactly).size(), 1);
}

// Reuses the per-test home and the dialog clean-up of AvSettingsGui.
class AvControlStripGui : public AvSettingsGui {};

// The texts of the visible actions only, in menu order.
QStringList visibleTexts(QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions())
    if (a->isVisible()) texts << a->text();
  return texts;
}

TEST_F(AvControlStripGui, KindMenuFollowsTheRightsMask) {
  media::AudioSet audioSet(base::SystemClock::instance());
  QWidget window;
  auto* strip = new AvControlStrip(&window, audioSet, home_);
  window.resize(300, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // With no mask set, only "放麦" is shown.
  EXPECT_EQ(visibleTexts(strip->kindMenu()), QStringList{QStringLiteral("放麦")});
  // The mask 0b0100'0110 sets bits 1, 2 and 6, which add three kinds to the always-present "放麦"
  // for four items.
  strip->setAllowedKinds(0b0100'0110);
  EXPECT_EQ(visibleTexts(strip->kindMenu()),
            (QStringList{QStringLiteral("放麦"), QStringLiteral("公麦"), QStringLiteral("私麦(所有人可连接)"),
                         QStringLiteral("排麦")}));
  // 0x7f sets seven bits, and every kind is shown.
  strip->setAllowedKinds(0x7f);
  EXPECT_EQ(visibleTexts(strip->kindMenu()).size(), kMicKindCount);

  QSignalSpy kinds(strip, &AvControlStrip::micKindChosen);
  // The action at index 6 emits micKindChosen(6), so the menu position is the kind number.
  strip->kindMenu()->actions().at(6)->trigger();
  ASSERT_EQ(kinds.count(), 1);
  EXPECT_EQ(kinds.at(0).at(0).toInt(), 6);
  EXPECT_TRUE(avtest::screenshot(&window, "av_control_strip.png"));
}

TEST_F(AvControlStripGui, KindItemsCarryTheMicStripsIconsWhenItShips) {
  media::AudioSet audioSet(base::SystemClock::instance());
  {
    // Without the strip the items are words alone.
    AvControlStrip bare(nullptr, audioSet, home_);
    // Without MicType.bmp in the home folder, every item has a null icon.
    for (QAction* a : bare.kindMenu()->actions()) EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString();
  }
  fs::create_directories(home_ / "Picture" / "User");
  // The bitmap is copied from the source tree's data folder, so the strip finds it under this
  // test's home.
  fs::copy_file(fs::path(RC_SOURCE_DIR) / "data" / "Picture" / "User" / "MicType.bmp",
                home_ / "Picture" / "User" / "MicType.bmp");
  AvControlStrip strip(nullptr, audioSet, home_);
  const QImage cells = QImage(QString::fromStdString((home_ / "Picture" / "User" / "MicType.bmp").string()));
  // One 16-pixel-wide cell per kind, side by side.
  ASSERT_GE(cells.width(), 16 * kMicKindCount);
  const QList<QAction*> items = strip.kindMenu()->actions();
  ASSERT_EQ(items.size(), kMicKindCount);
  for (int kind = 0; kind < kMicKindCount; ++kind) {
    const QImage icon = items[kind]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << kind;
    // The cell of its kind, with the strip's key colour (its top-left pixel) see-through.
    const QRgb key = cells.pixel(0, 0);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << kind;
    int drawn = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Kind k's cell starts at x = 16 k, so kind 2 at x = 3 reads bitmap column 35.
        const QRgb cell = cells.pixel(16 * kind + x, y);
        if (cell == key) continue;
        ++drawn;
        // Only RGB is compared; the mask 0xFFFFFF drops the alpha byte.
        EXPECT_EQ(icon.pixel(x, y) & 0xFFFFFF, cell & 0xFFFFFF) << kind << " at " << x << "," << y;
      }
    }
    // At least one non-key pixel, so a cell drawn all in the key colour cannot pass.
    EXPECT_GT(drawn, 0) << kind;
  }
}

TEST_F(AvControlStripGui, SwitchesToggleWithTheirHints) {
  media::AudioSet audioSet(base::SystemClock::instance());
  QWidget window;
  auto* strip = new AvControlStrip(&window, audioSet, home_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy mic(strip, &AvControlStrip::micSwitched);
  QSignalSpy mute(strip, &AvControlStrip::muteSwitched);
  // The microphone starts closed. A click opens it and emits micSwitched(false), while muting
  // emits muteSwitched(true); each tooltip turns to the opposite action.
  EXPECT_TRUE(strip->micClosed());
  EXPECT_EQ(strip->micSwitchButton()->toolTip(), QStringLiteral("打开麦克风"));
  QTest::mouseClick(strip->micSwitchButton(), Qt::LeftButton);
  EXPECT_FALSE(strip->micClosed());
  EXPECT_EQ(strip->micSwitchButton()->toolTip(), QStringLiteral("关闭麦克风"));
  ASSERT_EQ(mic.count(), 1);
  EXPECT_FALSE(mic.at(0).at(0).toBool());
  EXPECT_EQ(strip->muteButton()->toolTip(), QStringLiteral("设置静音"));
  QTest::mouseClick(strip->muteButton(), Qt::LeftButton);
  EXPECT_TRUE(strip->muted());
  EXPECT_EQ(strip->muteButton()->toolTip(), QStringLiteral("取消静音"));
  ASSERT_EQ(mute.count(), 1);
  EXPECT_TRUE(mute.at(0).at(0).toBool());
}

TEST_F(AvControlStripGui, ManageMenuRecordingChoiceAndRoomSettingsRight) {
  media::AudioSet audioSet(base::SystemClock::instance());
  QWidget window;
  auto* strip = new AvControlStrip(&window, audioSet, home_);
  // Recording is off and the room settings item disabled until setRoomSettingsAllowed(true).
  EXPECT_FALSE(strip->recordAllowed());
  EXPECT_FALSE(strip->roomSettingsAction()->isEnabled());
  strip->setRoomSettingsAllowed(true);
  EXPECT_TRUE(strip->roomSettingsAction()->isEnabled());
  QAction* allow = nullptr;
  // Searches every submenu of the manage menu; if several items match, the last one wins.
  for (QAction* a : strip->manageMenu()->actions())
    if (a->menu() != nullptr)
      for (QAction* sub : a->menu()->actions())
        if (sub->text() == QStringLiteral("允许录像")) allow = sub;
  ASSERT_NE(allow, nullptr);
  allow->trigger();
  EXPECT_TRUE(strip->recordAllowed());
}

TEST_F(AvControlStripGui, VolumeSliderSetsTheSpeakerVolume) {
  media::AudioSet audioSet(base::SystemClock::instance());
  QWidget window;
  auto* strip = new AvControlStrip(&window, audioSet, home_);
  window.resize(300, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSlider* out = strip->outputSlider();
  // The slider range ends at kMaxVolume. A second AudioSet reads the mixer independently of the
  // strip's own.
  EXPECT_EQ(out->maximum(), media::AudioSet::kMaxVolume);
  media::AudioSet reader(base::SystemClock::instance());
  const int start = reader.getMixerVolume(media::AudioSet::kSpeakers);
  EXPECT_EQ(out->value(), start);
  out->setFocus();
  // Steps toward the middle, so the page step cannot be clamped at either end and the value surely
  // changes.
  QTest::keyClick(out, start > media::AudioSet::kMaxVolume / 2 ? Qt::Key_PageDown : Qt::Key_PageUp);
  ASSERT_NE(out->value(), start);
  // The mixer must come within 2 of the slider value.
  EXPECT_TRUE(waitFor([&] { return std::abs(reader.getMixerVolume(media::AudioSet::kSpeakers) - out->value()) <= 2; }));
  // Puts the speaker volume back where the test found it.
  audioSet.setMixerVolume(media::AudioSet::kSpeakers, start);
}

TEST_F(AvControlStripGui, AQuickDragEndsOnTheSlidersLastValue) {
  // Steps far closer together than the mixer's 30 ms: the last one must still arrive.
  media::AudioSet audioSet(base::SystemClock::instance());
  QWidget window;
  auto* strip = new AvControlStrip(&window, audioSet, home_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSlider* out = strip->outputSlider();
  media::AudioSet reader(base::SystemClock::instance());
  const int start = reader.getMixerVolume(media::AudioSet::kSpeakers);
  // Each key step is 1000, so five steps move exactly 5000, in a direction chosen away from the
  // nearer end.
  out->setSingleStep(1000);
  out->setFocus();
  const Qt::Key key = start > media::AudioSet::kMaxVolume / 2 ? Qt::Key_Down : Qt::Key_Up;
  for (int i = 0; i < 5; ++i) QTest::keyClick(out, key);
  ASSERT_EQ(std::abs(out->value() - start), 5000);
  // Waits for the mixer to reach the final slider value, not any intermediate one.
  EXPECT_TRUE(waitFor([&] { return std::abs(reader.getMixerVolume(media::AudioSet::kSpeakers) - out->value()) <= 2; }))
      << reader.getMixerVolume(media::AudioSet::kSpeakers) << " vs " << out->value();
  // Restores the speaker volume found at the start.
  media::AudioSet(base::SystemClock::instance()).setMixerVolume(media::AudioSet::kSpeakers, start);
}

TEST_F(AvControlStripGui, VideoSettingsButtonOpensTheDialogOnItsVideoPage) {
  media::AudioSet audioSet(base::SystemClock::instance());
  QWidget window;
  auto* strip = new AvControlStrip(&window, audioSet, home_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The video button opens the single dialog on its video page. The audio button then reuses that
  // same dialog and switches it to the audio page.
  QTest::mouseClick(strip->videoSettingsButton(), Qt::LeftButton);
  AudioVideoSettings* dialog = openAudioVideoSettings();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->pages()->currentIndex(), AudioVideoSettings::kVideoPage);
  QTest::mouseClick(strip->audioSettingsButton(), Qt::LeftButton);
  EXPECT_EQ(openAudioVideoSettings(), dialog);
  EXPECT_EQ(dialog->pages()->currentIndex(), AudioVideoSettings::kAudioPage);
}

}  // namespace
}  // namespace gui::room
