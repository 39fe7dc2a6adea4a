#pragma once
// Draws one row of a user list: the background by state, the user picture with its stealth
// and ban marks, the level picture, the nickname in its role's colour, the id, the mic icon
// and a running seal. What to draw comes from session::rowLook; this only paints it.

#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <string>

namespace gui::room {

class UserPictures;

class UserRowPainter final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 24;

  // `castle` gives the lord's and lady's ids, `sealPicture` the picture of a seal id below
  // the program folder (empty when unknown), `nowLocal` the local date-time.
  struct Sources {
    std::function<std::pair<std::uint32_t, std::uint32_t>()> castle;
    std::function<std::string(std::int32_t sealId)> sealPicture;
    std::function<double()> nowLocal;
  };
  UserRowPainter(UserPictures& pictures, Sources sources, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  UserPictures& pictures_;
  Sources sources_;
};

}  // namespace gui::room
