#pragma once
// The pictures of the user lists, loaded from the program folder's "Picture/User/" once and
// kept: the 16 x 16 head strip, the mic icon strip (its top-left pixel's colour is the
// transparent one), and every named picture (role, castle, level, marks) on first use. A
// file that is missing gives a null pixmap, which the lists skip.

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <string>

namespace gui::room {

class UserPictures {
 public:
  explicit UserPictures(const std::string& appPath);

  int headCount() const { return static_cast<int>(heads_.size()); }
  QPixmap head(int index) const;
  QPixmap micIcon(int index) const;
  // A file below "Picture/User/" ("manager.bmp", "level15.gif").
  QPixmap named(const std::string& fileName);
  // A file below the program folder ("Picture/Seal/pig.png").
  QPixmap fromProgramFolder(const std::string& relativePath);

 private:
  QString appPath_;
  QString userPath_;
  QVector<QPixmap> heads_;
  QVector<QPixmap> micIcons_;
  QHash<QString, QPixmap> cache_;
};

}  // namespace gui::room
