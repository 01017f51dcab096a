// Runs a test under Qt's plain style (the one a fresh offscreen test process starts with), whatever theme an
// earlier test of the same process left installed; the application's style and palette come back
// when the guard goes.
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

class TPlatformStyle {
public:
  TPlatformStyle() : FStyle(QApplication::style()), FPalette(QApplication::palette())
  {
    // Taken from the application so that installing the plain style does not delete it.
    FStyle->setParent(nullptr);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
  }
  ~TPlatformStyle()
  {
    QApplication::setStyle(FStyle);
    QApplication::setPalette(FPalette);
  }
  TPlatformStyle(const TPlatformStyle&) = delete;
  TPlatformStyle& operator=(const TPlatformStyle&) = delete;

private:
  QStyle* FStyle;
  QPalette FPalette;
};
