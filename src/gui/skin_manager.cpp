/*
 * Applies a skin by loading its style sheet from the Skin folder, checking it, and installing it
 * as the application's style sheet. The selection object decides which index to apply and calls
 * back into apply(). Both the start-up path and the menu path first record the widget that will
 * parent any warning box, then hand the index to the selection. That way apply() parents its
 * message on the most recent caller's widget.
 */
#include "gui/skin_manager.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace gui {

SkinManager::SkinManager(QString appPath, QStringList names, QStringList files, int index,
                         std::function<void(int)> writeIndex)
    : appPath_(std::move(appPath)), names_(std::move(names)), files_(std::move(files)) {
  std::vector<std::string> list;
  for (const auto& n : names_) list.push_back(n.toStdString());
  // The selection gets its own std::string copy of the names and a callback bound to this. It is
  // owned by the manager, so the captured this stays valid for as long as the selection exists.
  selection_ = std::make_unique<session::SkinSelection>(
      std::move(list), index, std::move(writeIndex), [this](int i) { apply(i); });
}

void SkinManager::applyStartSkin(QWidget* messageParent) {
  messageParent_ = messageParent;
  selection_->applyStartIndex();
}

void SkinManager::setSkinIndex(int value, QWidget* messageParent) {
  messageParent_ = messageParent;
  selection_->setSkinIndex(value);
}

void SkinManager::apply(int index) {
  const QString skinFolder = appPath_ + "Skin";
  // QStringList::value gives an empty name for an out-of-range index rather than failing, so a bad
  // index still produces a path to try.
  const QString path = skinFolder + "/" + files_.value(index);
  QFile file(path);
  QString problem;
  QByteArray sheet;
  if (!file.open(QIODevice::ReadOnly)) {
    problem = "无法读取皮肤文件";
  } else {
    sheet = file.readAll();
    problem = QString::fromStdString(session::skinSheetProblem(sheet.toStdString()));
  }
  if (!problem.isEmpty()) {
    lastProblem_ = problem + "：" + path;
    // Clearing the application style sheet falls back to Qt's default look before the warning
    // appears, and lastProblem_ keeps the reason together with the path.
    qApp->setStyleSheet(QString());
    QMessageBox::warning(messageParent_, "皮肤",
                         lastProblem_ + "\n\n已改用默认外观。请在皮肤菜单中选择其他皮肤，"
                                        "或从安装包中恢复 Skin 文件夹。");
    return;
  }
  lastProblem_.clear();
  QString text = QString::fromUtf8(sheet);
  // The placeholder lets a sheet name its pictures by folder. For example, url(@SKIN@/a.png)
  // becomes url(<appPath>Skin/a.png).
  text.replace("@SKIN@", skinFolder);
  qApp->setStyleSheet(text);
}

}  // namespace gui
