#pragma once
// Shared pieces of the AV panel and settings tests: the application on the fixture's
// display and sound server, waiting for a state, screenshots, and reading the synthetic
// camera's frame counter back from what a widget shows.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "gui_test_support.h"
#include "media/video/synthetic_camera.h"

namespace avtest {

using gui_test::application;
using gui_test::waitFor;

inline bool screenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(RC_GUI_ARTIFACTS);
  return widget->grab().save(QString(RC_GUI_ARTIFACTS) + "/" + name);
}

// The frame number the synthetic camera wrote into a 320 × 240 picture, as shown.
inline std::optional<std::uint32_t> counterIn(const QImage& shown) {
  if (shown.width() != media::SyntheticCamera::kWidth || shown.height() != media::SyntheticCamera::kHeight)
    return std::nullopt;
  // Back to the camera's layout: rows bottom-up, bytes blue, green, red.
  const QImage bgr = shown.convertToFormat(QImage::Format_BGR888).mirrored();
  std::vector<std::uint8_t> dib(media::SyntheticCamera::kFrameBytes);
  const int row = media::SyntheticCamera::kWidth * 3;
  for (int y = 0; y < bgr.height(); ++y) std::memcpy(dib.data() + y * row, bgr.constScanLine(y), row);
  return media::SyntheticCamera::readCounter(dib.data(), dib.size());
}

inline std::optional<std::uint32_t> counterShownBy(QWidget* widget) { return counterIn(widget->grab().toImage()); }

}  // namespace avtest
