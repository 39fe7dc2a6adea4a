/*
 * Builds the hover tip once as a fixed-size tool window with four plain-text labels in a grid.
 * Each showTip call refills the labels, moves the window and shows it. The picture label gets its
 * pixmap through UserPictures, so a missing or refused path leaves it empty, which hasPicture
 * reports. The text getters read the labels back.
 */
#include "gui/room/user_tip.h"

#include <QGridLayout>
#include <QLabel>

#include "gui/room/user_pictures.h"

namespace gui::room {

namespace {

QLabel* plainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // Set before any text arrives, so tags inside a nick are shown as characters and not rendered.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

UserTipWindow::UserTipWindow(UserPictures& pictures, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      pictures_(pictures),
      title_(plainLabel(this)),
      level_(plainLabel(this)),
      role_(plainLabel(this)),
      picture_(plainLabel(this)) {
  setFixedSize(session::UserTip::kWidth, session::UserTip::kHeight);
  // Showing the tip does not take focus from the window under the mouse.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("userTip"));
  setStyleSheet(QStringLiteral(
      "#userTip { background: #fffff2; border: 1px solid #8aa6c8; } QLabel { background: "
      "transparent; }"));
  title_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
  picture_->setFixedSize(24, 24);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(2);
  grid->addWidget(title_, 0, 0, 1, 2);
  grid->addWidget(level_, 1, 0);
  grid->addWidget(role_, 2, 0);
  // The picture spans the level and role rows in the right column, under the title that crosses
  // both columns.
  grid->addWidget(picture_, 1, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
}

void UserTipWindow::showTip(const session::UserTip& tip, const QPoint& globalPos) {
  title_->setText(QString::fromStdString(tip.title));
  level_->setText(QString::fromStdString(tip.levelLine));
  role_->setText(QString::fromStdString(tip.roleLine));
  // The tip's picture path is below the program folder ("Picture/User/...").
  picture_->setPixmap(pictures_.fromProgramFolder(tip.picture));
  move(globalPos);
  show();
  raise();
}

QString UserTipWindow::titleText() const {
  return title_->text();
}

QString UserTipWindow::levelText() const {
  return level_->text();
}

QString UserTipWindow::roleText() const {
  return role_->text();
}

bool UserTipWindow::hasPicture() const {
  return !picture_->pixmap().isNull();
}

}  // namespace gui::room
