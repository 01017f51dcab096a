// The chart view's right-click menu: the levels its entries' indents give, and in the chart
// designer a right click on a bar that offers the chart's colours, picks one in the colour
// picker and redraws the bar in it, undoably; a cancelled pick changes nothing.
#include "chart/ChartsChartDesign.h"
#include "widgets/ChartsRightClickMenu.h"

#include "core/DeverirOptions.h"
#include "engine/CCDeverir.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "engine/VFView.h"
#include "widgets/ColorPicker.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "scene/EngineSnapshots.h"

#include "ChartTabFixture.h"
#include "support/ContrastShots.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

TEST(ChartsRightClickMenuLevels, IndentsPlaceEntriesBelowTheLastShallowerOne)
{
  struct {
    QList<int32_t> Indents;
    QList<int> Parents;
  } const cases[] = {
    {{0, 1, 2, 0}, {-1, 0, 1, -1}}, // a two-level submenu, then a second top entry
    {{0, 2, 1}, {-1, 0, 0}},        // both below the first
    {{0, 1, 1, 0, 1}, {-1, 0, 0, -1, 3}},
    {{1, 1}, {-1, -1}}, // nothing above the first entry to go below
    {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RightClickMenuParents(c.Indents), c.Parents) << "case with " << c.Indents.size() << " entries";
}

class ChartRightClickColours : public TChartTabFixture {
protected:
  // Opens the sample's first chart and waits until its bars are drawn with their colours named.
  void OpenFirstChart(TChartsChartDesignForm*& form, TDeverirHandle& diagram)
  {
    OpenWorkspace(SamplePath());
    form = OpenChart(Charts().first());
    ASSERT_TRUE(form);
    diagram = DiagramOf(form);
    ASSERT_TRUE(WaitUntil([&] {
      const auto scene = DiagramScene(diagram);
      return scene && scene->Drawable && !scene->ColourNames.isEmpty();
    }));
  }
  // Puts the light theme back when the guard it returns goes.
  [[nodiscard]] static auto LightThemeOnExit()
  {
    return qScopeGuard([] {
      DeverirOptions.DeverirTheme = themeWindows;
      ApplyLightStyle(false);
    });
  }
  // Right-clicks the first bar and answers the colour picker with onPicker; the menu shown.
  QMenu* RightClickFirstMark(TChartsChartDesignForm* form, const std::shared_ptr<const Engine::TChartScene>& scene)
  {
    TVFView* view = form->VFView();
    const QPoint at = Engine::DiagramPainter::MarkBounds(*scene, QRectF(view->rect()), 0).center().toPoint();
    // Into the bar from outside it: a popup shown before took the hover away.
    QTest::mouseMove(view->viewport(), QPoint(1, 1));
    QTest::mouseMove(view->viewport(), at);
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QMenu* shown = nullptr;
    WaitUntil([&] {
      for (QMenu* menu : form->findChildren<QMenu*>())
        if (menu->isVisible() && !menu->actions().isEmpty() && menu->actions().first()->text() == u"Change Color"_s)
          shown = menu;
      return shown != nullptr;
    });
    return shown;
  }
  // Runs the checked colour entry of the menu while answer handles the modal picker.
  void ChooseCheckedColour(QMenu* menu, const std::function<void(TColorPickerForm*)>& answer)
  {
    QMenu* colours = menu->actions().first()->menu();
    ASSERT_TRUE(colours);
    QAction* checked = nullptr;
    for (QAction* action : colours->actions())
      if (action->isChecked())
        checked = action;
    ASSERT_TRUE(checked);
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* picker = qobject_cast<TColorPickerForm*>(QApplication::activeModalWidget()); picker && !answered) {
        answered = true;
        answer(picker);
      }
    });
    poll.start();
    menu->hide();
    checked->trigger();
    EXPECT_TRUE(answered);
  }
};

TEST_F(ChartRightClickColours, ABarsColourPickedFromItsMenuRedrawsItUndoably)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  ASSERT_TRUE(WaitUntil([&] {
    const auto scene = DiagramScene(diagram);
    return scene && scene->Drawable && !scene->ColourNames.isEmpty();
  }));
  const auto scene = DiagramScene(diagram);
  const int32_t colourIndex = scene->Marks.at(0).ColourIndex;

  // Cancelled: the action runs and changes nothing.
  QMenu* menu = RightClickFirstMark(form, scene);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().first()->menu()->actions().size(), scene->ColourNames.size());
  ChooseCheckedColour(menu, [](TColorPickerForm* picker) { picker->reject(); });
  EXPECT_TRUE(DiagramScene(diagram)->CustomColours.isEmpty());

  menu = RightClickFirstMark(form, DiagramScene(diagram));
  ASSERT_TRUE(menu);
  ChooseCheckedColour(menu, [](TColorPickerForm* picker) {
    QGuiApplication::clipboard()->setText(u"250, 10, 20"_s);
    picker->acPasteExecute();
    picker->btOKClick();
  });
  ASSERT_TRUE(WaitUntil([&] { return DiagramScene(diagram)->CustomColours.contains(colourIndex); }));
  EXPECT_EQ(DiagramScene(diagram)->CustomColours.value(colourIndex), qRgb(250, 10, 20));
  TVFView* view = form->VFView();
  const QPoint centre =
    Engine::DiagramPainter::MarkBounds(*DiagramScene(diagram), QRectF(view->rect()), 0).center().toPoint();
  ASSERT_TRUE(WaitUntil([&] { return view->grab().toImage().pixel(centre) == qRgb(250, 10, 20); }));

  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_TRUE(DiagramScene(diagram)->CustomColours.isEmpty());
  EXPECT_TRUE(WaitUntil([&] { return view->grab().toImage().pixel(centre) != qRgb(250, 10, 20); }));
}

TEST_F(ChartRightClickColours, ThePickerOffersTheWorkspacesPalettesAndOneOfTheirColoursRecoloursTheBar)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  const int32_t colourIndex = DiagramScene(diagram)->Marks.at(0).ColourIndex;
  QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
  ASSERT_TRUE(menu);
  QList<QList<QColor>> rows;
  QColor chosen;
  ChooseCheckedColour(menu, [&](TColorPickerForm* picker) {
    const QImage shown = picker->grab().toImage();
    for (const QList<TColorPanel*>& row : picker->PaletteRows()) {
      QList<QColor> colours;
      for (TColorPanel* swatch : row) {
        colours.append(ColorRefToQColor(swatch->DisplayColor()));
        // Each swatch shows its colour.
        EXPECT_TRUE(swatch->isVisible());
        EXPECT_EQ(QColor(shown.pixel(swatch->mapTo(picker, swatch->rect().center()))), colours.last());
      }
      rows.append(colours);
    }
    if (rows.size() < 2 || rows.at(1).size() < 3) {
      picker->reject();
      return;
    }
    // A colour of the second palette, picked as a user does.
    TColorPanel* swatch = picker->PaletteRows().at(1).at(2);
    chosen = ColorRefToQColor(swatch->DisplayColor());
    QTest::mouseClick(swatch, Qt::LeftButton);
    picker->btOKClick();
  });
  // The palettes the chart's colours come from: distinct rows of distinct colours.
  ASSERT_GE(rows.size(), 2);
  for (const QList<QColor>& row : rows) {
    EXPECT_GE(row.size(), 5);
    QSet<QRgb> distinct;
    for (const QColor& colour : row)
      distinct.insert(colour.rgb());
    EXPECT_EQ(distinct.size(), row.size());
  }
  EXPECT_NE(rows.at(0), rows.at(1));
  ASSERT_TRUE(chosen.isValid());
  ASSERT_TRUE(WaitUntil([&] { return DiagramScene(diagram)->CustomColours.contains(colourIndex); }));
  EXPECT_EQ(QColor(DiagramScene(diagram)->CustomColours.value(colourIndex)), chosen);
  TVFView* view = form->VFView();
  const QPoint centre =
    Engine::DiagramPainter::MarkBounds(*DiagramScene(diagram), QRectF(view->rect()), 0).center().toPoint();
  EXPECT_TRUE(WaitUntil([&] { return QColor(view->grab().toImage().pixel(centre)) == chosen; }));
}

// The hovered bar's tip goes as its menu opens, and stays away while the colour is picked and
// the bar redrawn in it; the pointer's next move over the bar brings it back.
TEST_F(ChartRightClickColours, TheHoverTipGoesWhenTheBarsMenuOpens)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  TVFView* view = form->VFView();
  const auto hovered = [view] {
    const auto state = Engine::ViewControlState(view->VFControlHandle());
    return state ? state->HoveredMark : -2;
  };
  const auto scene = DiagramScene(diagram);
  const QRectF area(view->rect());
  const QPoint onBar = Engine::DiagramPainter::MarkBounds(*scene, area, 0).center().toPoint();
  const QRect tip =
    Engine::DiagramPainter::HoverTip(*scene, area, 0).Outline.boundingRect().toAlignedRect() & view->rect();
  ASSERT_FALSE(tip.isEmpty());
  QTest::mouseMove(view->viewport(), QPoint(1, 1));
  ASSERT_TRUE(WaitUntil([&] { return hovered() == -1; }));
  const QImage plain = view->grab().toImage().copy(tip);
  const auto tipShown = [&] { return view->grab().toImage().copy(tip) != plain; };

  QTest::mouseMove(view->viewport(), onBar);
  ASSERT_TRUE(WaitUntil([&] { return hovered() == 0 && tipShown(); }));
  QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, onBar);
  EXPECT_EQ(hovered(), -1) << "the press that opens the menu takes the tip away";
  QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, onBar);
  QMenu* menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (QMenu* each : form->findChildren<QMenu*>())
      if (each->isVisible() && !each->actions().isEmpty() && each->actions().first()->text() == u"Change Color"_s)
        menu = each;
    return menu != nullptr;
  }));
  EXPECT_FALSE(tipShown()) << "the tip is drawn beside the open menu";
  ChooseCheckedColour(menu, [](TColorPickerForm* picker) {
    QGuiApplication::clipboard()->setText(u"250, 10, 20"_s);
    picker->acPasteExecute();
    picker->btOKClick();
  });
  ASSERT_TRUE(WaitUntil([&] { return view->grab().toImage().pixel(onBar) == qRgb(250, 10, 20); }));
  EXPECT_EQ(hovered(), -1);
  const QImage recoloured = view->grab().toImage().copy(tip);
  QTest::mouseMove(view->viewport(), QPoint(1, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(view->grab().toImage().copy(tip), recoloured) << "the tip was still drawn after the colour changed";
  QTest::mouseMove(view->viewport(), onBar);
  EXPECT_TRUE(WaitUntil([&] { return hovered() == 0 && view->grab().toImage().copy(tip) != recoloured; }));
}

// A colour changed and not saved shows in the chart's own picture, which the open window's object
// grid shows, but not in the workspace's thumbnail: that stands for the file on the start page,
// which still holds the old colour, also after the chart's data was read again.
TEST_F(ChartRightClickColours, AnUnsavedColourStaysOutOfTheWorkspacesThumbnail)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  const QString thumbnailPath = Engine::WorkspaceSnapshotPath(SamplePath(), FileSnapshotTypeThumbnail);
  // The sample's first chart, whose picture is also the workspace's.
  const QString chartPath = Engine::ChartSnapshotPath(SamplePath(), u"Amount by Region"_s);
  const auto contents = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  ASSERT_TRUE(WaitUntil([&] { return !contents(thumbnailPath).isEmpty() && !contents(chartPath).isEmpty(); }));
  const QByteArray savedThumbnail = contents(thumbnailPath);
  const QByteArray savedChart = contents(chartPath);
  const auto holdsColour = [](const QByteArray& png, QRgb colour) {
    const QImage image = QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == colour)
          return true;
    return false;
  };
  const QRgb chosen = qRgb(250, 10, 20);
  ASSERT_FALSE(holdsColour(savedThumbnail, chosen));

  QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
  ASSERT_TRUE(menu);
  ChooseCheckedColour(menu, [](TColorPickerForm* picker) {
    QGuiApplication::clipboard()->setText(u"250, 10, 20"_s);
    picker->acPasteExecute();
    picker->btOKClick();
  });
  // Refresh Data reads the chart again and draws its pictures anew.
  QAction* refresh = form->findChild<QAction*>(u"acRefreshData"_s);
  ASSERT_TRUE(refresh);
  refresh->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    const QByteArray chart = contents(chartPath);
    return chart != savedChart && holdsColour(chart, chosen);
  }));
  EXPECT_EQ(contents(thumbnailPath), savedThumbnail);
}

// The picker opens on the colour the bar is drawn in, in either theme (the dark theme draws the
// chart's colour indexes in colours of its own).
TEST_F(ChartRightClickColours, ThePickerStartsAtTheColourTheBarIsDrawnInInBothThemes)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  const auto restoreLight = LightThemeOnExit();
  TVFView* view = form->VFView();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    // The bar as drawn while the pointer is off it (under the pointer it is drawn lighter).
    QTest::mouseMove(view->viewport(), QPoint(1, 1));
    const QPoint centre =
      Engine::DiagramPainter::MarkBounds(*DiagramScene(diagram), QRectF(view->rect()), 0).center().toPoint();
    const QColor drawn = view->grab().toImage().pixelColor(centre);
    QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
    ASSERT_TRUE(menu);
    QColor offered;
    ChooseCheckedColour(menu, [&offered](TColorPickerForm* picker) {
      offered = ColorRefToQColor(picker->ColorPicked());
      EXPECT_EQ(ColorRefToQColor(picker->ColorPreview()->DisplayColor), offered) << "the preview shows it";
      picker->reject();
    });
    EXPECT_EQ(offered.name(), drawn.name());
  }
}

TEST_F(ChartRightClickColours, TheColourMenuInBothThemes)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  const auto restoreLight = LightThemeOnExit();
  const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../test-output/widgets"_s);
  QDir().mkpath(folder);
  QRgb backgrounds[2] = {};
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
    ASSERT_TRUE(menu);
    QMenu* colours = menu->actions().first()->menu();
    colours->popup(menu->geometry().topRight());
    ASSERT_TRUE(WaitUntil([colours] { return colours->isVisible(); }));
    for (const auto& [shown, name] :
         {std::pair{menu, u"chart-colour-menu"_s}, std::pair{colours, u"chart-colours"_s}}) {
      const QImage image = shown->grab().toImage();
      EXPECT_TRUE(image.save(folder + u'/' + name + (dark ? u"-dark.png"_s : u"-light.png"_s)));
      std::set<QRgb> seen;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          seen.insert(image.pixel(x, y));
      EXPECT_GT(seen.size(), 2u) << "the entry's text is drawn";
    }
    const QImage entries = colours->grab().toImage();
    backgrounds[dark] = entries.pixel(entries.width() - 4, entries.height() / 2);
    colours->hide();
    menu->hide();
  }
  EXPECT_LT(qGray(backgrounds[1]), qGray(backgrounds[0])) << "the dark menu is darker";
}

// The bar's menu, its Change Color list opened by resting the pointer on the entry, and the
// colour picker its checked colour opens, as the user sees them in both themes at one and two
// device pixels per logical pixel: entries, labels and button captions stand out as text must,
// each palette swatch from the picker's background as a mark.
TEST_F(ChartRightClickColours, TheColourMenuItsListAndThePickerStandOutInBothThemes)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
  ASSERT_TRUE(menu);
  ExpectContrastInShots(menu, u"chart-colour-menu"_s, [menu] { return MenuEntryPlaces(menu); });
  QAction* changeColour = menu->actions().first();
  QMenu* colours = changeColour->menu();
  ASSERT_TRUE(colours);
  QTest::mouseMove(menu, menu->actionGeometry(changeColour).center());
  ASSERT_TRUE(WaitUntil([colours] { return colours->isVisible(); }));
  ExpectContrastInShots(colours, u"chart-colours"_s, [colours] { return MenuEntryPlaces(colours); });
  colours->hide();
  int swatches = 0;
  ChooseCheckedColour(menu, [&swatches](TColorPickerForm* picker) {
    ExpectContrastInShots(picker, u"chart-colour-picker"_s, [picker, &swatches] {
      QList<TContrastPlace> places = LabelPlaces(picker, picker) + ButtonPlaces(picker, picker);
      swatches = 0;
      for (const QList<TColorPanel*>& row : picker->PaletteRows())
        for (TColorPanel* swatch : row) {
          places.append({"swatch " + std::to_string(++swatches),
                         QRect(swatch->mapTo(picker, QPoint(0, 0)), swatch->size()), MarkContrastMinimum,
                         picker->rect()});
        }
      return places;
    }, [picker](bool) { picker->ApplyTheme(); });
    picker->reject();
  });
  EXPECT_GE(swatches, 10) << "the palettes' swatches were checked";
}

// The picker the bar's Change Color list opens shows "More Colors..." right below the workspace's
// palettes, with no empty band between the last row of swatches and the button, and the line above
// OK and Cancel right below the button; pictures in both themes.
TEST_F(ChartRightClickColours, MoreColorsStandsRightBelowThePalettesInThePicker)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
  ASSERT_TRUE(menu);
  ChooseCheckedColour(menu, [](TColorPickerForm* picker) {
    const auto reject = qScopeGuard([picker] { picker->reject(); });
    const QPushButton* more = nullptr;
    const QPushButton* ok = nullptr;
    for (const QPushButton* button : picker->findChildren<QPushButton*>()) {
      if (button->text() == u"More Colors..."_s)
        more = button;
      else if (button->text() == u"OK"_s)
        ok = button;
    }
    ASSERT_TRUE(more && ok);
    ASSERT_FALSE(picker->PaletteRows().isEmpty());
    const TColorPanel* last = picker->PaletteRows().last().first();
    const int rowsEnd = last->mapTo(picker, QPoint(0, last->height())).y();
    const int moreTop = more->mapTo(picker, QPoint()).y();
    const int rowGap = picker->GetScaledValue(25);
    EXPECT_GT(moreTop, rowsEnd) << "the button stands below the swatches";
    EXPECT_LE(moreTop - rowsEnd, rowGap) << "an empty band of " << moreTop - rowsEnd << " pixels above the button";
    const int moreEnd = moreTop + more->height();
    EXPECT_LE(ok->mapTo(picker, QPoint()).y() - moreEnd, 2 * rowGap) << "an empty band below the button";
    ShootMend(picker, u"chart-colour-picker-fit"_s, [picker](bool) { picker->ApplyTheme(); });
  });
}

// The picker may stand over the chart with no frame of the window manager's: a line along each of
// its edges stands out of the chart behind it by 3:1 in both themes.
TEST_F(ChartRightClickColours, ThePickersEdgeStandsOutOfTheChartBehindItInBothThemes)
{
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle diagram = 0;
  ASSERT_NO_FATAL_FAILURE(OpenFirstChart(form, diagram));
  const auto restoreLight = LightThemeOnExit();
  TVFView* view = form->VFView();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QTest::mouseMove(view->viewport(), QPoint(1, 1));
    const QImage chart = view->grab().toImage();
    const QColor behind = chart.pixelColor(chart.width() - 3, 2);
    QMenu* menu = RightClickFirstMark(form, DiagramScene(diagram));
    ASSERT_TRUE(menu);
    ChooseCheckedColour(menu, [&](TColorPickerForm* picker) {
      const auto reject = qScopeGuard([picker] { picker->reject(); });
      const QImage shot = picker->grab().toImage();
      const int right = shot.width() - 1;
      const int bottom = shot.height() - 1;
      const std::pair<const char*, QPoint> edges[] = {{"left", {0, bottom / 3}},
                                                      {"right", {right, bottom / 3}},
                                                      {"top", {right / 2, 0}},
                                                      {"bottom", {right / 3, bottom}}};
      for (const auto& [edge, at] : edges)
        EXPECT_GE(ContrastRatio(shot.pixelColor(at), behind), 3.0)
          << edge << " " << shot.pixelColor(at).name().toStdString() << " over " << behind.name().toStdString();
    });
  }
}

} // namespace
