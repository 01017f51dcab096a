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

#include <algorithm>

class ThemeFixture : public testing::Test {
public:
  static void SwitchTo(TDeverirTheme theme, bool notifyForms = false)
  {
    DeverirOptions.DeverirTheme = theme;
    if (theme == themeDark)
      ApplyDarkStyle(notifyForms);
    else
      ApplyLightStyle(notifyForms);
  }

protected:
  void TearDown() override
  {
    DeverirOptions.DeverirTheme = themeWindows;
    ApplyLightStyle(false);
  }

  // The widget as drawn now, at one image pixel per logical pixel.
  static QImage Grab(QWidget& widget)
  {
    QImage image = widget.grab().toImage();
    return image.scaled(widget.size());
  }

  static QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y).toRgb(); }

  // The lightness of the lightest pixel in the image's last rows: a strip along a window's bottom
  // edge shows there.
  static int LightestOfBottomRows(const QImage& image, int rows)
  {
    int lightest = 0;
    for (int y = std::max(0, image.height() - rows); y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        lightest = std::max(lightest, image.pixelColor(x, y).lightness());
    return lightest;
  }

  // Keeps the image in the build folder's theme-screenshots for a look by eye.
  static void SaveScreenshot(const QImage& image, const QString& name)
  {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../theme-screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name));
  }
};
