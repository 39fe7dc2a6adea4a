/*
 * Carries frames from media threads to the picture widget and paints them. FrameSink::setFrame
 * stores each frame in the VideoView with the current tick, then, under its lock, queues at most
 * one frameArrived call on the widget until that call clears the flag. frameArrived and the
 * panel's timer both go through refresh, which asks the view whether its tick changed what is
 * shown. paintEvent draws the frame flipped upright, or else a dark fill with the idle picture and
 * notice, then the connecting caption and the level bars.
 */
#include "gui/room/av_picture.h"

#include <QPainter>

#include "base/clock.h"
#include "media/video/synthetic_camera.h"

namespace gui::room {

namespace {
// One clock serves storing, ticking and painting, so the view compares times from the same base.
base::TickMs nowMs() { return base::SystemClock::instance().now(); }
}  // namespace

// Decoded pictures and the camera preview are both 320 × 240, the size the cameras deliver.
FrameSink::FrameSink() : view_(media::SyntheticCamera::kWidth, media::SyntheticCamera::kHeight) {}

void FrameSink::setFrame(const std::uint8_t* data, std::size_t size) {
  view_.setFrame(data, size, nowMs());
  std::lock_guard<std::mutex> g(lock_);
  // exchange returns the old flag: if three frames come before the UI thread runs, only the first
  // queues a call and the other two are only stored.
  if (target_ == nullptr || repaintQueued_.exchange(true)) return;
  // Copied while the lock is held, so the queued lambda uses the pointer that was read under the
  // lock.
  AvPicture* target = target_;
  // The widget is the context: if it is destroyed before the call runs, the call is dropped.
  QMetaObject::invokeMethod(target, [target] { target->frameArrived(); }, Qt::QueuedConnection);
}

void FrameSink::setTarget(AvPicture* target) {
  std::lock_guard<std::mutex> g(lock_);
  target_ = target;
}

AvPicture::AvPicture(QWidget* parent, const QString& idlePicture)
    : QWidget(parent), sink_(std::make_shared<FrameSink>()), idle_(idlePicture) {
  sink_->setTarget(this);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// From here on, setFrame stores frames but queues nothing to this widget.
AvPicture::~AvPicture() { sink_->setTarget(nullptr); }

media::DataCallback AvPicture::frameCallback() const {
  // The lambda holds the shared pointer, so the sink lives as long as any media thread keeps the
  // callback.
  return [sink = sink_](const std::uint8_t* data, std::size_t size) { sink->setFrame(data, size); };
}

void AvPicture::setNotice(const QString& text) {
  if (notice_ == text) return;
  notice_ = text;
  update();
}

QImage AvPicture::currentImage() const {
  const auto frame = sink_->view().currentFrame();
  if (!frame) return {};
  // Three bytes a pixel give the stride: 320 wide is 960 bytes a row. mirrored() returns a new
  // image, so the result no longer points into the frame.
  const int w = sink_->view().width();
  const int h = sink_->view().height();
  // Rows come bottom-up with the bytes blue, green, red.
  return QImage(frame->data(), w, h, w * 3, QImage::Format_BGR888).mirrored();
}

void AvPicture::frameArrived() {
  // The flag is cleared before painting, so a frame that arrives during this repaint queues a
  // fresh call.
  sink_->repaintDone();
  refresh();
}

void AvPicture::refresh() {
  if (sink_->view().tick(nowMs())) update();
}

void AvPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage frame = currentImage();
  if (!frame.isNull()) {
    p.drawImage(rect(), frame);
    ++framesPainted_;
  } else {
    p.fillRect(rect(), QColor(24, 24, 28));
    if (!idle_.isNull()) p.drawImage(rect(), idle_);
    if (!notice_.isEmpty()) {
      p.setPen(QColor(235, 235, 235));
      p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, notice_);
    }
  }
  const base::TickMs now = nowMs();
  if (sink_->view().loadingDue(now)) {
    p.setPen(QColor(255, 255, 255));
    p.drawText(rect().adjusted(0, 0, 0, -8), Qt::AlignHCenter | Qt::AlignBottom, tr("正在连接…"));
  }
  if (const auto bars = sink_->view().levelBars()) {
    for (const media::LevelBar& bar : *bars) {
      // A bar of zero height has nothing to fill.
      if (bar.height <= 0) continue;
      // The gradient runs 20 pixels up from the meter's base, with colours taken at 0, 0.7 and 1.
      QLinearGradient g(0, media::kLevelMeterBaseY, 0, media::kLevelMeterBaseY - 20);
      g.setColorAt(0, QColor::fromRgba(media::levelMeterColour(0)));
      g.setColorAt(0.7, QColor::fromRgba(media::levelMeterColour(0.7)));
      g.setColorAt(1, QColor::fromRgba(media::levelMeterColour(1)));
      p.fillRect(QRect(bar.x, bar.top, bar.width, bar.height), g);
    }
  }
}

}  // namespace gui::room
