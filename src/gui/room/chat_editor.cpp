/*
 * Chat input box. It applies one FontDesc to the whole message, saves the message as a minimal
 * upper-case HTML body, and lets Enter either send or break the line. Pasted or dropped data is
 * cut down to plain text, and the box builds its own edit menu. Line breaks from Enter and from
 * pasting are inserted as line separators inside a block, so bodyHtml turns both these and block
 * boundaries into <BR>.
 */
#include "gui/room/chat_editor.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace gui::room {

// Colours are stored with red in the low byte: 0x0000FF gives QColor(255, 0, 0).
QColor colorOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The reverse of colorOf; alpha is dropped, so QColor(255, 0, 0) gives 0x0000FF.
std::uint32_t bgrOf(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

ChatEditor::ChatEditor(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setTabChangesFocus(true);
  setFontDesc(font_);
}

void ChatEditor::setFontDesc(const chat::FontDesc& font) {
  font_ = font;
  QFont f(QString::fromStdString(font.name));
  // A size of zero or less keeps the font's default point size.
  if (font.size > 0) f.setPointSize(font.size);
  f.setBold(font.styles & chat::kFontBold);
  f.setItalic(font.styles & chat::kFontItalic);
  f.setUnderline(font.styles & chat::kFontUnderline);
  f.setStrikeOut(font.styles & chat::kFontStrikeOut);
  // The whole message has one font: the document's, and every character already typed.
  document()->setDefaultFont(f);
  QTextCharFormat format;
  format.setFont(f);
  format.setForeground(colorOf(font.color));
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  // Besides all existing text, the cursor's format is set too, so characters typed next match the
  // message font.
  mergeCurrentCharFormat(format);
  QPalette p = palette();
  // The palette text colour covers text drawn without an explicit format.
  p.setColor(QPalette::Text, colorOf(font.color));
  setPalette(p);
}

std::string ChatEditor::bodyHtml() const {
  // Blocks are joined by <BR> with none before the first: blocks "a" and "b" give
  // <BODY>a<BR>b</BODY>.
  QString html = "<BODY>";
  bool firstBlock = true;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (!firstBlock) html += "<BR>";
    firstBlock = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        // One fragment may hold the same picture several times.
        const QString tag = "<IMG src=\"" + format.toImageFormat().name().toHtmlEscaped() + "\">";
        // An image fragment's length counts its object characters, one per picture.
        for (int i = 0; i < fragment.length(); ++i) html += tag;
        continue;
      }
      QString text = fragment.text().toHtmlEscaped();
      text.replace(QChar::LineSeparator, "<BR>");
      text.replace(QChar::Nbsp, "&nbsp;");
      html += text;
    }
  }
  html += "</BODY>";
  return html.toStdString();
}

bool ChatEditor::isBlank() const {
  // A message of only whitespace is still not blank when it holds a picture; the check searches
  // toHtml for an img tag.
  return toPlainText().trimmed().isEmpty() && !toHtml().contains("<img", Qt::CaseInsensitive);
}

void ChatEditor::insertPicture(const QString& file) {
  const QImage image(file);
  // An unreadable file is ignored. The image is registered under the file path, which is also the
  // name bodyHtml writes as src.
  if (image.isNull()) return;
  document()->addResource(QTextDocument::ImageResource, QUrl(file), image);
  QTextImageFormat format;
  format.setName(file);
  textCursor().insertImage(format);
}

void ChatEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Ctrl+Enter always sends; a plain Enter sends only when enterSend_ is set, and otherwise
    // breaks the line inside the current block.
    if (enterSend_ || (event->modifiers() & Qt::ControlModifier)) {
      Q_EMIT sendRequested();
    } else {
      textCursor().insertText(QString(QChar::LineSeparator));
    }
    // Accepted and returned, so the base class does not also insert a new block.
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

QMenu* ChatEditor::makeEditMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName("editorMenu");
  // Enabled states are read when the menu is built; contextMenuEvent builds a fresh menu on every
  // right-click.
  const bool selected = textCursor().hasSelection();
  const bool editable = !isReadOnly();
  auto add = [menu](const QString& caption, bool enabled, auto&& act) {
    QAction* item = menu->addAction(caption);
    item->setEnabled(enabled);
    // The menu is the connection context, so each action's connection goes away with the menu.
    connect(item, &QAction::triggered, menu, act);
  };
  add("剪切(&T)", selected && editable, [this] { cut(); });
  add("复制(&C)", selected, [this] { copy(); });
  // Pasting goes through insertFromMimeData: plain text only.
  add("粘贴(&P)", editable && canPaste(), [this] { paste(); });
  add("删除(&D)", selected && editable, [this] { textCursor().removeSelectedText(); });
  menu->addSeparator();
  add("全选(&A)", !document()->isEmpty(), [this] { selectAll(); });
  return menu;
}

void ChatEditor::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = makeEditMenu(this);
  // Deleted on close, so the menus built on each right-click do not pile up.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}

// Data without text, such as an image alone, is refused for both paste and drop.
bool ChatEditor::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void ChatEditor::insertFromMimeData(const QMimeData* source) {
  // Only the plain text of what is pasted or dropped; a line break stays a line break.
  if (!source->hasText()) return;
  QString text = source->text();
  // CRLF is reduced first so that one Windows line break becomes one separator, not two.
  text.replace("\r\n", "\n");
  text.replace('\n', QChar::LineSeparator);
  textCursor().insertText(text);
}

}  // namespace gui::room
