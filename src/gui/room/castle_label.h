#pragma once
// The castle label of the title strip (object name "frmAtfd"): a transparent strip whose
// white caption scrolls from right to left. What it says and where it stands come from
// chat::CastleMarquee; this widget measures the text, runs the step timer and paints. The
// caption holds nicknames from the hall, so it is plain text like every other label.

#include <QLabel>
#include <memory>

#include "chat/castle_marquee.h"

class QTimer;

namespace base {
class Clock;
}

namespace gui::room {

class CastleLabel : public QLabel {
  Q_OBJECT
 public:
  // `nowLocal` gives the local date-time for the time held.
  CastleLabel(QWidget* parent, base::Clock& clock, std::function<double()> nowLocal,
              const std::string& castleName);
  ~CastleLabel() override;

  void setRecord(const chat::CastleRecord& record);
  void setActive(bool on);
  const chat::CastleMarquee& marquee() const { return *marquee_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showCaption();

  base::Clock& clock_;
  std::unique_ptr<chat::CastleMarquee> marquee_;
  QTimer* timer_ = nullptr;
};

}  // namespace gui::room
