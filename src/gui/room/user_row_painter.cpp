/*
 * Paints one user row per call. It reads the record pointer from the model and asks
 * session::rowLook what to show, given the castle holders, head count and local time. It then lays
 * out the pictures and texts left to right at fixed offsets. Each Sources callback may be empty,
 * which falls back to no castle holders, time 0 or no seal. Pictures come from UserPictures, and
 * drawCentred skips any that is null.
 */
#include "gui/room/user_row_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "gui/room/user_list_model.h"
#include "gui/room/user_pictures.h"
#include "proto/room_types.h"
#include "session/users/user_row_look.h"

namespace gui::room {

namespace {

constexpr int kPicture = 20;
constexpr int kMark = 12;
// Room for the id and the mic icon right of the nickname.
constexpr int kNameRightGap = 80;
constexpr int kSealLeft = 90;

// A Windows colour value holds red in its lowest byte.
QColor windowsColor(std::uint32_t value) {
  // Example: 0x00FF0000 gives red 0, green 0, blue 255; the top byte is ignored.
  return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

const QColor kSelected = windowsColor(14215660);
const QColor kEven = windowsColor(15987699);
const QColor kHot = windowsColor(16575448);

void drawCentred(QPainter& p, const QRect& box, const QPixmap& picture) {
  if (picture.isNull()) return;
  // Only a picture larger than the box is shrunk, keeping its shape; a 16 x 16 head in the 20 x 20
  // box is drawn unscaled, 2 pixels in on each side.
  const QPixmap scaled = picture.height() > box.height() || picture.width() > box.width()
                             ? picture.scaled(box.size(), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation)
                             : picture;
  p.drawPixmap(box.x() + (box.width() - scaled.width()) / 2,
               box.y() + (box.height() - scaled.height()) / 2, scaled);
}

}  // namespace

UserRowPainter::UserRowPainter(UserPictures& pictures, Sources sources, QObject* parent)
    : QStyledItemDelegate(parent), pictures_(pictures), sources_(std::move(sources)) {}

QSize UserRowPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // Before the view has laid out a width, a row asks for 200 pixels; the height never varies.
  return {option.rect.width() > 0 ? option.rect.width() : 200, kRowHeight};
}

void UserRowPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  const auto* user = static_cast<const proto::RoomUser*>(
      index.data(UserListModel::kUserRole).value<const void*>());
  // A row without a record leaves its area unpainted, and the painter state is untouched because
  // save has not run yet.
  if (user == nullptr) return;
  QPainter& p = *painter;
  p.save();
  const QRect row = option.rect;
  QColor background = index.row() % 2 == 0 ? QColor(Qt::white) : kEven;
  if (option.state & QStyle::State_MouseOver) background = kHot;
  // Selection overrides hover, which overrides the alternating white and tinted stripe.
  if (option.state & QStyle::State_Selected) background = kSelected;
  p.fillRect(row, background);

  const auto [kingId, queenId] = sources_.castle ? sources_.castle() : std::pair{0u, 0u};
  const double now = sources_.nowLocal ? sources_.nowLocal() : 0.0;
  const session::RowLook look = session::rowLook(*user, kingId, queenId, pictures_.headCount(), now);
  const QRect inner = row.adjusted(1, 1, -1, -1);

  const QRect userBox(inner.x(), inner.y() + (inner.height() - kPicture) / 2, kPicture, kPicture);
  QPixmap userPicture = pictures_.named(look.userPicture);
  // A named user picture wins; if it is empty or missing, the indexed head from the strip is drawn
  // instead.
  if (userPicture.isNull()) userPicture = pictures_.head(look.headIndex);
  drawCentred(p, userBox, userPicture);
  // Both marks share one 12 x 12 box over the picture's lower right; when both apply, the ban mark
  // is drawn over the stealth mark.
  const QRect markBox(userBox.x() + 8, userBox.y() + 8, kMark, kMark);
  if (look.stealthMark) drawCentred(p, markBox, pictures_.named(session::kStealthMark));
  if (look.bannedMark) drawCentred(p, markBox, pictures_.named(session::kBannedMark));

  const QRect levelBox(userBox.right() + 3, userBox.y(), kPicture, kPicture);
  drawCentred(p, levelBox, pictures_.named(look.levelPicture));

  QFont nameFont(QStringLiteral("宋体"));
  nameFont.setPointSize(9);
  nameFont.setBold(true);
  p.setFont(nameFont);
  p.setPen(windowsColor(look.nameColor));
  // The name box stops kNameRightGap pixels before the right edge and never gets a negative width;
  // a longer nick is cut with an ellipsis.
  const int nameLeft = levelBox.right() + 4;
  const QRect nameBox(nameLeft, inner.y(), std::max(0, inner.right() - kNameRightGap - nameLeft),
                      inner.height());
  const QString nick = QString::fromStdString(user->nick);
  const QFontMetrics nameMetrics(nameFont);
  p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
             nameMetrics.elidedText(nick, Qt::ElideRight, nameBox.width()));

  const QRect micBox(inner.right() - kPicture + 1, userBox.y(), kPicture, kPicture);
  drawCentred(p, micBox, pictures_.micIcon(look.micIconIndex));

  QFont idFont = option.font;
  p.setFont(idFont);
  p.setPen(QColor(0x55, 0x55, 0x55));
  // Example: inner right 300, nameLeft 46, nick 120 wide gives idLeft = max(172, 220) = 220 and
  // mic left 281, so the id box is 59 wide; a long nick pushes idLeft right until the width clamps
  // to 0.
  const int idLeft = std::max(nameLeft + nameMetrics.horizontalAdvance(nick) + 6,
                              inner.right() - kNameRightGap);
  const QRect idBox(idLeft, inner.y(), std::max(0, micBox.left() - 2 - idLeft), inner.height());
  p.drawText(idBox, Qt::AlignVCenter | Qt::AlignRight,
             QFontMetrics(idFont).elidedText(QString::number(user->userId), Qt::ElideRight,
                                             idBox.width()));

  // An empty path from the catalogue is refused by fromProgramFolder, so no seal is drawn.
  if (look.sealShown && sources_.sealPicture) {
    const std::string seal = sources_.sealPicture(user->sealId);
    drawCentred(p, QRect(inner.x() + kSealLeft, userBox.y(), kPicture, kPicture),
                pictures_.fromProgramFolder(seal));
  }
  // Restores the state saved above so this row's font and pen do not carry over into the next row.
  p.restore();
}

}  // namespace gui::room
