/*
 * Lists the catalogue's seals with one tab per category. Each tab is an icon list filled by
 * scanning every seal for that category's name, and each item stores its seal id under
 * kSealIdRole. A click on any item accepts the dialog and emits sealChosen with that id.
 */
#include "gui/room/gifts/seal_dialog.h"

#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gifts/gift_catalogue.h"
#include "gifts/gift_tip.h"

namespace gui::room {
namespace {

constexpr int kSealIdRole = Qt::UserRole + 1;

}  // namespace

SealDialog::SealDialog(QWidget* parent, const gifts::SealCatalogue& seals, const QString& programFolder)
    : QDialog(parent) {
  setObjectName("frmSeal");
  setWindowTitle("盖章");
  resize(420, 300);
  auto* column = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  column->addWidget(tabs_);
  for (std::size_t c = 0; c < seals.sealCategoryCount(); ++c) {
    const std::string category = seals.sealCategoryName(c);
    auto* list = new QListWidget(tabs_);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(kPictureSize);
    list->setGridSize(kSpacing);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    for (std::size_t i = 0; i < seals.sealCount(); ++i) {
      const gifts::SealItem* seal = seals.sealAt(i);
      if (!seal || seal->category != category) continue;
      const QString file = programFolder + "Picture/Seal/" + QString::fromStdString(seal->pictureFile);
      // A transparent placeholder keeps the item at full picture size when the seal has no picture
      // file or the file is missing.
      QPixmap picture(kPictureSize);
      picture.fill(Qt::transparent);
      if (!seal->pictureFile.empty() && QFile::exists(file)) {
        picture = QPixmap(file).scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      }
      auto* item = new QListWidgetItem(QIcon(picture), QString::fromStdString(seal->sealName));
      item->setData(kSealIdRole, seal->sealId);
      item->setToolTip(QString::fromStdString(gifts::sealHint(*seal)));
      list->addItem(item);
    }
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      const std::int32_t sealId = item->data(kSealIdRole).toInt();
      // The dialog is accepted before the signal is sent, so a modal exec is already set to return
      // Accepted when listeners run.
      accept();
      Q_EMIT sealChosen(sealId);
    });
    tabs_->addTab(list, QString::fromStdString(category));
  }
}

// Tabs were added in category order, so tab c holds the list of category c; an index with no tab
// gives null.
QListWidget* SealDialog::list(int tab) const { return qobject_cast<QListWidget*>(tabs_->widget(tab)); }

}  // namespace gui::room
