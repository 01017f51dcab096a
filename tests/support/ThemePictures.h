// Pictures of a window in both themes for the screenshot tests: draw runs once in the light
// theme and once in the dark one, each with its style applied, and the light theme is put back.
// The pictures are saved under the build folder's test-output.
#pragma once

#include "core/DeverirOptions.h"
#include "theme/ThemeStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

// The folder under the build folder that keeps the pictures of a group of tests; made on demand.
inline QString TestOutputFolder(const QString& group)
{
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-output/") + group;
  QDir().mkpath(folder);
  return folder;
}

// Makes the dark or the light theme the program's, its style applied.
inline void UseTheme(bool dark)
{
  DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
  dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
}

// Puts back, when it goes, the theme the program ran when it was made, its style applied.
class TRunningThemeKept {
public:
  TRunningThemeKept() = default;
  TRunningThemeKept(const TRunningThemeKept&) = delete;
  TRunningThemeKept& operator=(const TRunningThemeKept&) = delete;
  ~TRunningThemeKept()
  {
    DeverirOptions.DeverirTheme = FRunning;
    FRunning == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  }

private:
  const TDeverirTheme FRunning = DeverirOptions.DeverirTheme;
};

// [0] light, [1] dark.
inline std::array<QImage, 2> DrawInBothThemes(const std::function<QImage(bool dark)>& draw)
{
  std::array<QImage, 2> pictures;
  for (const bool dark : {false, true}) {
    UseTheme(dark);
    pictures[dark] = draw(dark);
  }
  UseTheme(false);
  return pictures;
}

// A widget's pictures in both themes, saved as <name>-light.png and <name>-dark.png in the group's
// folder; [0] light, [1] dark.
inline std::array<QImage, 2> ShootInBothThemes(QWidget* widget, const QString& group, const QString& name)
{
  const QString folder = TestOutputFolder(group);
  return DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    const QImage picture = widget->grab().toImage();
    picture.save(folder + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    return picture;
  });
}
