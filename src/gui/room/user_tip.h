#pragma once
// The hover tip over the user list: a small frameless window kept on top that shows the
// hovered user's nickname and id, level and room role, and the level picture. Every text
// comes from the server, so each label shows plain text only.

#include <QWidget>
#include <string>

#include "session/users/user_texts.h"

class QLabel;

namespace gui::room {

class UserPictures;

class UserTipWindow final : public QWidget {
  Q_OBJECT

 public:
  UserTipWindow(UserPictures& pictures, QWidget* parent = nullptr);

  void showTip(const session::UserTip& tip, const QPoint& globalPos);
  QString titleText() const;
  QString levelText() const;
  QString roleText() const;
  bool hasPicture() const;

 private:
  UserPictures& pictures_;
  QLabel* title_;
  QLabel* level_;
  QLabel* role_;
  QLabel* picture_;
};

}  // namespace gui::room
