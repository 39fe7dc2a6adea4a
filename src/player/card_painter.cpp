#include "player/card_painter.h"

#include <QFont>
#include <QPainter>

namespace player {
namespace {

constexpr QRgb kNameColour = 0xFFA85835;

void drawTextAt(QPainter& painter, Point at, const std::string& text, QColor colour) {
  painter.setPen(colour);
  // A rectangle reaching to the far corner so that the point is the text's top-left corner
  // and long texts run on rather than wrap.
  painter.drawText(QRect(at.x, at.y, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(text));
}

}  // namespace

QImage paintCard(const PlayerSetup& setup) {
  QImage picture(QString::fromStdString(setup.cardFile));
  if (picture.isNull()) return {};
  QImage card(picture.size(), QImage::Format_ARGB32_Premultiplied);
  card.fill(Qt::transparent);
  QPainter painter(&card);
  painter.drawImage(0, 0, picture);
  QFont font;
  // "宋体" where it is installed; fontconfig's CJK serif otherwise.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPointSize(11);
  font.setBold(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  painter.setFont(font);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const CardConfig& c = setup.card;
  drawTextAt(painter, c.fromUserPoint, setup.params.fromUserInfo, QColor::fromRgba(kNameColour));
  drawTextAt(painter, c.givePoint, "送给", Qt::black);
  drawTextAt(painter, c.toUserPoint, setup.params.toUserInfo, QColor::fromRgba(kNameColour));
  drawTextAt(painter, c.giftInfoPoint, setup.params.giftInfo, Qt::black);
  return card;
}

}  // namespace player
