// Puts the application back in the light theme after a test that switched it, and reads the
// colour of a grabbed widget's pixel.
#pragma once

#include "core/DeverirOptions.h"
#include "theme/ThemeStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

class ThemeFixture : public testing::Test {
protected:
  void TearDown() override
  {
    DeverirOptions.DeverirTheme = themeWindows;
    ApplyLightStyle(false);
  }

  static void SwitchTo(TDeverirTheme theme, bool notifyForms = false)
  {
    DeverirOptions.DeverirTheme = theme;
    if (theme == themeDark)
      ApplyDarkStyle(notifyForms);
    else
      ApplyLightStyle(notifyForms);
  }

  // The widget as drawn now, at one image pixel per logical pixel.
  static QImage Grab(QWidget& widget)
  {
    QImage image = widget.grab().toImage();
    return image.scaled(widget.size());
  }

  static QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y).toRgb(); }

  // Keeps the image in the build folder's theme-screenshots for a look by eye.
  static void SaveScreenshot(const QImage& image, const QString& name)
  {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../theme-screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name));
  }
};
