#pragma once
// The quick-phrase editor (TfrmShortcut_Edit, caption "编辑快捷回复内容"): the phrases of
// "Shortcut.dat" numbered from 1, with "添加", "修改", "删除" and "保存". It edits a copy
// loaded when it opens; only "保存" writes the file, and then the dialog is accepted, so the
// owner reloads its list. Closing any other way leaves the file as it was.

#include <QDialog>
#include <memory>

#include "chat/phrase_list.h"

class QTreeWidget;

namespace gui::room {

class ChatShortcutEditor : public QDialog {
  Q_OBJECT
 public:
  ChatShortcutEditor(QWidget* parent, const std::filesystem::path& file);
  ~ChatShortcutEditor() override;

  QTreeWidget* list() const { return list_; }

 private:
  void refill(int select);
  // Asks for a phrase with "添加自定义语句" (filled with `start`); `done` gets the answer.
  void ask(const QString& start, std::function<void(const std::string&)> done);
  void save();

  chat::Shortcut phrases_;
  QTreeWidget* list_ = nullptr;
};

}  // namespace gui::room
