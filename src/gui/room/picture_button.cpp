/*
 * Draws and drives a picture button: the mouse handlers move state_ between Up and Pressed and
 * track mouseOver_, and each change asks for a repaint. paintEvent reads those two fields (the
 * pressed look is Pressed with the mouse over the button) to choose a background through the
 * widget style or drawFace, a picture through currentImage, and positions through the static
 * place. The dimmed copy for the disabled look is rebuilt whenever the normal picture is set and
 * whenever the button becomes disabled.
 */
#include "gui/room/picture_button.h"

#include <QEnterEvent>
#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace gui::room {

// Starts at 23 by 23 pixels; mouse tracking delivers move events with no button held, so
// mouseMoveEvent keeps mouseOver_ current between presses as well as during them.
PictureButton::PictureButton(QWidget* parent) : QWidget(parent) {
  resize(23, 23);
  setMouseTracking(true);
}

void PictureButton::setImageNormal(const QImage& image) {
  imageNormal_ = image;
  // Rebuilding the dimmed copy here keeps the disabled look in step with the new normal picture,
  // even when the button is already disabled.
  dimmed_ = dimmed(image);
  update();
}

void PictureButton::loadImages(const QString& normalFile, const QString& downFile) {
  // A missing file leaves the current picture as it was; an existing file that fails to load still
  // sets a null picture.
  if (QFile::exists(normalFile)) setImageNormal(QImage(normalFile));
  if (QFile::exists(downFile)) setImageDown(QImage(downFile));
}

QImage PictureButton::dimmed(const QImage& image) {
  // Palette and one-bit pictures come back unchanged, since their pixels are indexes rather than
  // ARGB values that could be divided.
  if (image.isNull() || image.format() == QImage::Format_Indexed8 ||
      image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
    return image;
  }
  // ARGB32 gives one QRgb per pixel, so each scan line can be walked as a plain array.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = line[x];
      // Each colour sample is integer-divided by 3 and alpha is kept, e.g. (90, 150, 255, 200)
      // becomes (30, 50, 85, 200).
      line[x] = qRgba(qRed(c) / 3, qGreen(c) / 3, qBlue(c) / 3, qAlpha(c));
    }
  }
  return out;
}

PictureButtonPlace PictureButton::place(QSize client, QSize picture, QSize captionExtent,
                                        Layout layout, Qt::Alignment captionAlign,
                                        bool pressedLook) {
  const int W = client.width();
  const int H = client.height();
  const int w = picture.width();
  int h = picture.height();
  const int cx = captionExtent.width();
  const int cy = captionExtent.height();
  // A shown caption adds a 4-pixel gap to the picture's height in every layout.
  if (!captionExtent.isEmpty()) h += 4;
  // The press offset: 3 instead of 1 when pressed, so the pressed look shifts picture and caption
  // 2 pixels down and, where x uses it, 2 pixels right.
  const int a = pressedLook ? 3 : 1;

  int captionX = a + (W - cx) / 2;
  if (captionAlign & Qt::AlignLeft) captionX = 5;
  // Left and right alignment use a fixed 5-pixel margin; when pressed, the offset moves a
  // right-aligned caption 2 pixels left.
  if (captionAlign & Qt::AlignRight) captionX = W - cx - a - 5;
  int captionY = (H - cy) / 2;
  int pictureX = (W - w) / 2 + a;
  int pictureY = (H - h) / 2;
  // Example, ImageAbove, not pressed: client 80x60, picture 32x32 and caption 40x14 give h 36 and
  // spare (60-36-14)/2 = 5, so the picture lands at (25, 6) and the caption at (21, 44) once a = 1
  // is added to both y values.
  const int spare = (H - h - cy) / 2;
  switch (layout) {
    case Layout::ImageAbove:
      pictureY = spare;
      captionY = h + spare + 2;
      break;
    case Layout::ImageBelow:
      captionY = spare;
      pictureY = cy + spare;
      break;
    case Layout::ImageLeft:
      // Side-by-side layouts centre picture plus caption across the width with a 5-pixel gap, keep
      // the vertical centring set above, and add no press offset to x.
      pictureX = (W - w - cx) / 2;
      captionX = w + pictureX + 5;
      break;
    case Layout::ImageRight:
      captionX = (W - w - cx) / 2;
      pictureX = cx + captionX + 5;
      break;
    // ImageGround pins the picture to the left edge and centres the caption across the whole
    // button.
    case Layout::ImageGround:
      captionX = a + (W - cx) / 2;
      pictureX = 0;
      break;
  }
  // Only the y values get the offset here; x values already carry it where they were computed.
  return {QPoint(pictureX, a + pictureY), QPoint(captionX, a + captionY)};
}

const QImage& PictureButton::currentImage() const {
  // Order: the pressed picture while the press look holds, then the hover picture when enabled,
  // then the dimmed copy when disabled (the normal one if dimming gave none), else the normal
  // picture; unset pictures fall through.
  if (pressedLook() && !imageDown_.isNull()) return imageDown_;
  if (mouseOver_ && !imageOver_.isNull() && isEnabled()) return imageOver_;
  if (!isEnabled()) return dimmed_.isNull() ? imageNormal_ : dimmed_;
  return imageNormal_;
}

void PictureButton::drawFace(QPainter& p, bool pushed) {
  // Picks the pressed or the mouse-over set of options; a gradient runs from the top-left corner
  // to the bottom-left (vertical) or the top-right (horizontal).
  const bool border = pushed ? options_.borderOnPush : options_.borderOnMouseOver;
  const bool face = pushed ? options_.faceOnPush : options_.faceOnMouseOver;
  const QRect r = rect();
  if (face) {
    if (options_.gradientFace) {
      const QPointF end = options_.gradientDirection == Qt::Vertical ? QPointF(0, r.height())
                                                                     : QPointF(r.width(), 0);
      QLinearGradient g(QPointF(0, 0), end);
      g.setColorAt(0, pushed ? options_.pushFaceStart : options_.overFaceStart);
      g.setColorAt(1, pushed ? options_.pushFaceEnd : options_.overFaceEnd);
      p.fillRect(r, g);
    } else {
      p.fillRect(r, pushed ? options_.faceOnPushColour : options_.faceOnMouseOverColour);
    }
  }
  if (border) {
    p.setPen(pushed ? options_.borderOnPushColour : options_.borderOnMouseOverColour);
    // Shrunk by one pixel so a one-pixel pen's right and bottom lines stay inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool pushed = pressedLook();
  // Default hands the whole background to the platform style as a sunken or raised command button,
  // enabled or not; the other styles draw no background while disabled.
  if (style_ == Style::Default) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
  } else if (isEnabled()) {
    if (pushed) {
      drawFace(p, true);
    } else if (mouseOver_ || state_ == State::Pressed) {
      drawFace(p, false);
    } else if (style_ == Style::Flat) {
      p.setPen(palette().color(QPalette::Dark));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }

  const QImage& image = currentImage();
  QSize extent;
  // With no caption shown the extent stays empty, which place takes as no caption gap.
  if (showCaption_ && !caption_.isEmpty()) extent = fontMetrics().size(Qt::TextSingleLine, caption_);
  const PictureButtonPlace at =
      place(size(), image.size(), extent, layout_, captionAlign_, pushed);
  if (!image.isNull()) p.drawImage(at.picture, image);
  if (showCaption_ && !caption_.isEmpty()) {
    QColor colour = palette().color(QPalette::WindowText);
    // Disabled text takes the palette's disabled colour; the pressed look takes highlighted text.
    if (!isEnabled()) colour = palette().color(QPalette::Disabled, QPalette::WindowText);
    else if (pushed) colour = palette().color(QPalette::HighlightedText);
    p.setPen(colour);
    p.setClipRect(rect());
    p.drawText(QRect(at.caption, extent), Qt::TextSingleLine, caption_);
  }
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
  // Only a left press from Up starts a press; a second press while already Pressed is ignored.
  if (event->button() != Qt::LeftButton || state_ != State::Up) return;
  state_ = State::Pressed;
  mouseOver_ = true;
  update();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event) {
  // While pressed the mouse is held by this button: off the button the pressed look goes
  // until the mouse comes back.
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != mouseOver_) {
    mouseOver_ = inside;
    update();
  }
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  // A release counts only after a press that began here; clicked fires only when it lands inside,
  // so dragging off and releasing cancels.
  if (event->button() != Qt::LeftButton || state_ != State::Pressed) return;
  state_ = State::Up;
  const bool inside = rect().contains(event->position().toPoint());
  mouseOver_ = inside;
  update();
  if (inside) Q_EMIT clicked();
}

void PictureButton::enterEvent(QEnterEvent*) {
  // While disabled, hover is not tracked and neither signal is emitted.
  if (!isEnabled()) return;
  mouseOver_ = true;
  update();
  Q_EMIT mouseEntered();
}

void PictureButton::leaveEvent(QEvent*) {
  if (!isEnabled()) return;
  mouseOver_ = false;
  update();
  Q_EMIT mouseExited();
}

void PictureButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Re-enabling returns to Up; disabling rebuilds the dimmed copy and drops hover so the
    // disabled picture shows straight away.
    if (isEnabled()) {
      state_ = State::Up;
    } else {
      dimmed_ = dimmed(imageNormal_);
      state_ = State::Disabled;
      mouseOver_ = false;
    }
    update();
  }
  // The base handler still runs for every event type.
  QWidget::changeEvent(event);
}

}  // namespace gui::room
