/*
 * Builds the about box: a read-only plain-text view of the given text above an Ok button that
 * accepts the dialog, and keeps the text for text().
 */
#include "gui/about_dialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace gui {

AboutDialog::AboutDialog(const QString& text, QWidget* parent) : QDialog(parent), text_(text) {
  setObjectName(kObjectName);
  setWindowTitle("关于");
  resize(520, 380);
  auto* column = new QVBoxLayout(this);
  auto* body = new QPlainTextEdit(text, this);
  body->setObjectName("txtAbout");
  body->setReadOnly(true);
  column->addWidget(body);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  column->addWidget(buttons);
}

}  // namespace gui
