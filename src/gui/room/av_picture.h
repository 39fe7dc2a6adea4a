#pragma once
// The picture area of an AV panel: paints the newest frame of its VideoView model, the
// level meter of the lent audio source, and, when there is no picture, a notice that says
// why and what to do.
//
// Frames arrive on media threads (a player's decoding thread, the camera thread). They go
// into a FrameSink that the media side holds by shared pointer: the sink stores the frame
// in the thread-safe view model and asks the widget, by a queued call, to repaint. When the
// widget is gone the sink forgets it, and later frames are only stored, never shown.

#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

#include "media/core/media_callback.h"
#include "media/video/video_view.h"

namespace gui::room {

class AvPicture;

class FrameSink {
 public:
  FrameSink();
  media::VideoView& view() { return view_; }
  // Any thread.
  void setFrame(const std::uint8_t* data, std::size_t size);
  // UI thread: who is told about new frames (nullptr: nobody any more).
  void setTarget(AvPicture* target);
  // UI thread, once the queued repaint ran.
  void repaintDone() { repaintQueued_ = false; }

 private:
  media::VideoView view_;
  std::mutex lock_;
  AvPicture* target_ = nullptr;
  std::atomic<bool> repaintQueued_{false};  // one queued repaint at a time is enough
};

class AvPicture : public QWidget {
  Q_OBJECT
 public:
  explicit AvPicture(QWidget* parent, const QString& idlePicture);
  ~AvPicture() override;

  media::VideoView& view() { return sink_->view(); }
  // A callback for media threads that shows (data, size) frames here; it stays safe to
  // call after this widget is gone.
  media::DataCallback frameCallback() const;

  // Shown over the idle picture while there is no frame; empty for none.
  void setNotice(const QString& text);
  const QString& notice() const { return notice_; }

  // The frame being shown, as a picture (null when none).
  QImage currentImage() const;
  // Frames painted since construction; tells a test the picture really moves.
  std::uint64_t framesPainted() const { return framesPainted_; }

  // UI thread: called by the sink's queued call and by the panel's timer.
  void frameArrived();
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<FrameSink> sink_;
  QImage idle_;
  QString notice_;
  std::uint64_t framesPainted_ = 0;
};

}  // namespace gui::room
