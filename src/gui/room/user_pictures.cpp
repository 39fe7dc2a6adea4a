/*
 * Loads the list pictures from the program folder. The constructor cuts the head and mic strips
 * into 16-pixel cells, turning the mic strip's key colour transparent. Named pictures are loaded
 * on first request and cached by relative path. Out-of-range indexes and refused names give null
 * pixmaps.
 */
#include "gui/room/user_pictures.h"

#include <QBitmap>
#include <QImage>

namespace gui::room {

namespace {

constexpr int kCell = 16;

QVector<QPixmap> cells(const QImage& strip) {
  QVector<QPixmap> out;
  if (strip.isNull() || strip.height() < 1) return out;
  // Only whole cells are cut: a 40-pixel-wide strip gives cells at x = 0 and 16 and drops the last
  // 8 columns, and a strip under 16 pixels high gives cells of its own height.
  for (int x = 0; x + kCell <= strip.width(); x += kCell) {
    out.push_back(QPixmap::fromImage(strip.copy(x, 0, kCell, std::min(kCell, strip.height()))));
  }
  return out;
}

}  // namespace

UserPictures::UserPictures(const std::string& appPath)
    : appPath_(QString::fromStdString(appPath)), userPath_(appPath_ + "Picture/User/") {
  heads_ = cells(QImage(userPath_ + "UserHead_16.bmp"));
  QImage mics(userPath_ + "MicType.bmp");
  if (!mics.isNull()) {
    // The strip has no alpha: its top-left pixel's colour marks what is see-through.
    mics = mics.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = mics.pixel(0, 0);
    for (int y = 0; y < mics.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(mics.scanLine(y));
      for (int x = 0; x < mics.width(); ++x) {
        if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
      }
    }
  }
  micIcons_ = cells(mics);
}

QPixmap UserPictures::head(int index) const {
  return index >= 0 && index < heads_.size() ? heads_[index] : QPixmap();
}

QPixmap UserPictures::micIcon(int index) const {
  return index >= 0 && index < micIcons_.size() ? micIcons_[index] : QPixmap();
}

QPixmap UserPictures::named(const std::string& fileName) {
  if (fileName.empty()) return {};
  return fromProgramFolder("Picture/User/" + fileName);
}

QPixmap UserPictures::fromProgramFolder(const std::string& relativePath) {
  // Names come from the server: keep them inside the program folder.
  if (relativePath.empty() || relativePath.find("..") != std::string::npos ||
      relativePath.front() == '/') {
    return {};
  }
  const QString key = QString::fromStdString(relativePath);
  auto it = cache_.find(key);
  // A missing file is cached as a null pixmap as well, so it is not looked up again on later rows.
  if (it == cache_.end()) it = cache_.insert(key, QPixmap(appPath_ + key));
  return *it;
}

}  // namespace gui::room
