#include "gui/room/chat_emotion_picker.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QWidgetAction>

namespace gui::room {

ChatEmotionPicker::ChatEmotionPicker(QWidget* parent, const chat::EmotionTable& emotions)
    : QMenu(parent) {
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(1);
  layout->setContentsMargins(2, 2, 2, 2);
  for (const chat::EmotionGroup& group : emotions.groups()) {
    if (!chat::offeredInPicker(group)) continue;
    for (const chat::EmotionInfo& face : group.faces) {
      auto* button = new QToolButton(grid);
      button->setAutoRaise(true);
      button->setIcon(QIcon(QString::fromStdString(face.fileFixed)));
      button->setIconSize(QSize(24, 24));
      button->setToolTip(QString::fromStdString(face.tip));
      button->setObjectName(QString::fromStdString(face.id));
      const QString file = QString::fromStdString(face.fileOrg);
      connect(button, &QToolButton::clicked, this, [this, file] {
        Q_EMIT emotionChosen(file);
        close();
      });
      layout->addWidget(button, faces_ / chat::kEmotionColumns, faces_ % chat::kEmotionColumns);
      ++faces_;
    }
  }
  auto* scroll = new QScrollArea;
  scroll->setWidget(grid);
  scroll->setWidgetResizable(true);
  scroll->setMinimumSize(grid->sizeHint().width() + 20, std::min(grid->sizeHint().height() + 4, 200));
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(scroll);
  addAction(action);
}

}  // namespace gui::room
