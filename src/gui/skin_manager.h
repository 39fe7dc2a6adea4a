#pragma once
// SkinManager (GlobalDM's skin part): the skins of Skin/Skin.ini as Qt style sheets with their pictures, the
// one in use, and SkinIndex written through to the file.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "session/hall/skin_selection.h"

class QWidget;

namespace gui {

class SkinManager {
 public:
  // `files` are style sheet names under appPath + "Skin/"; `writeIndex` stores SkinIndex.
  SkinManager(QString appPath, QStringList names, QStringList files, int index,
              std::function<void(int)> writeIndex);

  // Applies the start-up skin. A damaged skin leaves Qt's own look and says so.
  void applyStartSkin(QWidget* messageParent);
  void setSkinIndex(int value, QWidget* messageParent);

  const QStringList& names() const { return names_; }
  int index() const { return selection_->index(); }
  // The last problem met while applying a skin, empty when none.
  const QString& lastProblem() const { return lastProblem_; }

 private:
  void apply(int index);

  QString appPath_;
  QStringList names_;
  QStringList files_;
  std::unique_ptr<session::SkinSelection> selection_;
  QWidget* messageParent_ = nullptr;
  QString lastProblem_;
};

}  // namespace gui
