#pragma once
// Labels for text that may come from a server or a user: shown as it stands, never as
// markup (a QLabel guesses rich text from a leading tag otherwise).

#include <QLabel>

namespace gui {

inline QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace gui
