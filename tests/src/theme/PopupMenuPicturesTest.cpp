// Popup menus as a user sees them, shot in both themes at one and two device pixels per logical
// pixel into test-output/completion: an entry with an icon and a shortcut, a checked entry, a
// separator, a disabled entry, an entry with a submenu and one under the mouse. Enabled captions
// stand out from their entry by 4.5:1, disabled ones, icons, check marks and arrows by 3:1; in
// the dark theme each part stands where the dark menus put it, at either density. Also how the
// dark menus scale their lengths with the pixels per inch and the menu's font.
#include "ThemeFixture.h"

#include "support/ContrastShots.h"
#include "support/ThemePictures.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QActionGroup>
#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A white square in a black frame: it stands out from a light and from a dark menu.
QIcon FramedSquareIcon()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  painter.fillRect(3, 3, 10, 10, Qt::white);
  return QIcon(pixmap);
}

// The device-pixel box of the pixels of the area that have exactly that colour; empty when none.
QRect ColorBox(const QImage& image, const QRect& deviceArea, const QColor& color)
{
  QRect box;
  const QRect inside = deviceArea & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (image.pixelColor(x, y).rgb() == color.rgb())
        box |= QRect(x, y, 1, 1);
  return box;
}

// The pixel of the area that stands out most from its background.
QColor StrongestInk(const QImage& image, const QRect& deviceArea, const QColor& background)
{
  QColor strongest = background;
  const QRect inside = deviceArea & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (ContrastRatio(image.pixelColor(x, y), background) > ContrastRatio(strongest, background))
        strongest = image.pixelColor(x, y);
  return strongest;
}

std::string Text(const QRect& r)
{
  return std::to_string(r.x()) + ',' + std::to_string(r.y()) + ' ' + std::to_string(r.width()) + 'x' +
         std::to_string(r.height());
}

class PopupMenuPictures : public ThemeFixture {
protected:
  void SetUp() override
  {
    FOpen = FMenu.addAction(FramedSquareIcon(), u"&Open"_s);
    FOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FGrid = FMenu.addAction(u"Show &Grid Lines"_s);
    FGrid->setCheckable(true);
    FGrid->setChecked(true);
    FSeparator = FMenu.addSeparator();
    FExport = FMenu.addAction(u"&Export"_s);
    FExport->setEnabled(false);
    FRecent = FMenu.addMenu(u"&Recent Workspaces"_s);
    FRecent->addAction(u"sales.dvw"_s);
    FClose = FMenu.addAction(u"&Close"_s);
  }
  void TearDown() override
  {
    FMenu.close();
    ThemeFixture::TearDown();
  }

  // Opens the menu and moves the mouse onto Close, as a user about to pick it.
  void OpenAndPointAtClose()
  {
    FMenu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FMenu));
    PointAt(FOpen);
    PointAt(FClose);
  }
  void PointAt(QAction* action)
  {
    QTest::mouseMove(&FMenu, FMenu.actionGeometry(action).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMenu.activeAction() == action; }, 20000));
  }

  // The menu in the light and the dark theme, each at 1x and 2x, saved as <name>-light.png,
  // <name>-light@2x.png, <name>-dark.png and <name>-dark@2x.png, the mouse on Close in each;
  // FPlaces holds each theme's Places, FDarkAreas the entries' areas in the dark
  // theme and, for no entry, the menu's.
  std::vector<TMendShot> Shoot(const QString& name)
  {
    const QString folder = TestOutputFolder(u"completion"_s);
    std::vector<TMendShot> shots;
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      PointAt(FOpen);
      PointAt(FClose);
      FPlaces[dark] = Places();
      if (dark) {
        FDarkAreas.insert(nullptr, FMenu.rect());
        for (QAction* action : FMenu.actions())
          FDarkAreas.insert(action, FMenu.actionGeometry(action));
      }
      for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = GrabAtRatio(&FMenu, ratio);
        EXPECT_TRUE(image.save(folder + u'/' + name + (dark ? u"-dark"_s : u"-light"_s) +
                               (ratio > 1 ? u"@2x.png"_s : u".png"_s)));
        shots.push_back({dark, ratio, image});
      }
      return QImage();
    });
    return shots;
  }

  // What must stand out in either theme: every caption (the disabled one as a mark), the
  // shortcut, the icon, the check mark and the submenu arrow.
  QList<TContrastPlace> Places() const
  {
    QList<TContrastPlace> places = MenuEntryPlaces(&FMenu);
    const int column = std::max(FMenu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &FMenu), 20) + 8;
    const QRect open = FMenu.actionGeometry(FOpen);
    const int shortcutWidth = FMenu.fontMetrics().horizontalAdvance(FOpen->shortcut().toString(QKeySequence::NativeText));
    places.append({"shortcut of Open", open.adjusted(open.width() - shortcutWidth - 24, 0, 0, 0)});
    places.append({"icon of Open", QRect(open.topLeft(), QSize(column, open.height())), MarkContrastMinimum});
    const QRect grid = FMenu.actionGeometry(FGrid);
    places.append({"check mark of Show Grid Lines", QRect(grid.topLeft(), QSize(column, grid.height())), MarkContrastMinimum});
    const QRect recent = FMenu.actionGeometry(FRecent->menuAction());
    places.append({"submenu arrow", recent.adjusted(recent.width() - 17, 0, 0, 0), MarkContrastMinimum});
    return places;
  }

  QMenu FMenu;
  std::array<QList<TContrastPlace>, 2> FPlaces;
  QHash<const QAction*, QRect> FDarkAreas;
  QAction* FOpen = nullptr;
  QAction* FGrid = nullptr;
  QAction* FSeparator = nullptr;
  QAction* FExport = nullptr;
  QMenu* FRecent = nullptr;
  QAction* FClose = nullptr;
};

// Where the tick of a checked entry leaves ink in logical pixels: its lines run through points
// 10 wide and 6 high centred in the column less one pixel, its right end one above them, and the
// second stroke one below.
QRect TickBox(const QRect& entry, int column)
{
  const int x0 = entry.left() + (column - 1 - 10) / 2;
  const int y0 = entry.top() + (entry.height() - 1 - 6) / 2;
  return {x0, y0 - 1, 11, 9};
}

// A dark shot's parts where the dark menus put them, in logical pixels times the shot's ratio:
// the frame's two lines, the column of icons and check marks 26 wide (the menu has an icon), each caption 6 after it, the
// shortcut ending 8 before the right edge, the arrow 11 in from it, the separator 9 high with its
// line in its middle row from 4 after the column to 4 before the edge, entries at least 22 high,
// the entry under the mouse in the hover colour and the others in the menu's.
void ExpectDarkParts(const TMendShot& shot, const QMenu& menu, const QHash<const QAction*, QRect>& areas, QAction* open,
                     QAction* grid, QAction* separator, QAction* recent, QAction* pointed)
{
  const QImage& image = shot.Image;
  const auto area = [&areas](const QAction* action) { return areas.value(action); };
  const int r = qRound(shot.Ratio);
  const int column = 26;
  const QColor form = ThemeQColor(TThemeColor::Form, themeDark);
  // The frame: an outer line in the border colour and an inner one in the line colour, each one
  // pixel wide on every side.
  const QRect menuArea = area(nullptr);
  for (const auto& [inset, role] : {std::pair{0, TThemeColor::Border}, std::pair{1, TThemeColor::Line}}) {
    const QRect ring = menuArea.adjusted(inset, inset, -inset, -inset);
    const QColor color = ThemeQColor(role, themeDark);
    for (const QRect& side : {QRect(ring.left(), ring.top(), ring.width(), 1), QRect(ring.left(), ring.bottom(), ring.width(), 1),
                              QRect(ring.left(), ring.top(), 1, ring.height()), QRect(ring.right(), ring.top(), 1, ring.height())})
      EXPECT_EQ(Text(ColorBox(image, DeviceArea(image, side), color)), Text(DeviceArea(image, side)))
        << "frame line " << inset << " at " << Text(side);
  }
  for (QAction* action : menu.actions()) {
    const QRect entry = area(action);
    const std::string what = action->text().toStdString() + ", " + ShotName(shot);
    const QColor face = DominantColor(image, DeviceArea(image, entry));
    EXPECT_EQ(face.rgb(), (action == pointed ? ThemeQColor(TThemeColor::ButtonFaceHot, themeDark) : form).rgb()) << what;
    if (action == separator) {
      EXPECT_EQ(entry.height(), 9) << what;
      const QRect line(entry.left() + column + 4, entry.top() + 4, entry.width() - column - 8, 1);
      EXPECT_EQ(Text(ColorBox(image, DeviceArea(image, entry), ThemeQColor(TThemeColor::Line, themeDark))),
                Text(DeviceArea(image, line)))
        << what;
      continue;
    }
    EXPECT_EQ(entry.height(), std::max(menu.fontMetrics().height() + 6, 22)) << what;
    const QRect caption = InkBox(image, DeviceArea(image, entry.adjusted(column, 0, -17, 0)), face);
    ASSERT_FALSE(caption.isEmpty()) << what << ": no caption";
    EXPECT_GE(caption.left(), (entry.left() + column + 6) * r) << what;
    EXPECT_LE(caption.left(), (entry.left() + column + 8) * r) << what;
  }

  const QRect openEntry = area(open);
  const QRect shortcut = InkBox(image, DeviceArea(image, openEntry.adjusted(column, 0, 0, 0)), form);
  EXPECT_LE(shortcut.right(), (openEntry.left() + openEntry.width() - 8) * r - 1) << ShotName(shot);
  EXPECT_GE(shortcut.right(), (openEntry.left() + openEntry.width() - 10) * r) << ShotName(shot);
  // The icon, 16 pixels square, in the middle of the column.
  const QRect icon(openEntry.left() + 5, openEntry.top() + (openEntry.height() - 16) / 2, 16, 16);
  EXPECT_EQ(Text(InkBox(image, DeviceArea(image, QRect(openEntry.topLeft(), QSize(column, openEntry.height()))), form, 1.5)),
            Text(DeviceArea(image, icon)))
    << "icon, " << ShotName(shot);

  // The tick: a stroke two pixels thick, 10 wide and 6 high, its right arm one pixel above that.
  const QRect gridEntry = area(grid);
  EXPECT_EQ(Text(InkBox(image, DeviceArea(image, QRect(gridEntry.topLeft(), QSize(column, gridEntry.height()))), form)),
            Text(DeviceArea(image, TickBox(gridEntry, column))))
    << "check mark, " << ShotName(shot);

  // The arrow: a stroke two pixels thick from its start down to its tip 3 to the right and back.
  const QRect recentEntry = area(recent);
  const int x0 = recentEntry.left() + recentEntry.width() - 11;
  const int y0 = recentEntry.top() + (recentEntry.height() - 7) / 2;
  EXPECT_EQ(Text(InkBox(image, DeviceArea(image, recentEntry.adjusted(recentEntry.width() - 17, 0, 0, 0)), form)),
            Text(DeviceArea(image, QRect(x0 - 1, y0, 5, 9))))
    << "submenu arrow, " << ShotName(shot);
}

// The menu in both themes at 1x and 2x: what must stand out does, and in the dark theme every
// part stands where it belongs with the disabled caption in a colour apart from the enabled ones.
TEST_F(PopupMenuPictures, EntriesStandOutAndKeepTheirPlacesInBothThemesAtEitherDensity)
{
  OpenAndPointAtClose();
  const std::vector<TMendShot> shots = Shoot(u"popup-menu"_s);
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    SCOPED_TRACE(ShotName(shot));
    for (const TContrastPlace& place : FPlaces[shot.Dark])
      EXPECT_GE(PlaceContrast(shot.Image, place), place.Minimum) << place.Name;
    if (!shot.Dark)
      continue;
    ExpectDarkParts(shot, FMenu, FDarkAreas, FOpen, FGrid, FSeparator, FRecent->menuAction(), FClose);
    const auto ink = [&](QAction* action) {
      const QRect entry = DeviceArea(shot.Image, FDarkAreas.value(action));
      return StrongestInk(shot.Image, entry, DominantColor(shot.Image, entry));
    };
    EXPECT_GE(ContrastRatio(ink(FExport), ink(FGrid)), 1.5) << "the disabled caption looks enabled";
  }
}

// The disabled Export under the mouse, shot in both themes: a dark menu lights it up in the face
// kept for a disabled entry, darker than the hover colour, with its caption still standing out as
// a mark; the light menu leaves it unlit, in the face of the entries beside it.
TEST_F(PopupMenuPictures, ADisabledEntryUnderTheMouseLightsUpInItsOwnFaceOnlyInTheDarkTheme)
{
  struct TCase {
    TDeverirTheme Theme;
    bool Lit;
  };
  for (const TCase& c : {TCase{themeWindows, false}, TCase{themeDark, true}}) {
    const bool dark = c.Theme == themeDark;
    SCOPED_TRACE(dark ? "dark" : "light");
    SwitchTo(c.Theme);
    OpenAndPointAtClose();
    QTest::mouseMove(&FMenu, FMenu.actionGeometry(FExport).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMenu.activeAction() != FClose; }, 20000));
    EXPECT_EQ(FMenu.activeAction(), c.Lit ? FExport : nullptr);
    const QImage image = GrabAtRatio(&FMenu, 1.0);
    EXPECT_TRUE(image.save(TestOutputFolder(u"completion"_s) + u"/popup-menu-disabled-pointed"_s +
                           (dark ? u"-dark.png"_s : u"-light.png"_s)));
    const auto face = [&](QAction* action) { return DominantColor(image, DeviceArea(image, FMenu.actionGeometry(action))); };
    const QColor unlit = face(FOpen);
    if (c.Lit) {
      EXPECT_EQ(face(FExport).rgb(), ThemeQColor(TThemeColor::ButtonFace, themeDark).rgb());
      EXPECT_NE(face(FExport).rgb(), ThemeQColor(TThemeColor::ButtonFaceHot, themeDark).rgb());
    } else {
      EXPECT_EQ(face(FExport).rgb(), unlit.rgb());
    }
    EXPECT_EQ(face(FClose).rgb(), unlit.rgb()) << "Close stays lit";
    const QRect entry = FMenu.actionGeometry(FExport);
    EXPECT_GE(PlaceContrast(image, {"caption of Export", entry.adjusted(28, 0, 0, 0)}), MarkContrastMinimum);
    FMenu.close();
  }
}

// The user switches the theme while the menu is open: the menu keeps the look it opened with,
// its entries' face and caption alike, and takes the new theme the next time it opens.
TEST_F(PopupMenuPictures, AMenuOpenWhileTheThemeSwitchesKeepsItsLookUntilItCloses)
{
  struct TCase {
    TDeverirTheme From;
    TDeverirTheme To;
  };
  for (const TCase& c : {TCase{themeWindows, themeDark}, TCase{themeDark, themeWindows}}) {
    SCOPED_TRACE(c.From == themeDark ? "dark to light" : "light to dark");
    SwitchTo(c.From);
    const auto shoot = [&] {
      QCoreApplication::processEvents();
      return GrabAtRatio(&FMenu, 1.0);
    };
    const auto face = [&](const QImage& image) {
      return DominantColor(image, DeviceArea(image, FMenu.actionGeometry(FOpen))).rgb();
    };
    const auto caption = [&](const QImage& image) {
      const QRect entry = DeviceArea(image, FMenu.actionGeometry(FOpen).adjusted(28, 0, 0, 0));
      return StrongestInk(image, entry, DominantColor(image, entry)).rgb();
    };
    FMenu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FMenu));
    const QImage opened = shoot();
    SwitchTo(c.To, true);
    const QImage held = shoot();
    EXPECT_EQ(face(held), face(opened));
    EXPECT_EQ(caption(held), caption(opened));
    FMenu.close();
    FMenu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FMenu));
    const QImage reopened = shoot();
    EXPECT_NE(face(reopened), face(opened)) << "the menu kept the old theme after it closed";
    if (c.To == themeDark)
      EXPECT_EQ(face(reopened), ThemeQColor(TThemeColor::Form, themeDark).rgb());
    FMenu.close();
  }
}

// A dark menu's lengths follow its pixels per inch: a font half again as large as the menu font
// makes 144, where a separator is 14 high (13.5 rounded), an entry at least 33 and a caption
// starts 45 in (a 36-pixel column and a 9-pixel gap), at either density.
TEST_F(PopupMenuPictures, ADarkMenuWithALargerFontScalesItsEntries)
{
  SwitchTo(themeDark);
  QFont font = QApplication::font("QMenu");
  font.setPointSizeF(font.pointSizeF() * 1.5);
  QMenu menu;
  menu.setFont(font);
  QAction* first = menu.addAction(u"&Refresh Data"_s);
  QAction* separator = menu.addSeparator();
  QAction* last = menu.addAction(u"&Close"_s);
  menu.popup(QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  EXPECT_EQ(MenuDpi(&menu, font), 144);
  EXPECT_EQ(menu.actionGeometry(separator).height(), 14);
  for (const qreal ratio : {1.0, 2.0}) {
    const QImage image = GrabAtRatio(&menu, ratio);
    EXPECT_TRUE(image.save(TestOutputFolder(u"completion"_s) + u"/popup-menu-large-font-dark"_s +
                           (ratio > 1 ? u"@2x.png"_s : u".png"_s)));
    for (QAction* action : {first, last}) {
      const QRect entry = menu.actionGeometry(action);
      EXPECT_EQ(entry.height(), std::max(menu.fontMetrics().height() + 9, 33));
      const QColor face = DominantColor(image, DeviceArea(image, entry));
      const QRect caption = InkBox(image, DeviceArea(image, entry.adjusted(36, 0, 0, 0)), face);
      ASSERT_FALSE(caption.isEmpty());
      EXPECT_GE(caption.left(), qRound((entry.left() + 45) * ratio)) << ratio;
      EXPECT_LE(caption.left(), qRound((entry.left() + 47) * ratio)) << ratio;
      EXPECT_GE(PlaceContrast(image, {"caption", entry.adjusted(36, 0, 0, 0)}), TextContrastMinimum) << ratio;
    }
  }
  menu.close();
}

// A dark menu of switches, at either density: an unchecked entry, a plain one or one of a group,
// leaves its column as empty as an entry that cannot be checked; a checked entry shows a bare tick
// or, in a group, a dot, standing out from the menu as a mark, and a disabled checked entry's
// mark is dimmer than an enabled one's.
TEST_F(PopupMenuPictures, ADarkMenuMarksOnlyItsCheckedEntriesWithABareTickOrDot)
{
  SwitchTo(themeDark);
  QMenu menu;
  QAction* checked = menu.addAction(u"Show &Grid Lines"_s);
  QAction* unchecked = menu.addAction(u"Show &Legend"_s);
  QAction* dimmed = menu.addAction(u"Show &Totals"_s);
  for (QAction* action : {checked, unchecked, dimmed})
    action->setCheckable(true);
  checked->setChecked(true);
  dimmed->setChecked(true);
  dimmed->setEnabled(false);
  menu.addSeparator();
  QActionGroup group(&menu);
  QAction* chosen = menu.addAction(u"&Bars"_s);
  QAction* other = menu.addAction(u"&Lines"_s);
  for (QAction* action : {chosen, other}) {
    action->setCheckable(true);
    group.addAction(action);
  }
  chosen->setChecked(true);
  QAction* plain = menu.addAction(u"&Refresh Data"_s);
  menu.popup(QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const int column = 24;
  const QColor form = ThemeQColor(TThemeColor::Form, themeDark);
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage image = GrabAtRatio(&menu, ratio);
    EXPECT_TRUE(image.save(TestOutputFolder(u"completion"_s) + u"/popup-menu-switches-dark"_s +
                           (ratio > 1 ? u"@2x.png"_s : u".png"_s)));
    const auto columnOf = [&](QAction* action) {
      const QRect entry = menu.actionGeometry(action);
      return DeviceArea(image, QRect(entry.topLeft(), QSize(column, entry.height())));
    };
    for (QAction* action : {unchecked, other, plain})
      EXPECT_EQ(Text(InkBox(image, columnOf(action), form, 1.01)), Text(QRect())) << action->text().toStdString();
    const QRect tickEntry = menu.actionGeometry(checked);
    EXPECT_EQ(Text(InkBox(image, columnOf(checked), form)), Text(DeviceArea(image, TickBox(tickEntry, column))));
    EXPECT_GE(PlaceContrast(image, {"tick", QRect(tickEntry.topLeft(), QSize(column, tickEntry.height())),
                                    MarkContrastMinimum}),
              MarkContrastMinimum);
    // The dot: 6 across, centred in the column less one pixel.
    const QRect dotEntry = menu.actionGeometry(chosen);
    const QRect dot(dotEntry.left() + (column - 1 - 6) / 2, dotEntry.top() + (dotEntry.height() - 1 - 6) / 2, 7, 7);
    const QRect dotInk = InkBox(image, columnOf(chosen), form);
    EXPECT_FALSE(dotInk.isEmpty()) << "no dot";
    EXPECT_TRUE(DeviceArea(image, dot).contains(dotInk)) << Text(dotInk);
    EXPECT_GE(dotInk.width(), qRound(6 * ratio)) << Text(dotInk);
    EXPECT_GE(PlaceContrast(image, {"dot", QRect(dotEntry.topLeft(), QSize(column, dotEntry.height())),
                                    MarkContrastMinimum}),
              MarkContrastMinimum);
    const auto strongest = [&](QAction* action) { return StrongestInk(image, columnOf(action), form); };
    EXPECT_GT(ContrastRatio(strongest(checked), form), ContrastRatio(strongest(dimmed), form) * 1.5)
      << "the disabled entry's tick looks enabled";
    EXPECT_EQ(Text(InkBox(image, columnOf(dimmed), form, 1.2)),
              Text(DeviceArea(image, TickBox(menu.actionGeometry(dimmed), column))))
      << "the disabled checked entry lost its tick";
  }
  menu.close();
}

// Lengths at a number of pixels per inch, rounded as a multiply-divide rounds, and the pixels per
// inch a menu's font gives.
TEST(MenuScaling, LengthsFollowThePixelsPerInchAndTheMenusFont)
{
  struct TCase {
    int Value;
    int Dpi;
    int Scaled;
  };
  const int screen = ScaleBy96(96, 0);
  for (const TCase& c : {TCase{9, 96, 9}, TCase{9, 144, 14}, TCase{22, 120, 28}, TCase{7, 120, 9}, TCase{24, 192, 48},
                         TCase{18, 72, 14}, TCase{6, 0, 6 * screen / 96}, TCase{6, -1, 6 * screen / 96}})
    EXPECT_EQ(ScaleBy96(c.Value, c.Dpi), c.Scaled) << c.Value << " at " << c.Dpi;

  QMenu menu;
  const QFont menuFont = QApplication::font("QMenu");
  const int dpi = menu.logicalDpiX();
  struct TFontCase {
    qreal Factor;
    int Dpi;
  };
  for (const TFontCase& c : {TFontCase{1.0, dpi}, TFontCase{1.5, dpi * 3 / 2}, TFontCase{0.5, dpi / 2}}) {
    QFont font = menuFont;
    font.setPointSizeF(menuFont.pointSizeF() * c.Factor);
    EXPECT_EQ(MenuDpi(&menu, font), c.Dpi) << c.Factor;
  }
  // A font given in pixels has no size in points to compare: the screen's pixels per inch.
  QFont pixels = menuFont;
  pixels.setPixelSize(30);
  EXPECT_EQ(MenuDpi(&menu, pixels), dpi);
  EXPECT_EQ(MenuDpi(nullptr, menuFont), screen);
}

} // namespace
