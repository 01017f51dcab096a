// What the shared widgets' tests need: the light theme back after a test that switched, the
// icon collections, a temporary settings store, a bounded wait, and screenshots kept in the
// build folder's test-output/widgets.
#pragma once

#include "icons/ImageCollections.h"
#include "src/platform/TemporaryRegistry.h"
#include "src/theme/ThemeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <functional>
#include <memory>

class WidgetsFixture : public ThemeFixture {
protected:
  void SetUp() override
  {
    FRegistry = std::make_unique<TTemporaryRegistry>();
    if (!ImageCollection16x16) {
      InitializeImageCollections();
      FOwnImages = true;
    }
  }
  void TearDown() override
  {
    if (FOwnImages)
      FinalizeImageCollections();
    FRegistry.reset();
    ThemeFixture::TearDown();
  }

  // Shows the form and waits until it is the active window.
  static bool ShowActive(QWidget& form)
  {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
  }

  static bool WaitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  static QString SaveWidgetScreenshot(const QImage& image, const QString& name)
  {
    const QString folder =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../test-output/widgets"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // A panel face: the dark theme's colour exactly, a light face in the light theme.
  static void ExpectPanelFace(const QColor& face, bool dark, const QColor& darkFace)
  {
    if (dark)
      EXPECT_EQ(face, darkFace);
    else
      EXPECT_GT(face.lightness(), 200);
  }

  std::unique_ptr<TTemporaryRegistry> FRegistry;
  bool FOwnImages = false;
};
