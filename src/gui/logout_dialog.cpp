/*
 * Shows the logout picture above three buttons and ends with the chosen action as the dialog's
 * result code. session::logoutLayout gives the dialog's size, the picture's left edge and,
 * optionally, the leave button's left edge. The other two buttons are spaced from the leave
 * button. Clicking the picture opens the configured address when there is one.
 */
#include "gui/logout_dialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "gui/plain_label.h"
#include "session/hall/logout_layout.h"

namespace gui {
namespace {
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
}  // namespace

LogoutDialog::LogoutDialog(QWidget* hall, const QString& appPath, const QString& logoutAdvUrl)
    : QDialog(hall), logoutAdvUrl_(logoutAdvUrl) {
  setObjectName("frmLogout");
  setWindowTitle("退出");
  setModal(true);

  QPixmap picture(appPath + "Picture/AD/Logout.png");
  const auto layout = session::logoutLayout(picture.width(), picture.height(), kButtonWidth,
                                            kButtonHeight);
  auto* image = plainLabel(QString(), this);
  image->setObjectName("imgLogout");
  image->setPixmap(picture);
  image->setGeometry(layout.pictureLeft, 0, picture.width(), picture.height());
  image->setCursor(logoutAdvUrl_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  image->installEventFilter(this);
  picture_ = image;

  auto* btnSwitch = new QPushButton("切换帐号", this);
  auto* btnLeave = new QPushButton("退出大厅", this);
  auto* btnCancel = new QPushButton("取消", this);
  btnSwitch->setObjectName("btnSwitch");
  btnLeave->setObjectName("btnLeave");
  btnCancel->setObjectName("btnCancel");
  // Buttons sit 8 pixels below the picture. The gap splits the design width left after three
  // 80-pixel buttons into four parts. With a design width of 400, the gap is (400 − 240) / 4 = 40,
  // so switch sits at 40, leave at 160 and cancel at 280.
  const int top = picture.height() + 8;
  const int gap = (session::kLogoutDesignWidth - 3 * kButtonWidth) / 4;
  int leaveLeft = 2 * gap + kButtonWidth;
  // A negative leaveButtonLeft means the layout gives none, and the spaced default stays.
  if (layout.leaveButtonLeft >= 0) leaveLeft = layout.leaveButtonLeft;
  btnLeave->setGeometry(leaveLeft, top, kButtonWidth, kButtonHeight);
  btnSwitch->setGeometry(leaveLeft - gap - kButtonWidth, top, kButtonWidth, kButtonHeight);
  btnCancel->setGeometry(leaveLeft + kButtonWidth + gap, top, kButtonWidth, kButtonHeight);
  btnCancel->setDefault(true);
  setFixedSize(layout.dialogWidth, layout.dialogHeight);

  connect(btnSwitch, &QPushButton::clicked, this, [this] { finishWith(SwitchAccount); });
  connect(btnLeave, &QPushButton::clicked, this, [this] { finishWith(Leave); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { finishWith(Cancel); });
}

void LogoutDialog::finishWith(Choice choice) {
  choice_ = choice;
  // done receives the enum's value, so exec returns 0, 10 or 11. A reject by Escape or closing
  // leaves choice_ at Cancel.
  done(choice);
}

bool LogoutDialog::eventFilter(QObject* watched, QEvent* event) {
  // The release is consumed only when there is an address to open.
  if (watched == picture_ && event->type() == QEvent::MouseButtonRelease && !logoutAdvUrl_.isEmpty()) {
    QDesktopServices::openUrl(QUrl(logoutAdvUrl_));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace gui
