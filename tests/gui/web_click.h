#pragma once
// Clicks the middle of the first element a CSS selector names in a web view, as a user's
// mouse does: the engine lets a page leave for a scheme of the program only on a user's
// gesture, so a script's element.click() is no stand-in.

#include <QPoint>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "gui_test_support.h"

namespace gui_test {

// `selector` must not contain a single quote. False when no such element showed up.
inline bool clickElement(QWebEngineView* view, const QString& selector, int ms = 30000) {
  const auto at = std::make_shared<QPoint>();
  const QString script =
      QString(
          "(function(){var e=document.querySelector('%1');if(!e)return [];"
          "e.scrollIntoView({block:'nearest'});var r=e.getBoundingClientRect();"
          "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)];})()")
          .arg(selector);
  if (!waitFor(
          [&] {
            view->page()->runJavaScript(script, [at](const QVariant& v) {
              const auto xy = v.toList();
              if (xy.size() == 2) *at = QPoint(xy[0].toInt(), xy[1].toInt());
            });
            return !at->isNull();
          },
          ms)) {
    return false;
  }
  QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseMove(surface, *at);
  QTest::mouseClick(surface, Qt::LeftButton, {}, *at);
  return true;
}

}  // namespace gui_test
