#pragma once
// The chat input: a small rich-text editor whose whole message has one font (the user's),
// with emotion pictures inline. Enter sends; a paragraph break is never made. What is pasted
// or dropped arrives as plain text, so pasted markup shows as text. ChatFrame and the
// room-notice dialog each hold one.

#include <QTextEdit>

class QMenu;
#include <string>

#include "chat/font_desc.h"

namespace gui::room {

class ChatEditor : public QTextEdit {
  Q_OBJECT
 public:
  explicit ChatEditor(QWidget* parent);

  // The one font of the message (name, size, colour, styles).
  void setFontDesc(const chat::FontDesc& font);
  const chat::FontDesc& fontDesc() const { return font_; }
  // Enter sends (true) or breaks the line; Ctrl+Enter always sends.
  void setEnterSend(bool on) { enterSend_ = on; }

  // The message as the body of a document: text escaped, pictures as <IMG src="path">, line
  // breaks as <BR>. The chat input's cleaning takes it from there.
  std::string bodyHtml() const;
  bool isBlank() const;
  // Puts the picture at the caret when the file exists.
  void insertPicture(const QString& file);
  // The editor's own menu ("editorMenu"): "剪切", "复制", "粘贴", "删除", "全选", each enabled
  // only when it can act (a selection to cut, copy or delete; text to paste; a message to
  // select). The caller owns it.
  QMenu* makeEditMenu(QWidget* parent);

 Q_SIGNALS:
  void sendRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  chat::FontDesc font_;
  bool enterSend_ = true;
};

// The colour of a font description (0x00BBGGRR) and back.
QColor colorOf(std::uint32_t bgr);
std::uint32_t bgrOf(const QColor& color);

}  // namespace gui::room
