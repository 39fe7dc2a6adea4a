#pragma once
// PictureButton (TPNGButton): a small button drawn from pictures with per-pixel
// transparency, for places where the skin's buttons do not fit (the room's games-centre and
// recharge buttons, the game button of the chat toolbar). Pressing and dragging off shows the
// normal picture until the mouse returns; releasing outside does not click. Disabled, it
// shows a dimmed copy of its normal picture.
//
// Set-up: `auto* b = new PictureButton(parent); b->setImageNormal(...); b->setImageDown(...);
// b->setButtonStyle(PictureButton::Style::NoFrame); b->setDrawOptions({})` and connect
// `clicked`.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

namespace gui::room {

// Where the picture and the caption are drawn (already shifted by the press offset).
struct PictureButtonPlace {
  QPoint picture;
  QPoint caption;
};

class PictureButton : public QWidget {
  Q_OBJECT
 public:
  enum class Style { Default, Flat, NoFrame };
  enum class Layout { ImageAbove, ImageBelow, ImageLeft, ImageRight, ImageGround };
  enum class State { Up = 0, Pressed = 1, Disabled = 2 };

  // Which faces and frames are drawn for the mouse-over and pressed looks, and their
  // colours. The defaults are the button's own; every room use switches them all off.
  struct DrawOptions {
    bool borderOnMouseOver = true;
    QColor borderOnMouseOverColour = QColor(0, 0, 255);
    bool faceOnMouseOver = true;
    QColor faceOnMouseOverColour = QColor(0xcb, 0xc0, 0xff);
    bool borderOnPush = true;
    QColor borderOnPushColour = QColor(255, 255, 0);
    bool faceOnPush = false;
    QColor faceOnPushColour = QColor(0x8a, 0x2b, 0xe2);
    bool gradientFace = false;
    Qt::Orientation gradientDirection = Qt::Vertical;
    QColor overFaceStart = QColor(0, 0, 255);
    QColor overFaceEnd = QColor(255, 255, 255);
    QColor pushFaceStart = QColor(255, 0, 0);
    QColor pushFaceEnd = QColor(255, 255, 255);
  };

  explicit PictureButton(QWidget* parent);

  // Pictures are copied; an empty one is "not set".
  void setImageNormal(const QImage& image);
  void setImageDown(const QImage& image) { imageDown_ = image; update(); }
  void setImageOver(const QImage& image) { imageOver_ = image; update(); }
  // Loads the normal and pressed pictures, each only when its file exists.
  void loadImages(const QString& normalFile, const QString& downFile);
  void setCaption(const QString& caption) { caption_ = caption; update(); }
  void setShowCaption(bool on) { showCaption_ = on; update(); }
  void setCaptionAlign(Qt::Alignment align) { captionAlign_ = align; update(); }
  void setButtonLayout(Layout layout) { layout_ = layout; update(); }
  void setButtonStyle(Style style) { style_ = style; update(); }
  void setDrawOptions(const DrawOptions& options) { options_ = options; update(); }

  State state() const { return state_; }
  bool mouseOver() const { return mouseOver_; }
  // The picture the button shows now, as painting chooses it.
  const QImage& currentImage() const;
  const QImage& dimmedImage() const { return dimmed_; }

  // Every colour sample divided by 3; a palette picture stays as it is.
  static QImage dimmed(const QImage& image);
  // Where a `picture`-sized picture and a caption of `captionExtent` (empty when none is
  // shown) go on a button of `client` size.
  static PictureButtonPlace place(QSize client, QSize picture, QSize captionExtent, Layout layout,
                                  Qt::Alignment captionAlign, bool pressedLook);

 Q_SIGNALS:
  void clicked();
  void mouseEntered();
  void mouseExited();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool pressedLook() const { return state_ == State::Pressed && mouseOver_; }
  void drawFace(class QPainter& p, bool pushed);

  QImage imageNormal_;
  QImage imageDown_;
  QImage imageOver_;
  QImage dimmed_;
  QString caption_;
  bool showCaption_ = true;
  Qt::Alignment captionAlign_ = Qt::AlignHCenter;
  Layout layout_ = Layout::ImageAbove;
  Style style_ = Style::Default;
  DrawOptions options_;
  State state_ = State::Up;
  bool mouseOver_ = false;
};

}  // namespace gui::room
