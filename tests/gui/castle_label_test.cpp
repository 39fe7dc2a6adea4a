// The castle label of the title strip on the display: its caption from the castle record,
// and the caption painted where the marquee says while the (fake) tick moves it.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPalette>

#include "base/clock.h"
#include "gui/room/castle_label.h"
#include "gui_test_support.h"

namespace {

using gui_test::application;
using gui_test::waitFor;

constexpr double kCapture = 46000.5;

// Columns of the label's picture holding a bright (text) pixel.
std::pair<int, int> brightColumns(const QImage& image) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(x, y).lightness() > 200) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

TEST(CastleLabel, ScrollsTheHoldersCaptionFromTheRightEdge) {
  application();
  base::FakeClock clock(5000);
  double nowLocal = kCapture + 90061 / 86400.0;
  QWidget strip;
  strip.setAutoFillBackground(true);
  QPalette dark = strip.palette();
  dark.setColor(QPalette::Window, QColor("#203040"));
  strip.setPalette(dark);
  strip.resize(400, 22);
  auto* label = new gui::room::CastleLabel(&strip, clock, [&] { return nowLocal; }, "欢乐");
  label->setObjectName("frmAtfd");
  label->setGeometry(0, 0, 400, 22);
  label->setRecord(chat::CastleRecord{1001, "城主", 1002, "城后", 300, kCapture});
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  EXPECT_EQ(label->text(),
            "城主(1001)用300个骑兵 攻下了欢乐城送给了 城后(1002)，他们成为了欢乐城的城主城后。"
            "(成功守城：1天1小时1分1秒)");
  EXPECT_EQ(label->textFormat(), Qt::PlainText);

  label->setActive(true);
  EXPECT_EQ(label->marquee().position(), 400);
  // Nothing of the caption is inside the strip yet.
  EXPECT_EQ(brightColumns(strip.grab().toImage()).first, -1);

  // The label steps when the tick says a step is due, and refreshes the time held.
  nowLocal += 1 / 86400.0;
  clock.advance(200);
  ASSERT_TRUE(waitFor([&] { return label->marquee().position() == 396; }));
  EXPECT_TRUE(label->text().endsWith("(成功守城：1天1小时1分2秒)"));
  for (int i = 0; i < 10; ++i) {
    const int before = label->marquee().position();
    clock.advance(1000);  // five steps
    ASSERT_TRUE(waitFor([&] { return label->marquee().position() == before - 20; })) << i;
  }
  ASSERT_EQ(label->marquee().position(), 196);
  // The caption is drawn from there on, white on the strip.
  ASSERT_TRUE(waitFor([&] {
    const auto [first, last] = brightColumns(strip.grab().toImage());
    return first >= 196 && first < 196 + 20 && last > 380;
  }));
  QDir().mkpath(RC_GUI_ARTIFACTS);
  EXPECT_TRUE(strip.grab().save(QString(RC_GUI_ARTIFACTS) + "/castle_label.png"));
}

}  // namespace
