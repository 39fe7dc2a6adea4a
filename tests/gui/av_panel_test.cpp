// An AV panel against a real stream: the synthetic camera published through nginx with the
// RTMP module (fixture nginx_rtmp), played with sound into the PulseAudio null sink (fixture
// pulse), shown on Xvfb. What the panel shows is read back from its pixels.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "av_test_support.h"
#include "gui/room/av_album_dialog.h"
#include "gui/room/av_panel.h"
#include "gui/room/av_picture.h"
#include "media/rtmp/rtmp_publish.h"
#include "test_signals.h"

namespace gui::room {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using avtest::counterShownBy;
using avtest::waitFor;

// The synthetic camera at 15 frames a second and a tone, published to the fixture's nginx.
class SyntheticStream {
 public:
  // The publisher is started before the feeder thread exists, so the first frame already has a
  // running publisher. Each step sends one frame and kSamplesPerFrame samples of a 440 Hz tone.
  // The sample counter carries the tone's position across chunks. The byte count is twice the
  // element count, at two bytes per element.
  explicit SyntheticStream(const std::string& name) : publish_(120, media::CaptureFactory{}) {
    publish_.setServers({"127.0.0.1"});
    publish_.setStreamName(name);
    publish_.start();
    feeder_ = std::thread([this] {
      auto next = std::chrono::steady_clock::now();
      std::size_t sample = 0;
      // i numbers the frames. picturesMove later reads a counter back from the shown picture and
      // expects it to rise.
      for (std::uint32_t i = 0; !stop_; ++i) {
        const auto frame = media::testing::makeFrame(i);
        publish_.onVideoFrame(frame.data(), frame.size());
        const auto tone = media::testing::makeTone(440, media::testing::kSamplesPerFrame, sample);
        sample += media::testing::kSamplesPerFrame;
        publish_.onPcm(reinterpret_cast<const std::uint8_t*>(tone.data()), tone.size() * 2);
        // Deadlines add up from one start point: 1000000 / 15 = 66666 µs each. sleep_until then
        // absorbs the time spent sending, so the rate does not drift below 15 a second.
        next += std::chrono::microseconds(1000000 / 15);
        std::this_thread::sleep_until(next);
      }
    });
  }
  // The flag is set and the thread joined before the publisher stops, so no onVideoFrame or onPcm
  // call can reach a stopped publisher.
  ~SyntheticStream() {
    stop_ = true;
    feeder_.join();
    publish_.stop();
  }

 private:
  media::RtmpPublish publish_;
  // Written by the destructor and read by the feeder thread, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread feeder_;
};

// The visible note of that title after a snapshot or a recording.
AvAlbumDialog* albumNote(const QString& title) {
  // Walks every top-level widget and returns the first visible AvAlbumDialog whose title matches,
  // or nullptr.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<AvAlbumDialog*>(w); d != nullptr && d->isVisible() && d->windowTitle() == title) return d;
  return nullptr;
}

class AvPanelE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    avtest::application();
    // The per-process, per-test folder is removed first, so files left by a crashed earlier run
    // with the same pid do not count as new album files.
    home_ = fs::temp_directory_path() / ("av_panel_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    window_ = std::make_unique<QWidget>();
    window_->resize(700, 560);
    // The panel is parented to window_, so window_.reset() deletes it and panel_ is left dangling
    // after that.
    panel_ = new AvPanel(window_.get(), home_);
    panel_->setObjectName("AVRecv0");
    // The servers source points at the local fixture nginx that SyntheticStream publishes to.
    panel_->setRtmpServersSource([] { return std::vector<std::string>{"127.0.0.1"}; });
    // A picture area of exactly 320 × 240, so the pixels shown are the pixels decoded.
    panel_->setHomeBounds(QRect(10, 10, 322, 261));
    window_->show();
    // Waits for the window to be mapped, so pixel reads and synthetic mouse events reach a real
    // on-screen widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    fs::remove_all(home_);
  }

  // Waits until the picture shows a frame counter, then until it shows a later one.
  ::testing::AssertionResult picturesMove() {
    // first is set inside the lambda. The second wait demands a strictly larger counter, so a
    // picture frozen on one frame fails with its frame number.
    std::optional<std::uint32_t> first;
    if (!waitFor([&] { return (first = counterShownBy(panel_->picture())).has_value(); }))
      return ::testing::AssertionFailure() << "no frame counter ever shown";
    std::optional<std::uint32_t> later;
    if (!waitFor([&] {
          later = counterShownBy(panel_->picture());
          return later && *later > *first;
        }))
      return ::testing::AssertionFailure() << "the picture stayed at frame " << *first;
    return ::testing::AssertionSuccess();
  }

  void hoverAndClick(QToolButton* button) {
    // Hovering the panel's centre makes the tool strip appear, and only then is the button
    // clicked. A failed ASSERT here leaves only this helper; the calling test goes on.
    QTest::mouseMove(panel_, QPoint(panel_->width() / 2, panel_->height() / 2));
    ASSERT_TRUE(waitFor([&] { return panel_->toolStrip()->isVisible(); })) << "the tool strip never showed";
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QStringList albumFiles(const QString& pattern) const {
    // Lists plain files matching the pattern in the panel's album folder, without paths.
    return QDir(panel_->albumFolder()).entryList({pattern}, QDir::Files);
  }

  fs::path home_;
  std::unique_ptr<QWidget> window_;
  AvPanel* panel_ = nullptr;
};

TEST_F(AvPanelE2e, ShowsTheStreamsMovingPicturesAndPlaysItsSound) {
  SyntheticStream stream("av_panel_show");
  panel_->assign(7, QStringLiteral("  一个很长很长很长很长很长的昵称超过十六个字  "), false);
  panel_->openStream("av_panel_show");
  EXPECT_TRUE(picturesMove());
  EXPECT_TRUE(panel_->soundPlaying());
  EXPECT_EQ(panel_->nickText(), QStringLiteral("一个很长很长很长很长很长的昵称超"));
  panel_->setMicTime(125000);
  // 125000 → 125 s → 2 minutes 5 seconds, shown without a leading zero on the seconds.
  EXPECT_EQ(panel_->micTimeShown(), "2:5");
  EXPECT_TRUE(avtest::screenshot(window_.get(), "av_panel_playing.png"));
}

TEST_F(AvPanelE2e, PictureSwitchStopsStreamAndSoundAndBringsThemBack) {
  SyntheticStream stream("av_panel_switch");
  // Counts videoEnabled emissions. This panel is assigned with false, and the end of the test
  // expects none.
  QSignalSpy videoSpy(panel_, &AvPanel::videoEnabled);
  panel_->assign(8, QStringLiteral("主播"), false);
  panel_->openStream("av_panel_switch");
  ASSERT_TRUE(picturesMove());

  // On a remote panel, switching the picture off also stops the stream and the sound, and the
  // tooltip turns to the switch-on wording.
  hoverAndClick(panel_->videoButton());
  EXPECT_FALSE(panel_->videoOn());
  EXPECT_FALSE(panel_->audioOn());
  EXPECT_FALSE(panel_->streamPlaying());
  EXPECT_FALSE(panel_->soundPlaying());
  EXPECT_EQ(panel_->videoButton()->toolTip(), QStringLiteral("开启视频"));
  // No readable counter means the picture has stopped showing decoded frames; only then is the
  // notice checked.
  ASSERT_TRUE(waitFor([&] { return !counterShownBy(panel_->picture()).has_value(); }))
      << "the picture still shows frames";
  EXPECT_EQ(panel_->picture()->notice(), QString::fromUtf8(kPictureOffNotice));
  // Taken while off, so that after switching back a larger paint count proves new frames were
  // drawn.
  const std::uint64_t paintedWhenOff = panel_->picture()->framesPainted();
  EXPECT_TRUE(avtest::screenshot(window_.get(), "av_panel_picture_off.png"));

  hoverAndClick(panel_->videoButton());
  EXPECT_TRUE(panel_->videoOn());
  EXPECT_TRUE(panel_->streamPlaying());
  EXPECT_TRUE(panel_->soundPlaying());
  EXPECT_TRUE(picturesMove());
  EXPECT_GT(panel_->picture()->framesPainted(), paintedWhenOff);
  // A remote panel tells the room nothing about its switches: they are the viewer's own.
  EXPECT_EQ(videoSpy.count(), 0);
}

TEST_F(AvPanelE2e, SoundSwitchFreesThePlayerAndKeepsThePicture) {
  SyntheticStream stream("av_panel_sound");
  panel_->assign(9, QStringLiteral("主播"), false);
  panel_->openStream("av_panel_sound");
  ASSERT_TRUE(picturesMove());
  // Turning the sound off must stop the player but leave frames still advancing.
  hoverAndClick(panel_->audioButton());
  EXPECT_FALSE(panel_->soundPlaying());
  EXPECT_EQ(panel_->audioButton()->toolTip(), QStringLiteral("开启声音"));
  EXPECT_TRUE(picturesMove());
  hoverAndClick(panel_->audioButton());
  EXPECT_TRUE(panel_->soundPlaying());
}

TEST_F(AvPanelE2e, SnapshotLandsInTheAlbumAsTheShownPicture) {
  SyntheticStream stream("av_panel_snap");
  QSignalSpy saved(panel_, &AvPanel::snapshotSaved);
  panel_->assign(10, QStringLiteral("主播"), false);
  panel_->openStream("av_panel_snap");
  ASSERT_TRUE(picturesMove());
  hoverAndClick(panel_->snapshotButton());
  // Waits for a png file first; the signal count and path are checked after it exists.
  ASSERT_TRUE(waitFor([&] { return !albumFiles("*.png").isEmpty(); })) << "no snapshot in the album";
  ASSERT_EQ(saved.count(), 1);
  const QString file = saved.at(0).at(0).toString();
  EXPECT_EQ(QFileInfo(file).dir().dirName(), QStringLiteral("相册"));
  // The name must be 5 to 8 digits, an underscore, 5 to 6 digits and ".png", and the file must sit
  // in the "相册" folder.
  EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^\\d{5,8}_\\d{5,6}\\.png$"))) << file.toStdString();
  // A counter readable in the saved image shows it holds a camera frame, not a notice or an empty
  // picture.
  EXPECT_TRUE(avtest::counterIn(QImage(file)).has_value()) << "the saved picture is not the camera's frame";

  AvAlbumDialog* note = nullptr;
  ASSERT_TRUE(waitFor([&] { return (note = albumNote(QStringLiteral("拍照"))) != nullptr; }));
  EXPECT_EQ(note->message()->text(), QStringLiteral("拍照成功！"));
  EXPECT_EQ(note->file(), file);
  EXPECT_TRUE(note->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(avtest::screenshot(note, "av_snapshot_note.png"));
  // Closing the note hides it, so albumNote stops finding it.
  QTest::mouseClick(note->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return albumNote(QStringLiteral("拍照")) == nullptr; }));

  // Two snapshots within one second are two files.
  const QString second = panel_->takeSnapshot();
  // Two calls in a row must still give distinct names. With the button's snapshot that makes 3 png
  // files.
  const QString third = panel_->takeSnapshot();
  ASSERT_FALSE(second.isEmpty());
  ASSERT_FALSE(third.isEmpty());
  EXPECT_NE(second, third);
  EXPECT_EQ(albumFiles("*.png").size(), 3);
}

// ffprobe's view of a file: one line per stream, "codec_name,packets".
QStringList probeStreams(const QString& file) {
  // -count_packets fills nb_read_packets, and csv=p=0 prints bare values. A timeout of 60 s or a
  // non-zero exit gives an empty list, which later fails the h264 and aac checks.
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-count_packets", "-show_entries", "stream=codec_name,nb_read_packets",
                          "-of", "csv=p=0", file});
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return {};
  return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The file's playing time in seconds per ffprobe (0 when it cannot tell).
double probeDuration(const QString& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return 0;
  return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

TEST_F(AvPanelE2e, RecordingNeedsConsentThenPlaysBackAsH264) {
  SyntheticStream stream("av_panel_record");
  QSignalSpy consent(panel_, &AvPanel::recordingConsentWanted);
  QSignalSpy saved(panel_, &AvPanel::recordingSaved);
  panel_->assign(11, QStringLiteral("主播"), false);
  panel_->openStream("av_panel_record");
  ASSERT_TRUE(picturesMove());

  hoverAndClick(panel_->recordButton());
  // Without permission the first click only asks for consent, carrying the publisher's id 11, and
  // recording does not start.
  EXPECT_EQ(consent.count(), 1);
  EXPECT_EQ(consent.at(0).at(0).value<std::uint32_t>(), 11u);
  EXPECT_FALSE(panel_->recording());

  panel_->setRecordingAllowed(true);
  hoverAndClick(panel_->recordButton());
  ASSERT_TRUE(panel_->recording());
  EXPECT_EQ(panel_->recordButton()->toolTip(), QStringLiteral("停止录像"));
  // At least 30 pictures, about 2 seconds at 15 a second, before stopping.
  ASSERT_TRUE(waitFor([&] { return panel_->recordedPictures() >= 30; })) << panel_->recordedPictures();
  const std::size_t pictures = panel_->recordedPictures();
  hoverAndClick(panel_->recordButton());
  EXPECT_FALSE(panel_->recording());
  EXPECT_EQ(panel_->recordButton()->toolTip(), QStringLiteral("视频录像"));
  ASSERT_EQ(saved.count(), 1) << panel_->toolTip().toStdString();
  const QString file = saved.at(0).at(0).toString();
  EXPECT_TRUE(file.endsWith(".avi"));
  // Only the converted .avi may remain; a leftover .flv in the album fails this.
  EXPECT_TRUE(albumFiles("*.flv").isEmpty()) << "the raw stream was left behind";
  AvAlbumDialog* note = nullptr;
  ASSERT_TRUE(waitFor([&] { return (note = albumNote(QStringLiteral("录像"))) != nullptr; }));
  EXPECT_EQ(note->message()->text(), QStringLiteral("主播(11) 视频录制完成！"));
  EXPECT_EQ(note->file(), file);
  QTest::mouseClick(note->closeButton(), Qt::LeftButton);

  const QStringList streams = probeStreams(file);
  bool h264 = false;
  bool aac = false;
  for (const QString& line : streams) {
    const QStringList fields = line.split(',');
    // Each line must be exactly "codec,packets"; anything else stops the test here.
    ASSERT_EQ(fields.size(), 2) << line.toStdString();
    if (fields[0] == "h264") {
      h264 = true;
      // The video stream must hold at least as many packets as the 30 pictures waited for.
      EXPECT_GE(fields[1].toInt(), 30) << "pictures missing from the recording";
    }
    if (fields[0] == "aac") aac = true;
  }
  EXPECT_TRUE(h264) << streams.join(" | ").toStdString();
  EXPECT_TRUE(aac) << streams.join(" | ").toStdString();
  // The pictures keep their times: 15 a second, not squeezed together or spread apart.
  const double seconds = probeDuration(file);
  // For example, 30 pictures give an expected 2 s, and the accepted duration lies between 1.4 s
  // and 3.5 s.
  const double expected = static_cast<double>(pictures) / 15.0;
  EXPECT_GT(seconds, expected * 0.7) << seconds << " s for " << pictures << " pictures";
  EXPECT_LT(seconds, expected * 1.5 + 0.5) << seconds << " s for " << pictures << " pictures";
}

TEST_F(AvPanelE2e, StreamThatNeverComesSaysWhatToDo) {
  panel_->assign(12, QStringLiteral("无人"), false);
  panel_->openStream("av_panel_nobody_publishes_this");
  // A 40 s wait, since the notice comes only after the panel gives up on a stream nobody
  // publishes. The notice must also name the nickname.
  ASSERT_TRUE(waitFor([&] { return panel_->picture()->notice().startsWith(QStringLiteral("收不到")); }, 40000));
  EXPECT_TRUE(panel_->picture()->notice().contains(QStringLiteral("无人")));
  EXPECT_TRUE(avtest::screenshot(window_.get(), "av_panel_no_stream.png"));
}

TEST_F(AvPanelE2e, NoServersSaysSo) {
  // An empty server list: the panel must not play and must show the no-servers notice.
  panel_->setRtmpServersSource([] { return std::vector<std::string>{}; });
  panel_->assign(13, QStringLiteral("主播"), false);
  panel_->openStream("anything");
  EXPECT_FALSE(panel_->streamPlaying());
  EXPECT_EQ(panel_->picture()->notice(), QString::fromUtf8(kNoServersNotice));
}

TEST_F(AvPanelE2e, OwnPanelShowsPreviewAndSaysWhenThereIsNoCamera) {
  QSignalSpy video(panel_, &AvPanel::videoEnabled);
  // Assigned with true, so this panel takes its camera frames from the caller rather than from a
  // stream.
  panel_->assign(1, QStringLiteral("我"), true);
  panel_->setOwnCameraAvailable(false);
  EXPECT_EQ(panel_->picture()->notice(), QString::fromUtf8(kNoCameraNotice));
  EXPECT_TRUE(avtest::screenshot(window_.get(), "av_panel_no_camera.png"));

  panel_->setOwnCameraAvailable(true);
  // The callback is copied out, so the camera thread can keep calling it after the panel is
  // deleted.
  const media::DataCallback preview = panel_->frameCallback();
  std::atomic<bool> stop{false};
  std::thread camera([&] {
    for (std::uint32_t i = 0; !stop; ++i) {
      const auto frame = media::testing::makeFrame(i);
      preview(frame.data(), frame.size());
      std::this_thread::sleep_for(20ms);
    }
  });
  EXPECT_TRUE(picturesMove());
  hoverAndClick(panel_->videoButton());
  // Unlike a remote panel, this panel emits videoEnabled once, with false, when its picture is
  // switched off.
  EXPECT_EQ(video.count(), 1);
  EXPECT_FALSE(video.at(0).at(0).toBool());
  // The panel goes while the camera still delivers: later frames are dropped, not shown.
  window_.reset();
  std::this_thread::sleep_for(100ms);
  stop = true;
  camera.join();
  const auto frame = media::testing::makeFrame(1);
  // One more frame after the thread has joined, then processEvents delivers anything it queued to
  // the deleted panel.
  preview(frame.data(), frame.size());
  QCoreApplication::processEvents();
}

TEST_F(AvPanelE2e, ZoomStepsAndReturnHome) {
  // From 248 × 207 home bounds, one zoom-in gives 336 × 273, and ten further steps end at 640 ×
  // 501.
  panel_->setHomeBounds(QRect(10, 10, 248, 207));
  hoverAndClick(panel_->zoomInButton());
  EXPECT_EQ(panel_->size(), QSize(336, 273));
  for (int i = 0; i < 10; ++i) panel_->zoom(true);
  EXPECT_EQ(panel_->size(), QSize(640, 501));
  QSignalSpy closed(panel_, &AvPanel::closeRequested);
  // In the default mode the close button only returns the panel to its home bounds, with no
  // closeRequested.
  hoverAndClick(panel_->closeButton());
  EXPECT_EQ(panel_->geometry(), QRect(10, 10, 248, 207));
  EXPECT_EQ(closed.count(), 0);
  panel_->assign(5, QStringLiteral("私麦"), false);
  panel_->setMode(AvPanel::kPrivateMode);
  EXPECT_EQ(panel_->closeButton()->toolTip(), QStringLiteral("关闭"));
  // In private mode the same button asks to close, carrying the assigned id 5.
  hoverAndClick(panel_->closeButton());
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.at(0).at(0).value<std::uint32_t>(), 5u);
}

TEST_F(AvPanelE2e, DraggingThePictureMovesThePanel) {
  const QPoint before = panel_->pos();
  QWidget* picture = panel_->picture();
  const QPoint start(100, 100);
  QTest::mousePress(picture, Qt::LeftButton, {}, start);
  // Built by hand so the move carries the held left button in its buttons state, as a real drag
  // does.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 25)), QPointF(picture->mapToGlobal(start + QPoint(40, 25))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &move);
  QTest::mouseRelease(picture, Qt::LeftButton, {}, start + QPoint(40, 25));
  // The panel moves by exactly the drag's offset of 40, 25.
  EXPECT_EQ(panel_->pos(), before + QPoint(40, 25));
}

}  // namespace
}  // namespace gui::room
