#pragma once
// The emotion picker: a pop-up grid of the offered faces (15 a row), each showing its still
// picture with its tip. Choosing one reports the face; the editor inserts its full picture.

#include <QMenu>

#include "chat/emotion_table.h"

namespace gui::room {

class ChatEmotionPicker : public QMenu {
  Q_OBJECT
 public:
  ChatEmotionPicker(QWidget* parent, const chat::EmotionTable& emotions);
  int faceCount() const { return faces_; }

 Q_SIGNALS:
  void emotionChosen(const QString& fileOrg);

 private:
  int faces_ = 0;
};

}  // namespace gui::room
