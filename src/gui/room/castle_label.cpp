/*
 * Shows the castle marquee. CastleMarquee holds the record, the caption and the scroll position.
 * This label gives it the clock's time, its own width and a text-width measure taken with the
 * label's font. A timer runs only while the label is active and repaints when a step comes due,
 * while setRecord and setActive refresh the caption at once.
 */
#include "gui/room/castle_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include "base/clock.h"

namespace gui::room {

CastleLabel::CastleLabel(QWidget* parent, base::Clock& clock, std::function<double()> nowLocal,
                         const std::string& castleName)
    : QLabel(parent), clock_(clock) {
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TranslucentBackground);
  marquee_ = std::make_unique<chat::CastleMarquee>(
      chat::CastleMarquee::Sources{
          std::move(nowLocal),
          [this](const std::string& text) { return fontMetrics().horizontalAdvance(QString::fromStdString(text)); }},
      castleName);
  timer_ = new QTimer(this);
  // The timer only asks; the marquee decides whether a step is due.
  timer_->setInterval(static_cast<int>(chat::CastleMarquee::kStepMs) / 2);
  connect(timer_, &QTimer::timeout, this, [this] {
    // tick reports true only when the caption or position moved, so idle polls cost no repaint.
    if (marquee_->tick(clock_.now(), width())) showCaption();
  });
  showCaption();
}

CastleLabel::~CastleLabel() = default;

void CastleLabel::setRecord(const chat::CastleRecord& record) {
  marquee_->setRecord(record);
  showCaption();
}

void CastleLabel::setActive(bool on) {
  marquee_->setActive(on, clock_.now(), width());
  if (on) {
    timer_->start();
  } else {
    timer_->stop();
  }
  showCaption();
}

void CastleLabel::showCaption() {
  const QString caption = QString::fromStdString(marquee_->caption());
  // The text is set only when it differs, but update runs anyway because the scroll position may
  // have changed.
  if (caption != text()) setText(caption);
  update();
}

void CastleLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::white);
  // When inactive the caption stands at the left edge.
  const int left = marquee_->active() ? marquee_->position() : 0;
  const QString caption = text();
  // The rect is at least as wide as the caption, plus one pixel, so a caption longer than the
  // label is not clipped while it scrolls.
  p.drawText(QRect(left, 0, std::max(width(), fontMetrics().horizontalAdvance(caption)) + 1, height()),
             Qt::AlignVCenter | Qt::AlignLeft, caption);
}

}  // namespace gui::room
