// EffectPlayer: plays one gift effect on the desktop and ends.
//   EffectPlayer FILE [--frame-log PATH]
// FILE is a Lottie animation (JSON or gzip-compressed ".tgs") or an animated GIF, APNG or
// WebP. The window is borderless, translucent, top-most and takes neither focus nor clicks;
// it ends when the animation has played once, at the latest after 15 s. A file it cannot
// play ends it at once with one line on standard error, exit status 1 and no window.
// --frame-log writes the milliseconds at which each frame was painted (for bench/effects).

#include <QApplication>
#include <QFile>

#include <iostream>

#include "effects/effect_file.h"
#include "effects/effect_window.h"

namespace {

// The largest size an effect is drawn at when no screen is known yet: 1080p.
const QSize kLargestEffect(1920, 1080);

int usage(std::ostream& out, int status) {
  out << "usage: EffectPlayer FILE [--frame-log PATH]\n"
         "Plays a Lottie animation (.json, .tgs) or an animated GIF, APNG or WebP once,\n"
         "in a translucent top-most window, and ends (at the latest after 15 s).\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QString file;
  QString frameLog;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
    if (arg == "--frame-log" && i + 1 < argc) {
      frameLog = QString::fromLocal8Bit(argv[++i]);
    } else if (file.isEmpty()) {
      file = QString::fromLocal8Bit(argv[i]);
    } else {
      return usage(std::cerr, 2);
    }
  }
  if (file.isEmpty()) return usage(std::cerr, 2);

  // The file is opened before the application exists: one that cannot be played never
  // opens a window or even talks to the display.
  effects::OpenedEffect opened = effects::openEffect(file, kLargestEffect);
  if (!opened.source) {
    std::cerr << "EffectPlayer: " << file.toStdString() << ": " << opened.error << "\n";
    return 1;
  }

  QApplication app(argc, argv);
  effects::FrameAhead frames(std::move(opened.source));
  effects::EffectWindow window(frames, effects::kEffectCapMs);
  window.show();
  window.start();
  int status = app.exec();
  if (!frameLog.isEmpty()) {
    QFile log(frameLog);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      for (std::int64_t ms : window.paintTimesMs()) log.write(QByteArray::number(static_cast<qlonglong>(ms)) + '\n');
    }
  }
  return status;
}
