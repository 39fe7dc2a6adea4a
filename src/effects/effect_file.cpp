/*
 * Opens an effect file for playing at a given size. After checking that the path is a regular file
 * within kMaxEffectBytes, it sniffs the first bytes. Gzip or JSON content goes to LottieSource and
 * everything else to PictureSource. The result carries the source, whether it is Lottie, or an
 * error text.
 */
#include "effects/effect_file.h"

#include <QFile>
#include <QFileInfo>

#include "effects/lottie_source.h"
#include "effects/picture_source.h"

namespace effects {
namespace {

// True when the first non-whitespace byte is '{'; empty or all-blank input is not JSON.
bool looksLikeJson(const QByteArray& bytes) {
  for (char c : bytes) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '{';
  }
  return false;
}

bool looksLikeGzip(const QByteArray& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

}  // namespace

OpenedEffect openEffect(const QString& path, QSize fit) {
  OpenedEffect opened;
  QFileInfo info(path);
  if (!info.isFile()) {
    opened.error = "no such file";
    return opened;
  }
  if (static_cast<std::size_t>(info.size()) > kMaxEffectBytes) {
    opened.error = "file larger than 64 MiB";
    return opened;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    opened.error = file.errorString().toStdString();
    return opened;
  }
  // Peeked bytes stay in the stream for readAll. A JSON file with more than 64 leading blanks
  // fails the sniff and goes to the picture reader.
  QByteArray head = file.peek(64);
  if (looksLikeGzip(head) || looksLikeJson(head)) {
    QByteArray raw = file.readAll();
    std::string json = raw.toStdString();
    if (looksLikeGzip(head)) {
      auto inflated = gunzip(json, kMaxEffectBytes);
      if (!inflated) {
        opened.error = "damaged gzip stream";
        return opened;
      }
      json = std::move(*inflated);
    }
    opened.source = LottieSource::load(json, info.absolutePath().toStdString() + "/", fit);
    opened.lottie = true;
    if (!opened.source) opened.error = "not a Lottie animation rlottie can play";
    return opened;
  }
  file.close();
  opened.source = PictureSource::open(path, fit);
  if (!opened.source) opened.error = "neither a Lottie animation nor a picture Qt can read";
  return opened;
}

}  // namespace effects
