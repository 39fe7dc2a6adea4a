/*
 * A modal-style dialog for editing the quick phrases stored in one file. It keeps its own Shortcut
 * loaded from that file, and each add, change or delete edits that copy and then rebuilds the
 * list. The file is written only by "保存", which closes the dialog on success and keeps it open
 * with a warning on failure.
 */
#include "gui/room/chat_shortcut_editor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace gui::room {

ChatShortcutEditor::ChatShortcutEditor(QWidget* parent, const std::filesystem::path& file)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), phrases_(file) {
  setWindowTitle("编辑快捷回复内容");
  resize(420, 300);
  // Loads the phrases before the list is built, so the first refill shows them.
  phrases_.loadPhrases();
  list_ = new QTreeWidget(this);
  list_->setObjectName("phraseList");
  list_->setColumnCount(2);
  list_->setHeaderLabels({"序号", "内容"});
  list_->setRootIsDecorated(false);
  list_->header()->resizeSection(0, 50);
  auto* buttons = new QHBoxLayout;
  // The object name is the caption, so tests can find each button. With auto-default off, Enter in
  // the dialog presses no button.
  auto button = [&](const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  connect(button("添加"), &QPushButton::clicked, this, [this] {
    ask({}, [this](const std::string& text) {
      // A phrase that is accepted is appended, so the new last row is selected; a refused phrase
      // leaves the list as it was.
      if (phrases_.addPhrase(text)) refill(static_cast<int>(phrases_.phraseCount()) - 1);
    });
  });
  connect(button("修改"), &QPushButton::clicked, this, [this] {
    const int at = list_->indexOfTopLevelItem(list_->currentItem());
    // With no row selected, "修改" does nothing.
    if (at < 0) return;
    ask(QString::fromStdString(phrases_.phrase(static_cast<std::size_t>(at))), [this, at](const std::string& text) {
      if (phrases_.replacePhrase(static_cast<std::size_t>(at), text)) refill(at);
    });
  });
  connect(button("删除"), &QPushButton::clicked, this, [this] {
    const int at = list_->indexOfTopLevelItem(list_->currentItem());
    // Selection moves to the previous row; deleting row 0 keeps row 0 selected, which is then the
    // old second phrase.
    if (at >= 0 && phrases_.deletePhrase(static_cast<std::size_t>(at))) refill(std::max(0, at - 1));
  });
  connect(button("保存"), &QPushButton::clicked, this, &ChatShortcutEditor::save);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  refill(0);
}

ChatShortcutEditor::~ChatShortcutEditor() = default;

// Rows are numbered from 1. A selection index outside the rebuilt list, such as 0 on an empty
// list, leaves nothing selected.
void ChatShortcutEditor::refill(int select) {
  list_->clear();
  for (std::size_t i = 0; i < phrases_.phraseCount(); ++i) {
    list_->addTopLevelItem(
        new QTreeWidgetItem(QStringList{QString::number(i + 1), QString::fromStdString(phrases_.phrase(i))}));
  }
  if (select >= 0 && select < list_->topLevelItemCount()) list_->setCurrentItem(list_->topLevelItem(select));
}

// The callback runs only when the user confirms the input; a cancelled input calls nothing and
// deletes itself.
void ChatShortcutEditor::ask(const QString& start, std::function<void(const std::string&)> done) {
  // Not a nested event loop: the answer arrives as a signal.
  auto* input = new QInputDialog(this);
  input->setObjectName("phraseInput");
  input->setAttribute(Qt::WA_DeleteOnClose);
  input->setWindowTitle("添加自定义语句");
  input->setLabelText("请输入自定义语句:");
  input->setTextValue(start);
  connect(input, &QInputDialog::textValueSelected, this,
          [done = std::move(done)](const QString& text) { done(text.toStdString()); });
  input->open();
}

void ChatShortcutEditor::save() {
  try {
    // A runtime_error from saving is shown with its message, and the dialog stays open so the user
    // can save again.
    phrases_.savePhrases();
  } catch (const std::runtime_error& e) {
    QMessageBox::warning(this, "编辑快捷回复内容",
                         QString::fromStdString(e.what()) + "\n请检查程序目录是否可写，然后再保存。");
    return;
  }
  accept();
}

}  // namespace gui::room
