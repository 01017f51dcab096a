// Contrast read from pictures of widgets, and the pictures themselves in both themes at one and
// two device pixels per logical pixel, kept under the build folder's test-output/mends (or the
// group's folder a test names). The pictures are read as support/ImageContrast.h reads any.
#pragma once

#include "support/ImageContrast.h"
#include "support/ThemePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

// The widget as a screen of that many device pixels per logical pixel shows it.
inline QImage GrabAtRatio(QWidget* widget, qreal ratio)
{
  if (qFuzzyCompare(ratio, widget->devicePixelRatioF()))
    return widget->grab().toImage();
  QPixmap pixmap(widget->size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  widget->render(&pixmap);
  return pixmap.toImage();
}

struct TMendShot {
  bool Dark;
  qreal Ratio;
  QImage Image;
};

// The widget in the light and the dark theme, each at 1x and 2x, saved as <name>-light.png,
// <name>-light@2x.png, <name>-dark.png and <name>-dark@2x.png in test-output/mends; prepare runs
// after each switch of theme, before the pictures of that theme are taken. The light theme is put
// back at the end. A widget that draws only on the screen (the script editor) is shot at the
// screen's ratio only, named after it: its 2x pictures come from a run at QT_SCALE_FACTOR=2.
// shot runs after the pictures of each theme are taken, while that theme is still on.
inline std::vector<TMendShot> ShootMend(QWidget* widget, const QString& name,
                                        const std::function<void(bool dark)>& prepare = {}, bool twoTimes = true,
                                        const std::function<void(bool dark)>& shot = {},
                                        const QString& group = QStringLiteral("mends"))
{
  const QString folder = TestOutputFolder(group);
  const std::vector<qreal> ratios = twoTimes ? std::vector<qreal>{1.0, 2.0} : std::vector{widget->devicePixelRatioF()};
  std::vector<TMendShot> shots;
  DrawInBothThemes([&](bool dark) {
    if (prepare)
      prepare(dark);
    QCoreApplication::processEvents();
    for (const qreal ratio : ratios) {
      const QImage image = GrabAtRatio(widget, ratio);
      image.save(folder + u'/' + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) +
                 (ratio > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
      shots.push_back({dark, ratio, image});
    }
    if (shot)
      shot(dark);
    return QImage();
  });
  return shots;
}

// "dark 2x" and the like, for the trace of a failed check.
inline std::string ShotName(const TMendShot& shot)
{
  return std::string(shot.Dark ? "dark " : "light ") + (shot.Ratio > 1 ? "2x" : "1x");
}

// The texts of the enabled labels below root that host shows, where host shows them. A disabled
// label is left out: an inactive control owes no contrast.
inline QList<TContrastPlace> LabelPlaces(const QWidget* root, const QWidget* host)
{
  QList<TContrastPlace> places;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(host) || !label->isEnabled() || label->text().trimmed().isEmpty())
      continue;
    const QRect area = QRect(label->mapTo(host, QPoint(0, 0)), label->size()) & host->rect();
    if (!area.isEmpty())
      places.append({"label \"" + label->text().toStdString() + '"', area});
  }
  return places;
}

// The label's text is drawn in ink: the pixel of its place that stands out most from the place's
// background lies on the way from that background to ink, at ink or close to it (antialiased
// edges lie between the two; a text drawn in another colour reaches past ink or away from it).
inline void ExpectLabelInk(const QImage& shot, const QWidget* host, const QLabel* label, const QColor& ink)
{
  const QRect device = DeviceArea(shot, QRect(label->mapTo(host, QPoint(0, 0)), label->size())) & shot.rect();
  const QColor background = DominantColor(shot, device);
  const auto channels = [](const QColor& c) { return std::array<double, 3>{c.redF(), c.greenF(), c.blueF()}; };
  const auto distance = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  };
  const std::array<double, 3> from = channels(background), to = channels(ink);
  std::array<double, 3> strongest = from;
  for (int y = device.top(); y <= device.bottom(); ++y)
    for (int x = device.left(); x <= device.right(); ++x)
      if (const std::array<double, 3> pixel = channels(shot.pixelColor(x, y));
          distance(pixel, from) > distance(strongest, from))
        strongest = pixel;
  const std::array<double, 3> way{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const double length = way[0] * way[0] + way[1] * way[1] + way[2] * way[2];
  ASSERT_GT(length, 0.0) << "the ink is the background";
  const double along = ((strongest[0] - from[0]) * way[0] + (strongest[1] - from[1]) * way[1] +
                        (strongest[2] - from[2]) * way[2]) / length;
  const std::array<double, 3> onTheWay{from[0] + along * way[0], from[1] + along * way[1], from[2] + along * way[2]};
  const QColor found = QColor::fromRgbF(float(strongest[0]), float(strongest[1]), float(strongest[2]));
  const std::string where = "label \"" + label->text().toStdString() + "\": " + found.name().toStdString() +
                            " on " + background.name().toStdString() + ", drawn in " + ink.name().toStdString();
  EXPECT_GE(along, 0.7) << where;
  EXPECT_LE(along, 1.12) << where;
  EXPECT_LT(distance(strongest, onTheWay), 0.1) << where;
}

// The pictures of the enabled labels below root that host shows (a builder row's "+"), where
// host shows them: each stands out as a mark must.
inline QList<TContrastPlace> PictureLabelPlaces(const QWidget* root, const QWidget* host)
{
  QList<TContrastPlace> places;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(host) || !label->isEnabled() || label->pixmap().isNull())
      continue;
    const QRect area = QRect(label->mapTo(host, QPoint(0, 0)), label->size()) & host->rect();
    if (!area.isEmpty())
      places.append({"picture \"" + label->toolTip().toStdString() + '"', area, MarkContrastMinimum});
  }
  return places;
}

// Where a tool button shows its icon, inside its frame, in host's logical pixels: the whole face
// when the button shows only its icon, the part before the caption when the caption is beside it.
inline QRect ToolButtonIconArea(const QToolButton* button, const QWidget* host)
{
  const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) + 1;
  QRect area = button->rect().adjusted(frame, frame, -frame, -frame);
  if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
    area.setWidth(button->iconSize().width());
  return QRect(button->mapTo(host, area.topLeft()), area.size()) & host->rect();
}

// The icons of the shown, enabled tool buttons among buttons, where host shows them: each stands
// out from the button's face as a mark must.
inline QList<TContrastPlace> ToolButtonIconPlaces(const QList<QToolButton*>& buttons, const QWidget* host)
{
  QList<TContrastPlace> places;
  for (const QToolButton* button : buttons) {
    if (!button->isVisibleTo(host) || !button->isEnabled() || button->icon().isNull())
      continue;
    const QString name = button->text().isEmpty() ? button->toolTip() : button->text();
    const QRect area = ToolButtonIconArea(button, host);
    if (!area.isEmpty())
      places.append({"icon of \"" + name.toStdString() + '"', area, MarkContrastMinimum});
  }
  return places;
}

// The captions of a shown menu's visible entries, right of the column of icons and check marks;
// a disabled entry owes only the contrast of a mark, as the theme promises for it.
inline QList<TContrastPlace> MenuEntryPlaces(const QMenu* menu)
{
  const int iconColumn = std::max(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 20) + 8;
  QList<TContrastPlace> places;
  for (QAction* action : menu->actions()) {
    if (!action->isVisible() || action->isSeparator())
      continue;
    const QRect entry = menu->actionGeometry(action);
    places.append({"entry \"" + action->text().toStdString() + '"', entry.adjusted(iconColumn, 0, 0, 0),
                   action->isEnabled() ? TextContrastMinimum : MarkContrastMinimum});
  }
  return places;
}

// The captions of the enabled push buttons below root that host shows, inside their frames.
inline QList<TContrastPlace> ButtonPlaces(const QWidget* root, const QWidget* host)
{
  QList<TContrastPlace> places;
  for (const QPushButton* button : root->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(host) || !button->isEnabled() || button->text().isEmpty())
      continue;
    const QRect area = QRect(button->mapTo(host, QPoint(0, 0)), button->size()).adjusted(3, 3, -3, -3) & host->rect();
    if (!area.isEmpty())
      places.append({"button \"" + button->text().toStdString() + '"', area});
  }
  return places;
}

// Shoots the widget as ShootMend does and checks, on every picture of each theme, every place
// that places gives while that theme is on (asked after prepare). A window laid out for the
// screen it runs on (a full-HD screen at 1x or at 2x) is shot at that screen's ratio only, as
// ShootMend does without twoTimes. The pictures are returned for further checks.
inline std::vector<TMendShot> ExpectContrastInShots(QWidget* widget, const QString& name,
                                  const std::function<QList<TContrastPlace>()>& places,
                                  const std::function<void(bool dark)>& prepare = {},
                                  const QString& group = QStringLiteral("mends"), bool twoTimes = true)
{
  std::array<QList<TContrastPlace>, 2> byTheme;
  // A place whose state changed while its theme was shot (an entry greyed by a read that the
  // theme switch started) is shot again: the pictures must show what the places say.
  std::array<bool, 2> changed{};
  const auto same = [](const QList<TContrastPlace>& one, const QList<TContrastPlace>& other) {
    return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](const auto& a, const auto& b) {
      return a.Name == b.Name && a.Area == b.Area && a.Minimum == b.Minimum;
    });
  };
  std::vector<TMendShot> shots;
  for (int attempt = 0; attempt < 5 && (attempt == 0 || changed[0] || changed[1]); ++attempt) {
    shots = ShootMend(widget, name, [&](bool dark) {
      if (prepare)
        prepare(dark);
      QCoreApplication::processEvents();
      byTheme[dark] = places();
    }, twoTimes, [&](bool dark) { changed[dark] = !same(byTheme[dark], places()); }, group);
  }
  for (const TMendShot& shot : shots) {
    const std::string where = name.toStdString() + ", " + ShotName(shot);
    EXPECT_FALSE(byTheme[shot.Dark].isEmpty()) << where << ": nothing to check";
    for (const TContrastPlace& place : byTheme[shot.Dark])
      EXPECT_GE(PlaceContrast(shot.Image, place), place.Minimum) << where << ": " << place.Name;
  }
  return shots;
}

// An action button as a shot shows it: a face of its own colour that stands apart from what
// surrounds it, and a caption that reads on the face and keeps clear of its edges on every side.
inline void ExpectPaddedActionButton(const TMendShot& shot, const QWidget* button, const QWidget* host)
{
  const std::string what = button->property("text").toString().toStdString() + ", " + ShotName(shot);
  const QRect logical(button->mapTo(host, QPoint(0, 0)), button->size());
  const QRect face = DeviceArea(shot.Image, logical);
  const QColor faceColor = DominantColor(shot.Image, face);
  // What surrounds the face: the strip of three pixels left of it.
  const QColor around =
    DominantColor(shot.Image, DeviceArea(shot.Image, QRect(logical.left() - 3, logical.top(), 3, logical.height())));
  EXPECT_GE(ContrastRatio(faceColor, around), 1.5)
    << what << ": face " << faceColor.name().toStdString() << " on " << around.name().toStdString();
  EXPECT_GE(InkContrast(shot.Image, face, faceColor), TextContrastMinimum) << what;
  const QRect ink = InkBox(shot.Image, face, faceColor);
  ASSERT_FALSE(ink.isEmpty()) << what << ": no caption";
  // At least 6 logical pixels beside the caption and 3 above and below it.
  const int side = qRound(6 * shot.Ratio);
  const int band = qRound(3 * shot.Ratio);
  EXPECT_GE(ink.left() - face.left(), side) << what;
  EXPECT_GE(face.right() - ink.right(), side) << what;
  EXPECT_GE(ink.top() - face.top(), band) << what;
  EXPECT_GE(face.bottom() - ink.bottom(), band) << what;
}
