#pragma once
// Opens an effect file as the right frame source: a Lottie animation when the bytes are JSON
// or gzip (".tgs"), otherwise a picture Qt's image readers know. Files larger than
// kMaxEffectBytes are refused before they are read.

#include <QSize>
#include <QString>

#include <memory>
#include <string>

#include "effects/frame_source.h"

namespace effects {

inline constexpr std::size_t kMaxEffectBytes = 64u << 20;

struct OpenedEffect {
  std::unique_ptr<FrameSource> source;
  std::string error;  // why not, when source is empty
  bool lottie = false;
};

OpenedEffect openEffect(const QString& path, QSize fit);

}  // namespace effects
