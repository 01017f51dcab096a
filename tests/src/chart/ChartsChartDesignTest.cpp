// The chart designer tab against the real core-library and view-library stand-ins and the sample
// workspace, opened through the workspace window's design tabs: every chart drawn from exactly
// its data (PNGs under the build folder), the chart-type strip redrawing the chart, exports
// through the facade, the error bar fed by the core library's responses, the presentation, the
// relation trees, and the tab's clean-up (a tab closed before it was shown, observers removed
// before tear-down).
#include "chart/ChartsChartDesign.h"
#include "chart/ChartsFieldTree.h"
#include "chart/CollectionPanel.h"
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"

#include "core/DeverirOptions.h"
#include "core/FormWorkerMarks.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "engine/VFView.h"
#include "forms/OverlayDialogPanel.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/ChartTypeNames.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/InfoPageControlFrame.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "startup/EngineCallbacks.h"
#include "theme/ColorButton.h"
#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemedButton.h"
#include "theme/ThemeStyle.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDashboardPresent.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterItem.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "scene/EngineChartScene.h"
#include "scene/EngineDashboard.h"
#include "services/EngineChartsFormService.h"
#include "services/EngineChartsUIResponses.h"
#include "sql/EngineConnections.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "query/EnginePipelineCharts.h"

#include "../forms/FormsFixture.h"
#include "support/ChartContrastPlaces.h"
#include "support/ContrastShots.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/RecordingDesignerHost.h"
#include "support/ThemePictures.h"

#include "ChartTabFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMap>
#include <QMenuBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString OutputFolder()
{
  const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../test-output/chart-designer"_s);
  QDir().mkpath(folder);
  return folder;
}

// Distinct colours of an image: a blank one has one.
int ColourCount(const QImage& image)
{
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (colours.insert(image.pixel(x, y)).second && colours.size() > 16)
        return int(colours.size());
  return int(colours.size());
}

// The scene of the chart computed here, apart from the designer: the chart's own request run
// against its database and turned into a display list under the chart's field names and the
// workspace's colours.
QByteArray ExpectedSceneJson(TDeverirHandle service, TDeverirHandle chart)
{
  const auto found = std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(service));
  if (!found)
    return {};
  const Engine::TChartDataRequest request = found->ChartDataRequest(chart);
  Engine::TChartData data;
  if (request.Error.isEmpty() && request.Query.Source.Kind == Engine::TChartNodeKind::Pipeline) {
    // A pipeline data source's documents are read by the engine's own evaluator.
    data = Engine::ComputePipelineChartData(request.Query, request.Connection.DatabasePath);
  } else if (request.Error.isEmpty()) {
    Engine::TConnectionExecutor executor;
    const QString error = executor.Open(request.Connection);
    data = error.isEmpty() ? Engine::ComputeChartData(executor, request.Query) : Engine::TChartData{};
    data.Error = error.isEmpty() ? data.Error : error;
  } else {
    data.Error = request.Error;
  }
  return Engine::SceneToJson(found->SceneOf(chart, data));
}

class ChartDesigner : public TChartTabFixture {};

TEST_F(ChartDesigner, TheSampleDashboardOpensThroughItsTabInTheDashboardDesigner)
{
  LoadLibDV();
  ASSERT_EQ(LibDVLoadState(), lsLoaded);
  OpenWorkspace(SamplePath());
  ASSERT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(Service()), 1);
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), 0);
  FWindow->OpenDashboardObject(dashboard);
  TChartsDashboardDesignForm* designer = nullptr;
  for (int index = 1; index < FWindow->Tabs()->Count(); ++index)
    if (auto* tab = qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)))
      if (tab->ObjectHandle() == dashboard)
        designer = tab->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  EXPECT_NE(designer->DVDashboardHandle(), 0u);
  EXPECT_EQ(designer->PageInfoText(), u"Page 1 of 2"_s);
  delete FWindow;
  FWindow = nullptr;
  UnloadLibDV();
}

TEST_F(ChartDesigner, EveryChartOfTheSampleOpensThroughItsTabAndDrawsExactlyItsData)
{
  OpenWorkspace(SamplePath());
  const QList<TDeverirHandle> charts = Charts();
  ASSERT_FALSE(charts.isEmpty());
  for (const TDeverirHandle chart : charts) {
    const QString name = CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart);
    SCOPED_TRACE(name.toStdString());
    TChartsChartDesignForm* form = OpenChart(chart);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->DiagramPanel()->isVisible());
    EXPECT_TRUE(form->ControlsEnabled());
    EXPECT_EQ(form->windowTitle(), name);
    const TDeverirHandle diagram = DiagramOf(form);
    ASSERT_NE(diagram, 0u);
    const QByteArray expected = ExpectedSceneJson(Service(), chart);
    ASSERT_TRUE(WaitUntil([&] { return Engine::DiagramSceneJson(diagram) == expected; }))
      << Engine::DiagramSceneJson(diagram).left(400).toStdString();
    // The strip offers the types this build draws, the chart's own pressed.
    ASSERT_GT(form->ChartTypePanel()->Count(), 0);
    for (int i = 0; i < form->ChartTypePanel()->Count(); ++i)
      EXPECT_EQ(form->ChartTypePanel()->Item(i)->isChecked(),
                form->ChartTypePanel()->Value(i) == form->CurrentChartType());

    const QImage image = form->VFView()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(ColourCount(image), 4);
    EXPECT_TRUE(image.save(OutputFolder() + u"/"_s + name + u".png"_s));
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(ChartDesigner, ChangingTheChartTypeThroughTheStripRedrawsTheChart)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  ASSERT_TRUE(WaitUntil([&] { return Engine::DiagramSceneJson(diagram) == ExpectedSceneJson(Service(), chart); }));
  const QImage before = form->VFView()->grab().toImage();
  const int original = form->CurrentChartType();

  struct TCase {
    int Type;
    const char* Mark; // a mark kind the new scene must hold
  };
  for (const TCase& step :
       {TCase{Engine::ChartsChartPie, "slice"}, TCase{Engine::ChartsChartTable, "cell"},
        TCase{Engine::ChartsChartBarAndLine, "bar"}, TCase{Engine::ChartsChartStackedBarAndLine, "bar"},
        TCase{Engine::ChartsChartWaterfall, "bar"},
        TCase{Engine::ChartsChartTornado, "bar"}, TCase{Engine::ChartsChartTreeMap, "block"},
        TCase{Engine::ChartsChartTrend, "line"}, TCase{Engine::ChartsChartGauge, "dial"},
        TCase{Engine::ChartsChartControl, "option"}, TCase{original, nullptr}}) {
    SCOPED_TRACE(step.Type);
    TCollectionPanel* strip = form->ChartTypePanel();
    int index = -1;
    for (int i = 0; i < strip->Count(); ++i)
      if (strip->Value(i) == step.Type)
        index = i;
    ASSERT_NE(index, -1);
    strip->Item(index)->click();
    ASSERT_TRUE(WaitUntil([&] {
      return form->ControlsEnabled() && form->CurrentChartType() == step.Type &&
             Engine::DiagramSceneJson(diagram) == ExpectedSceneJson(Service(), chart);
    }));
    EXPECT_TRUE(strip->Item(index)->isChecked());
    if (step.Mark) {
      EXPECT_TRUE(Engine::DiagramSceneJson(diagram).contains(QByteArray("\"") + step.Mark + "\""));
      EXPECT_TRUE(Engine::DiagramSceneJson(diagram).contains("\"drawable\":true"));
    }
    const QImage after = form->VFView()->grab().toImage();
    // Without measures on its line shelf a bar and line chart is the bar chart it was.
    if (step.Type != original && step.Type != Engine::ChartsChartBarAndLine) {
      EXPECT_NE(after, before);
    }
    after.save(OutputFolder() + u"/type-"_s + QString::number(step.Type) + u".png"_s);
  }
  // Clicking the pressed type again releases nothing and sends nothing.
  TCollectionPanel* strip = form->ChartTypePanel();
  for (int i = 0; i < strip->Count(); ++i) {
    if (strip->Value(i) == original) {
      strip->Item(i)->click();
      EXPECT_TRUE(strip->Item(i)->isChecked());
      EXPECT_TRUE(form->ControlsEnabled());
    }
  }
}

// A chart of several measures, all on its value shelf, switched to bars and a line in the type
// strip: the last measure is drawn as one line in its colour across the bars' categories (over
// every value of the second field), against the second axis, over the bars of the others, in both
// themes.
TEST_F(ChartDesigner, BarsAndALineDrawTheLastMeasureAsALineInBothThemes)
{
  const auto restoreLight = qScopeGuard([] { UseTheme(false); });
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = ChartNamed(u"Top Products"_s);
  ASSERT_NE(chart, 0u);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  TCollectionPanel* strip = form->ChartTypePanel();
  for (int i = 0; i < strip->Count(); ++i)
    if (strip->Value(i) == Engine::ChartsChartBarAndLine)
      strip->Item(i)->click();
  const auto scene = [diagram] { return DiagramScene(diagram); };
  // One line through a point per category of the bars, once its data over the categories came.
  const auto oneLine = [](const Engine::TChartScene& shown) {
    QSet<int32_t> series;
    qsizetype points = 0;
    for (const Engine::TSceneMark& mark : shown.Marks)
      if (mark.Kind == Engine::TSceneMarkKind::Point) {
        series.insert(mark.Series);
        ++points;
      }
    return series.size() == 1 && points == shown.XAxis.Ticks.size();
  };
  ASSERT_TRUE(WaitUntil([&] {
    return form->ControlsEnabled() && scene() && scene()->ChartType == Engine::ChartsChartBarAndLine &&
           scene()->Drawable && oneLine(*scene());
  }));
  const auto drawn = scene();
  // The points of each line, in their order.
  QMap<int32_t, QList<int>> lines;
  for (int i = 0; i < drawn->Marks.size(); ++i)
    if (drawn->Marks.at(i).Kind == Engine::TSceneMarkKind::Point)
      lines[drawn->Marks.at(i).Series].append(i);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(drawn->SecondYAxis.Visible);
  EXPECT_EQ(drawn->SecondYAxis.Title, u"Average Amount"_s);
  EXPECT_TRUE(drawn->Note.isEmpty()) << drawn->Note.toStdString();
  EXPECT_FALSE(std::none_of(drawn->Marks.begin(), drawn->Marks.end(),
                            [](const Engine::TSceneMark& mark) { return mark.Kind == Engine::TSceneMarkKind::Bar; }));
  TVFView* view = form->VFView();
  QTest::mouseMove(view->viewport(), QPoint(1, 1));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    UseTheme(dark);
    const QImage image = view->grab().toImage();
    image.save(OutputFolder() + u"/bar-and-line-"_s + (dark ? u"dark"_s : u"light"_s) + u".png"_s);
    const QRectF area(view->rect());
    // Halfway between two neighbouring points a line passes in its colour.
    int segments = 0;
    for (const QList<int>& points : lines) {
      for (int p = 0; p + 1 < points.size(); ++p) {
        ++segments;
        const QColor colour =
          Engine::DiagramPainter::SceneColour(*drawn, drawn->Marks.at(points.at(p)).ColourIndex, dark);
        const QPointF from = Engine::DiagramPainter::MarkBounds(*drawn, area, points.at(p)).center();
        const QPointF to = Engine::DiagramPainter::MarkBounds(*drawn, area, points.at(p + 1)).center();
        const QPoint middle = ((from + to) / 2).toPoint();
        int closest = 1000;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const QColor seen = image.pixelColor(middle + QPoint(dx, dy));
            closest = std::min(closest, std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                                          std::abs(seen.blue() - colour.blue()));
          }
        EXPECT_LT(closest, 40) << "no line between points " << points.at(p) << " and " << points.at(p + 1);
      }
    }
    EXPECT_GE(segments, 2);
  }
}

// A chart of one measure over a second field, switched in the type strip to stacked bars and a
// line: in each category the bars of the second field's values stand one on another, each drawn
// in its colour; switched to bars and a line, they stand side by side.
TEST_F(ChartDesigner, StackedBarsAndALineStackTheBarsOfEachCategory)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = ChartNamed(u"Amount by Region and Category"_s);
  ASSERT_NE(chart, 0u);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  TVFView* view = form->VFView();
  QTest::mouseMove(view->viewport(), QPoint(1, 1));
  const QRectF area(view->rect());
  // The bars of each category as drawn, from the lowest, after the type was picked.
  const auto barsOnceDrawnAs = [&](int32_t type) {
    TCollectionPanel* strip = form->ChartTypePanel();
    for (int i = 0; i < strip->Count(); ++i)
      if (strip->Value(i) == type)
        strip->Item(i)->click();
    std::shared_ptr<const Engine::TChartScene> drawn;
    EXPECT_TRUE(WaitUntil([&] {
      drawn = DiagramScene(diagram);
      return form->ControlsEnabled() && drawn && drawn->ChartType == type && drawn->Drawable &&
             Engine::DiagramSceneJson(diagram) == ExpectedSceneJson(Service(), chart);
    }));
    QMap<QString, QList<QRectF>> bars;
    if (!drawn)
      return bars;
    const QImage image = view->grab().toImage();
    image.save(OutputFolder() + u"/bars-of-type-"_s + QString::number(type) + u".png"_s);
    for (int i = 0; i < drawn->Marks.size(); ++i) {
      const Engine::TSceneMark& mark = drawn->Marks.at(i);
      if (mark.Kind != Engine::TSceneMarkKind::Bar)
        continue;
      // The bar as drawn, without the pixel round it that the pointer also finds it in.
      const QRectF bounds = Engine::DiagramPainter::MarkBounds(*drawn, area, i).adjusted(1, 1, -1, -1);
      bars[mark.Category].append(bounds);
      if (bounds.height() > 4 && bounds.width() > 4)
        EXPECT_GT(PixelsNear(image, bounds.adjusted(1, 1, -1, -1).toAlignedRect(),
                             Engine::DiagramPainter::SceneColour(*drawn, mark.ColourIndex, false)),
                  0)
          << mark.Category.toStdString() << " series " << mark.Series;
    }
    for (QList<QRectF>& stack : bars)
      std::sort(stack.begin(), stack.end(), [](const QRectF& a, const QRectF& b) { return a.bottom() > b.bottom(); });
    return bars;
  };
  const QMap<QString, QList<QRectF>> stacked = barsOnceDrawnAs(Engine::ChartsChartStackedBarAndLine);
  ASSERT_FALSE(stacked.isEmpty());
  int standing = 0;
  for (auto it = stacked.begin(); it != stacked.end(); ++it)
    for (qsizetype upper = 1; upper < it.value().size(); ++upper) {
      SCOPED_TRACE(it.key().toStdString());
      const QRectF& below = it.value().at(upper - 1);
      const QRectF& above = it.value().at(upper);
      EXPECT_NEAR(above.bottom(), below.top(), 0.5) << "a bar stands on the one below it";
      EXPECT_NEAR(above.center().x(), below.center().x(), 1.0);
      ++standing;
    }
  EXPECT_GT(standing, 0);
  const QMap<QString, QList<QRectF>> beside = barsOnceDrawnAs(Engine::ChartsChartBarAndLine);
  ASSERT_EQ(beside.keys(), stacked.keys());
  for (auto it = beside.begin(); it != beside.end(); ++it)
    for (qsizetype next = 1; next < it.value().size(); ++next)
      EXPECT_GT(std::abs(it.value().at(next).center().x() - it.value().at(next - 1).center().x()), 1.0)
        << it.key().toStdString();
}

// A point of the view where the pointer rests on the mark, and on no mark drawn above it.
std::optional<QPoint> PointOnMark(const Engine::TChartScene& scene, const QRectF& area, int index)
{
  const QRect bounds = Engine::DiagramPainter::MarkBounds(scene, area, index).toAlignedRect() & area.toAlignedRect();
  const QPoint centre = bounds.center();
  if (Engine::DiagramPainter::MarkAt(scene, area, centre) == index)
    return centre;
  for (int y = bounds.top(); y <= bounds.bottom(); y += 2)
    for (int x = bounds.left(); x <= bounds.right(); x += 2)
      if (Engine::DiagramPainter::MarkAt(scene, area, QPointF(x, y)) == index)
        return QPoint(x, y);
  return std::nullopt;
}

// A point of the view on no mark, nearest its top left corner.
QPoint PointOffMarks(const Engine::TChartScene& scene, const QRectF& area)
{
  for (int step = 1; step < int(std::min(area.width(), area.height())); step += 2)
    for (const QPoint at : {QPoint(step, step), QPoint(int(area.width()) - step, step)})
      if (Engine::DiagramPainter::MarkAt(scene, area, at) == -1)
        return at;
  return QPoint(1, 1);
}

// The number a tip line "name: value" shows, read in the user's locale.
std::optional<double> ShownNumber(const QString& line)
{
  bool isNumber = false;
  const double read = QLocale().toDouble(line.section(u": "_s, -1), &isNumber);
  return isNumber ? std::optional(read) : std::nullopt;
}

// Each of the newer chart types picked in the chart's type strip for the sample's "Amount by
// Region": with the pointer resting on one of its marks, the chart shows that mark's tip over it,
// naming what the mark stands for and its value in the user's locale; the tip goes when the
// pointer leaves the mark.
TEST_F(ChartDesigner, HoveringAMarkOfEachNewerChartTypeShowsItsTip)
{
  OpenWorkspace(SamplePath());
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  const QString measure = u"Amount"_s;
  // The mark hovered, and the lines its tip reads: the region and the sum of its amounts; a
  // gauge's one dial the whole sum and its range; a control's option the field and the region.
  // A waterfall's bar names the running total up to it besides.
  const struct {
    int32_t Type;
    Engine::TSceneMarkKind Kind;
    std::function<void(const Engine::TSceneMark&, const QStringList&)> Expect;
    QString Beside = {};
    // A mark as large as a trend's value: its tip stands by the text the pointer rests on.
    bool ByPointer = false;
  } cases[] = {
    {Engine::ChartsChartBarAndLine, Engine::TSceneMarkKind::Bar, nullptr},
    {Engine::ChartsChartStackedBarAndLine, Engine::TSceneMarkKind::Bar, nullptr},
    {Engine::ChartsChartWaterfall, Engine::TSceneMarkKind::Bar, nullptr, u"Running total: "_s},
    {Engine::ChartsChartTornado, Engine::TSceneMarkKind::Bar, nullptr},
    {Engine::ChartsChartTreeMap, Engine::TSceneMarkKind::Block, nullptr},
    {Engine::ChartsChartTrend, Engine::TSceneMarkKind::Point, nullptr},
    {Engine::ChartsChartGauge, Engine::TSceneMarkKind::Dial,
     [&](const Engine::TSceneMark& dial, const QStringList& lines) {
       ASSERT_EQ(lines.size(), 2);
       // The dial names the measure as the chart's field shows it, as every other type does, not
       // by its column's own name in lower case.
       EXPECT_TRUE(lines.first().startsWith(measure + u": "_s)) << lines.first().toStdString();
       const std::optional<double> shown = ShownNumber(lines.first());
       ASSERT_TRUE(shown) << lines.first().toStdString();
       EXPECT_NEAR(*shown, dial.Value.toDouble(), 0.01);
       EXPECT_TRUE(lines.last().startsWith(u"Range: 0 – "_s)) << lines.last().toStdString();
     }},
    {Engine::ChartsChartControl, Engine::TSceneMarkKind::Option,
     [](const Engine::TSceneMark& option, const QStringList& lines) {
       EXPECT_EQ(lines, QStringList{u"Region: "_s + option.Category});
     }},
    // Last, so that the trend is drawn from its own data: a control's data has no measure.
    {Engine::ChartsChartTrend, Engine::TSceneMarkKind::Text, nullptr, {}, true},
  };
  TCollectionPanel* strip = form->ChartTypePanel();
  TVFView* view = form->VFView();
  const auto scene = [diagram] {
    const auto state = Engine::ViewDiagramState(diagram);
    return state && state->Scene ? state->Scene : nullptr;
  };
  const auto hovered = [view] {
    const auto state = Engine::ViewControlState(view->VFControlHandle());
    return state ? state->HoveredMark : -2;
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Type);
    int index = -1;
    for (int i = 0; i < strip->Count(); ++i)
      if (strip->Value(i) == item.Type)
        index = i;
    ASSERT_NE(index, -1);
    strip->Item(index)->click();
    ASSERT_TRUE(WaitUntil([&] {
      return form->ControlsEnabled() && scene() && scene()->ChartType == item.Type && scene()->Drawable &&
             !scene()->Marks.isEmpty();
    }));
    // The chart as it stays, with the pointer off its marks: a busy machine may still lay the view
    // out or hand over a later scene of the type after the first one came. The marks are looked
    // for, and the picture without a tip is taken, once the scene, the view's size and the drawn
    // picture have stopped changing.
    std::shared_ptr<const Engine::TChartScene> drawn;
    QSize drawnSize;
    QImage before;
    QPoint away;
    ASSERT_TRUE(WaitUntil([&] {
      const auto now = scene();
      if (!now || now->ChartType != item.Type || !now->Drawable || now->Marks.isEmpty() || !form->ControlsEnabled())
        return false;
      const QPoint off = PointOffMarks(*now, QRectF(view->rect()));
      if (off != away || hovered() != -1) {
        away = off;
        QTest::mouseMove(view, away);
      }
      QImage picture = view->grab().toImage();
      const bool settled = now == drawn && view->size() == drawnSize && hovered() == -1 && picture == before;
      drawn = now;
      drawnSize = view->size();
      before = std::move(picture);
      return settled;
    }));
    const QRectF area(view->rect());
    const auto mark = std::find_if(drawn->Marks.cbegin(), drawn->Marks.cend(), [&](const Engine::TSceneMark& each) {
      return each.Kind == item.Kind && !each.Tip.isEmpty();
    });
    ASSERT_NE(mark, drawn->Marks.cend());
    const int markIndex = int(mark - drawn->Marks.cbegin());
    const std::optional<QPoint> onMark = PointOnMark(*drawn, area, markIndex);
    ASSERT_TRUE(onMark) << "the mark is drawn nowhere the pointer can rest on it";

    QTest::mouseMove(view, *onMark);
    ASSERT_TRUE(WaitUntil([&] { return hovered() == markIndex; }));
    const Engine::DiagramPainter::TPlacedText tip = Engine::DiagramPainter::HoverTip(*drawn, area, markIndex);
    const QStringList lines = tip.Text.split(u'\n');
    if (item.Expect) {
      item.Expect(*mark, lines);
    } else {
      ASSERT_EQ(lines.size(), item.Beside.isEmpty() ? 2 : 3) << tip.Text.toStdString();
      EXPECT_FALSE(mark->Category.isEmpty());
      EXPECT_EQ(lines.first(), mark->Category);
      EXPECT_TRUE(lines.at(1).startsWith(measure + u": "_s)) << lines.at(1).toStdString();
      const std::optional<double> shown = ShownNumber(lines.at(1));
      ASSERT_TRUE(shown) << lines.at(1).toStdString();
      EXPECT_NEAR(*shown, mark->Value.toDouble(), 0.01) << lines.at(1).toStdString();
      if (!item.Beside.isEmpty()) {
        EXPECT_TRUE(lines.last().startsWith(item.Beside)) << lines.last().toStdString();
        EXPECT_TRUE(ShownNumber(lines.last())) << lines.last().toStdString();
      }
    }
    // The tip is drawn where it is placed, and goes with the pointer.
    const QRect tipArea = tip.Outline.boundingRect().toAlignedRect() & view->rect();
    ASSERT_FALSE(tipArea.isEmpty());
    if (item.ByPointer) {
      // Right above or below the pointer, within a quarter of the view's height of it.
      const int gapAcross = std::max({0, tipArea.left() - onMark->x(), onMark->x() - tipArea.right()});
      const int gapUp = std::max({0, tipArea.top() - onMark->y(), onMark->y() - tipArea.bottom()});
      EXPECT_EQ(gapAcross, 0) << "the tip at " << tipArea.x() << "," << tipArea.y() << ", the pointer at "
                              << onMark->x() << "," << onMark->y();
      EXPECT_LT(gapUp, view->height() / 4) << "the tip at " << tipArea.x() << "," << tipArea.y() << ", the pointer at "
                                           << onMark->x() << "," << onMark->y();
    }
    const auto changedInTip = [&] {
      const QImage now = view->grab().toImage();
      int changed = 0;
      for (int y = tipArea.top(); y <= tipArea.bottom(); ++y)
        for (int x = tipArea.left(); x <= tipArea.right(); ++x)
          changed += now.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
      return changed;
    };
    EXPECT_TRUE(WaitUntil([&] { return changedInTip() > tipArea.width() * tipArea.height() / 10; }));
    QTest::mouseMove(view, away);
    // A busy machine may hand over a later scene of the type meanwhile: the tip is then looked for
    // against that scene's own picture without it.
    EXPECT_TRUE(WaitUntil([&] {
      if (hovered() != -1)
        return false;
      if (scene() != drawn || view->size() != drawnSize) {
        drawn = scene();
        drawnSize = view->size();
        before = view->grab().toImage();
      }
      return changedInTip() == 0;
    })) << changedInTip() << " pixels of the tip's area differ from the picture without it";
  }
}

// The chart's type picked in its tab's type strip; false when the strip has no such type.
bool PickChartType(TChartsChartDesignForm* form, int32_t type)
{
  TCollectionPanel* strip = form->ChartTypePanel();
  for (int i = 0; i < strip->Count(); ++i)
    if (strip->Value(i) == type) {
      strip->Item(i)->click();
      return true;
    }
  return false;
}

// Bar and line, and the tornado, on the sample's "Amount by Region", whose one measure has nothing
// to draw as the line or on the tornado's second side: the bars are drawn, and a line under the
// title, readable in both themes, says what the second measure would draw. A chart of two measures
// draws its line and no such note (BarsAndALine... above).
TEST_F(ChartDesigner, BarAndLineOrTornadoOfASingleMeasureSaysUnderItsTitleWhatTheSecondWouldDraw)
{
  const auto restoreLight = qScopeGuard([] { UseTheme(false); });
  OpenWorkspace(SamplePath());
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  const auto scene = [diagram] { return DiagramScene(diagram); };
  TVFView* view = form->VFView();
  QTest::mouseMove(view, QPoint(1, 1));
  for (const int32_t type :
       {Engine::ChartsChartBarAndLine, Engine::ChartsChartStackedBarAndLine, Engine::ChartsChartTornado}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(PickChartType(form, type));
    ASSERT_TRUE(WaitUntil([&] {
      return form->ControlsEnabled() && scene() && scene()->ChartType == type && scene()->Drawable;
    }));
    const auto drawn = scene();
    EXPECT_TRUE(std::any_of(drawn->Marks.begin(), drawn->Marks.end(),
                            [](const Engine::TSceneMark& mark) { return mark.Kind == Engine::TSceneMarkKind::Bar; }));
    EXPECT_TRUE(std::none_of(drawn->Marks.begin(), drawn->Marks.end(), [](const Engine::TSceneMark& mark) {
      return mark.Kind == Engine::TSceneMarkKind::Line;
    }));
    EXPECT_TRUE(drawn->Note.contains(u"second measure"_s)) << drawn->Note.toStdString();
    const QRectF area(view->rect());
    const Engine::DiagramPainter::TChartPlacement placed = Engine::DiagramPainter::Placement(*drawn, area);
    ASSERT_FALSE(placed.Note.isEmpty());
    EXPECT_GE(placed.Note.top(), placed.Title.Outline.boundingRect().bottom() - 1);
    EXPECT_LE(placed.Note.bottom(), placed.Plot.top());
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      UseTheme(dark);
      const QImage image = view->grab().toImage();
      image.save(OutputFolder() + u"/second-measure-missing-"_s + QString::number(type) +
                 (dark ? u"-dark"_s : u"-light"_s) + u".png"_s);
      const QRect note = placed.Note.toAlignedRect();
      const QColor background = image.pixelColor(note.topLeft());
      EXPECT_GE(InkContrast(image, note, background), 4.5);
    }
    UseTheme(false);
  }
}

// Each type picked in a chart's tab is named at once on the Workspace tab: in the object list's
// Chart Type column and in the information pane's title, whose picture changes with it.
TEST_F(ChartDesigner, EachTypePickedInTheChartsTabIsNamedAtOnceByTheObjectListAndTheInformationPane)
{
  OpenWorkspace(SamplePath());
  const QString name = u"Quantity and Amount by Product"_s;
  const TDeverirHandle chart = ChartNamed(name);
  ASSERT_TRUE(chart);
  TChartsObjectListModel* model = FWindow->ObjectListModel();
  const int typeColumn = model->SectionOf(lcChartType);
  ASSERT_GE(typeColumn, 0);
  const auto row = [&] {
    for (int index = 0; index < model->rowCount(); ++index)
      if (model->index(index, 0).data().toString() == name)
        return index;
    return -1;
  };
  QTreeView* list = FWindow->ListView();
  ASSERT_TRUE(WaitUntil([&] { return row() >= 0; }));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(row(), 0)).center());
  TInfoPageControlFrame* pane = FWindow->InfoPageControl();
  ASSERT_TRUE(WaitUntil([&] { return pane->TitleText() == name; }));
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  QImage picture = pane->TitlePicture().toImage();
  for (const int32_t type : {Engine::ChartsChartTrend, Engine::ChartsChartControl, Engine::ChartsChartScatter}) {
    const QString typeName = ObtainChartTypeDisplayName(type);
    SCOPED_TRACE(typeName.toStdString());
    FWindow->Tabs()->SetActiveTab(FWindow->FindTabIndexOfObject(chart));
    ASSERT_TRUE(PickChartType(form, type));
    ASSERT_TRUE(WaitUntil([&] { return DiagramScene(diagram) && DiagramScene(diagram)->ChartType == type; }));
    FWindow->Tabs()->SetActiveTab(0);
    EXPECT_TRUE(WaitUntil([&] {
      return row() >= 0 && model->index(row(), typeColumn).data().toString() == typeName &&
             pane->TitleText() == name && pane->SubtitleText() == typeName &&
             pane->TitlePicture().toImage() != picture;
    })) << model->index(row(), typeColumn).data().toString().toStdString() << " / "
        << pane->SubtitleText().toStdString();
    picture = pane->TitlePicture().toImage();
  }
}

// A control chart in its own tab lists its category's values, each with its check box: a click on
// a value ticks it, drawing the tick in that value's box and nowhere else, and a second click takes
// the tick off, leaving the picture as it was.
TEST_F(ChartDesigner, AControlsValueClickedInItsTabIsTickedAndASecondClickTakesTheTickOff)
{
  OpenWorkspace(SamplePath());
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  const auto scene = [diagram] { return DiagramScene(diagram); };
  ASSERT_TRUE(PickChartType(form, Engine::ChartsChartControl));
  ASSERT_TRUE(WaitUntil([&] {
    return form->ControlsEnabled() && scene() && scene()->ChartType == Engine::ChartsChartControl &&
           scene()->Drawable && !scene()->Marks.isEmpty();
  }));
  const auto drawn = scene();
  const auto option = std::find_if(drawn->Marks.cbegin(), drawn->Marks.cend(), [](const Engine::TSceneMark& mark) {
    return mark.Kind == Engine::TSceneMarkKind::Option;
  });
  ASSERT_NE(option, drawn->Marks.cend());
  const int index = int(option - drawn->Marks.cbegin());
  TVFView* view = form->VFView();
  const QRectF area(view->viewport()->rect());
  const std::optional<QPoint> onValue = PointOnMark(*drawn, area, index);
  ASSERT_TRUE(onValue);
  const auto ticked = [&] {
    std::vector<int> marks;
    for (int i = 0; i < scene()->Marks.size(); ++i)
      if (scene()->Marks.at(i).Ticked)
        marks.push_back(i);
    return marks;
  };
  QTest::mouseMove(view->viewport(), *onValue);
  ASSERT_TRUE(WaitUntil([&] { return Engine::ViewControlState(view->VFControlHandle())->HoveredMark == index; }));
  const QImage before = view->viewport()->grab().toImage();
  EXPECT_TRUE(ticked().empty());

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *onValue);
  ASSERT_TRUE(WaitUntil([&] { return ticked() == std::vector<int>{index}; }));
  const QImage after = view->viewport()->grab().toImage();
  after.save(OutputFolder() + u"/control-ticked.png"_s);
  // The check box stands at the value's left, as high as its row at most.
  const QRectF bounds = Engine::DiagramPainter::MarkBounds(*scene(), area, index);
  const QRectF box(bounds.left(), bounds.top(), bounds.height() * 1.5, bounds.height());
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y))
        ++(box.contains(QPointF(x, y)) ? inside : outside);
  EXPECT_GT(inside, 4) << "no tick drawn in the value's box";
  EXPECT_EQ(outside, 0);

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *onValue);
  ASSERT_TRUE(WaitUntil([&] { return ticked().empty(); }));
  EXPECT_EQ(view->viewport()->grab().toImage(), before);
}

// A wheel notch on a widget, down for a negative delta, as the mouse gives it at a point.
void TurnWheel(QWidget* widget, const QPoint& at, int delta)
{
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

// The left button moved to a point while it is held, as a drag gives it.
void DragTo(QWidget* widget, const QPoint& at)
{
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// A control chart whose values do not all fit its tab ("Quantity and Amount by Product" switched to
// a control in a low window) shows a scroll bar beside its list: the wheel and the bar bring the
// values below into view, the last one is ticked by a click, and the bar's thumb stands out from
// the chart in both themes at both scales.
TEST_F(ChartDesigner, AControlLongerThanItsTabScrollsByWheelAndScrollBarToItsLastValue)
{
  OpenWorkspace(SamplePath());
  FWindow->resize(1000, 520);
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
  TDeverirHandle products = 0;
  for (const TDeverirHandle chart : Charts())
    if (CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart) == u"Quantity and Amount by Product"_s)
      products = chart;
  TChartsChartDesignForm* form = OpenChart(products);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  ASSERT_TRUE(PickChartType(form, Engine::ChartsChartControl));
  TVFView* view = form->VFView();
  const QRectF area(view->viewport()->rect());
  const auto shown = [view] { return SceneOf(view); };
  // The tab shows the control of the products alone once their data came anew.
  const auto service = Engine::FindChartsWorkspaceService(Service());
  ASSERT_TRUE(service);
  const auto categories = [](const Engine::TChartScene& scene) {
    QStringList texts;
    for (const Engine::TSceneMark& mark : scene.Marks)
      texts.append(mark.Category);
    return texts;
  };
  ASSERT_TRUE(WaitUntil([&] {
    return form->ControlsEnabled() && shown() && shown()->ChartType == Engine::ChartsChartControl &&
           shown()->Drawable && shown()->Marks.size() > 2 &&
           categories(*shown()) == categories(service->ChartScene(products));
  }));
  QList<int> options;
  for (int i = 0; i < shown()->Marks.size(); ++i)
    if (shown()->Marks.at(i).Kind == Engine::TSceneMarkKind::Option)
      options.append(i);
  const int first = options.first();
  const int last = options.last();
  const auto visible = [&](int index) { return !Engine::DiagramPainter::MarkBounds(*shown(), area, index).isEmpty(); };
  const QRect bar = Engine::DiagramPainter::ListScrollBar(*shown(), area).toAlignedRect();
  ASSERT_FALSE(bar.isEmpty()) << "the values fit the tab: nothing to scroll";
  ASSERT_TRUE(visible(first));
  ASSERT_FALSE(visible(last));

  // Wheel notches down over the list, each taking values off its top, until the last one shows.
  const QPoint onList = Engine::DiagramPainter::MarkBounds(*shown(), area, first).center().toPoint();
  TurnWheel(view->viewport(), onList, -120);
  ASSERT_TRUE(WaitUntil([&] { return !visible(first); }));
  for (int notch = 0; notch < options.size() && !visible(last); ++notch)
    TurnWheel(view->viewport(), onList, -120);
  ASSERT_TRUE(visible(last));
  const std::optional<QPoint> onLast = PointOnMark(*shown(), area, last);
  ASSERT_TRUE(onLast);
  QTest::mouseMove(view->viewport(), *onLast);
  ASSERT_TRUE(WaitUntil([&] { return Engine::ViewControlState(view->VFControlHandle())->HoveredMark == last; }));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *onLast);
  ASSERT_TRUE(WaitUntil([&] { return DiagramScene(diagram)->Marks.at(last).Ticked; }));
  // Up again by the wheel, back to the first value.
  for (int notch = 0; notch < options.size() && !visible(first); ++notch)
    TurnWheel(view->viewport(), onList, 120);
  EXPECT_TRUE(visible(first));

  // The bar: a press at its foot shows the last value, a drag of the thumb to its head the first.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom() - 1));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom() - 1));
  ASSERT_TRUE(WaitUntil([&] { return visible(last) && !visible(first); }));
  EXPECT_TRUE(DiagramScene(diagram)->Marks.at(last).Ticked) << "the press on the bar ticked nothing";
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom() - 4));
  DragTo(view->viewport(), QPoint(bar.center().x(), bar.center().y()));
  DragTo(view->viewport(), QPoint(bar.center().x(), bar.top() - 40));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(bar.center().x(), bar.top() - 40));
  ASSERT_TRUE(WaitUntil([&] { return visible(first) && !visible(last); }));

  // The bar's thumb against the chart's background in the empty right end of the field's row.
  const QPoint offset = view->viewport()->mapTo(form, QPoint(0, 0));
  const QRect beside(bar.left(), bar.top() - 8, bar.width(), 4);
  ExpectContrastInShots(form, u"control-list-scroll"_s, [&] {
    return QList<TContrastPlace>{{"list scroll bar", bar.translated(offset), MarkContrastMinimum,
                                  beside.translated(offset)}};
  });
}

TEST_F(ChartDesigner, TheFacadeExportsTheChartAsValidPdfPngJpgAndSvg)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([&] { return CCDeverir->chartsWorkspaceFormCanPrintObject(Service(), chart); }));
  // A data source is no chart: nothing to print. Sent to the printer the user is told so; a file
  // not written is for the caller to name.
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormCanPrintObject(Service(), source));
  QTemporaryDir unprinted;
  CCDeverir->chartsWorkspaceFormPrintObject(Service(), source, ChartsPrintTypePDF,
                                            unprinted.filePath(u"source.pdf"_s).toUtf8().constData());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  CCDeverir->chartsWorkspaceFormPrintObject(Service(), source, ChartsPrintTypePrinter, "");
  ASSERT_EQ(FBoxes.size(), 1);
  EXPECT_TRUE(FBoxes.first().startsWith(u"Printing could not start: there is nothing to print yet"_s))
    << FBoxes.first().toStdString();
  FBoxes.clear();

  QTemporaryDir folder;
  struct TCase {
    TCMChartsPrintType Type;
    const char* Suffix;
  };
  for (const TCase& export_ : {TCase{ChartsPrintTypePDF, "pdf"}, TCase{ChartsPrintTypePNG, "png"},
                               TCase{ChartsPrintTypeJPG, "jpg"}, TCase{ChartsPrintTypeSVG, "svg"}}) {
    SCOPED_TRACE(export_.Suffix);
    const QString path = folder.filePath(u"chart."_s + QString::fromLatin1(export_.Suffix));
    CCDeverir->chartsWorkspaceFormPrintObject(Service(), chart, export_.Type, path.toUtf8().constData());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    switch (export_.Type) {
    case ChartsPrintTypePDF:
      EXPECT_TRUE(bytes.startsWith("%PDF-"));
      EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
      break;
    case ChartsPrintTypeSVG:
      EXPECT_TRUE(QSvgRenderer(bytes).isValid());
      break;
    default: {
      const QImage image = QImage::fromData(bytes);
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.size(), QSize(960, 640));
      EXPECT_GT(ColourCount(image), 4);
    }
    }
  }
}

TEST_F(ChartDesigner, AnErrorOfTheDataSourceReachesTheErrorBarThroughTheWorkspaceWindowAndRetryClearsIt)
{
  // The sample with its database gone: the chart's data cannot be read.
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Sales.qbi"_s);
  ASSERT_TRUE(QFile::copy(SamplePath(), path));
  // The window asks once for the missing file; declined, the read fails as before.
  int asked = 0;
  OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>([&](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
    ++asked;
    dialog.CancelButton()->click();
  });
  OpenWorkspace(path);
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  // The core library's response comes through the window into the tab, directly below the chart,
  // with its message, the "Learn More" link caption and one button per action.
  ASSERT_TRUE(WaitUntil([form] { return form->ErrorBarPanel()->isVisible(); }));
  const QString message = form->NotificationBarError()->Message();
  EXPECT_TRUE(message.contains(u"Sales.sqlite"_s)) << message.toStdString();
  EXPECT_EQ(form->NotificationBarError()->URLCaption(), u"Learn More"_s);
  auto* layout = form->DiagramPanel()->parentWidget()->layout();
  EXPECT_EQ(layout->indexOf(form->ErrorBarPanel()), layout->indexOf(form->DiagramPanel()) + 1);
  ASSERT_EQ(form->NotificationBarError()->Buttons().size(), 1);
  EXPECT_EQ(form->NotificationBarError()->Buttons().first()->text(), u"Retry"_s);
  EXPECT_EQ(asked, 1);
  // No box besides the bar; the chart's view says it too, in place of the chart.
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Engine::DiagramSceneJson(DiagramOf(form)).contains("Sales.sqlite"); }));
  form->grab().toImage().save(OutputFolder() + u"/error-bar.png"_s);

  // Retry while the database is still missing: the file is asked for again, and, declined again,
  // the new failure brings the bar back (it may have been hidden and shown again within one turn
  // of the event loop).
  OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>([&](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
    ++asked;
    dialog.CancelButton()->click();
  });
  const QPointer<QAbstractButton> first = form->NotificationBarError()->Buttons().first();
  form->NotificationBarError()->Buttons().first()->click();
  ASSERT_TRUE(WaitUntil([form, first] {
    return form->ErrorBarPanel()->isVisible() && !form->NotificationBarError()->Buttons().isEmpty() && first.isNull();
  }));
  EXPECT_EQ(asked, 2);
  // The end of the retried action, whenever it comes, leaves the bar of the error it led to.
  FThreads->WaitThreadsTerminate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->ErrorBarPanel()->isVisible());

  // With the database back, Retry draws the chart and the core library takes the bar away.
  ASSERT_TRUE(
    QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), folder.filePath(u"Sales.sqlite"_s)));
  form->NotificationBarError()->Buttons().first()->click();
  ASSERT_TRUE(
    WaitUntil([&] { return Engine::DiagramSceneJson(DiagramOf(form)) == ExpectedSceneJson(Service(), chart); }))
    << Engine::DiagramSceneJson(DiagramOf(form)).left(300).toStdString();
  ASSERT_TRUE(WaitUntil([form] { return form->ErrorBarPanel()->isHidden(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->ErrorBarPanel()->isHidden());
}

TEST_F(ChartDesigner, TheErrorBarKeepsItsOwnCopyOfTheActionsAndHidesForEmptyMessages)
{
  OpenWorkspace(SamplePath());
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  {
    const QList<TChartsChartDesignForm::TErrorBarAction> actions{{u"Retry"_s, 0}, {u"Close"_s, 0}};
    form->UpdateNotificationBarError(u"Broken"_s, u"https://example.invalid/help"_s, u"Learn More"_s, &actions);
  }
  EXPECT_TRUE(form->ErrorBarPanel()->isVisible());
  ASSERT_EQ(form->NotificationBarError()->Buttons().size(), 2);
  // A button without an action only hides the bar; an empty message leaves it hidden.
  form->NotificationBarError()->Buttons().first()->click();
  EXPECT_FALSE(form->ErrorBarPanel()->isVisible());
  form->UpdateNotificationBarError(QString(), QString(), QString(), nullptr);
  EXPECT_FALSE(form->ErrorBarPanel()->isVisible());
  EXPECT_TRUE(form->NotificationBarError()->Buttons().isEmpty());
  form->UpdateNotificationBarError(u"Broken"_s, QString(), QString(), nullptr);
  EXPECT_TRUE(form->ErrorBarPanel()->isVisible());
  form->CloseNotificationBarError();
  EXPECT_FALSE(form->ErrorBarPanel()->isVisible());
}

// A query the database refuses shows the database's own message, once, in the chart's error bar.
TEST_F(ChartDesigner, AnSqlErrorShowsTheDatabasesMessageOnce)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(
    folder, u"Misspelt.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray sources = document[u"dataSources"_s].toArray();
      for (qsizetype index = 0; index < sources.size(); ++index) {
        QJsonObject source = sources[index].toObject();
        if (source[u"name"_s].toString() != u"Product Sales"_s)
          continue;
        QJsonArray nodes = source[u"nodes"_s].toArray();
        QJsonObject node = nodes[0].toObject();
        node[u"sql"_s] = node[u"sql"_s].toString().replace(u"p.name AS"_s, u"p.nam AS"_s);
        nodes[0] = node;
        source[u"nodes"_s] = nodes;
        sources[index] = source;
      }
      document[u"dataSources"_s] = sources;
    },
    true);
  OpenWorkspace(path);
  const TDeverirHandle chart = ChartNamed(u"Quantity and Amount by Product"_s);
  ASSERT_TRUE(chart);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([form] { return form->ErrorBarPanel()->isVisible(); }));
  EXPECT_EQ(form->NotificationBarError()->Message(), u"no such column: p.nam"_s);
}

// A chart whose connection names an Oracle server says in its error bar that this build has no
// client for it.
TEST_F(ChartDesigner, AChartOnAnOracleConnectionSaysItsClientIsNotAvailable)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(
    folder, u"Oracle.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray connections = document[u"connections"_s].toArray();
      for (qsizetype index = 0; index < connections.size(); ++index) {
        const QString name = connections[index].toObject()[u"name"_s].toString();
        if (connections[index].toObject()[u"kind"_s].toString() == u"sqlite"_s)
          connections[index] = QJsonObject{{u"name"_s, name},
                                           {u"kind"_s, u"oracle"_s},
                                           {u"host"_s, u"127.0.0.1"_s},
                                           {u"database"_s, u"XE"_s},
                                           {u"user"_s, u"scott"_s}};
      }
      document[u"connections"_s] = connections;
    },
    true);
  OpenWorkspace(path);
  const TDeverirHandle chart = ChartNamed(u"Quantity and Amount by Product"_s);
  ASSERT_TRUE(chart);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([form] { return form->ErrorBarPanel()->isVisible(); }));
  EXPECT_EQ(form->NotificationBarError()->Message(), u"The Oracle client is not available in this build."_s);
}

// Present shows the chart full screen in the program's presentation window, on the one-page
// dashboard that presents the chart: the core library begins the presentation on the chart, and
// the window follows that dashboard's requests (Escape ends it).
TEST_F(ChartDesigner, PresentShowsTheChartAloneFullScreenOnItsDashboardOnceAndEscapeLeaves)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  ASSERT_FALSE(ChartsDashboardPresentForm);
  TDeverirHandle dashboard = 0;
  {
    TCMChartsChart wrapper;
    wrapper.setCCHandle(chart);
    const TCMReadAccess access(wrapper);
    dashboard = wrapper.DashboardForPresent();
  }
  ASSERT_TRUE(dashboard);
  // Not one of the workspace's dashboards.
  const int dashboards = CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(Service());
  for (int index = 0; index < dashboards; ++index)
    EXPECT_NE(CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), index), dashboard);

  form->PresentAction()->trigger();
  TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present);
  EXPECT_TRUE(present->isFullScreen());
  EXPECT_EQ(present->windowTitle(), CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart));
  ASSERT_TRUE(WaitUntil([present] { return present->PresentationDashboardHandle() != 0 && present->VFView(); }));
  // The core library's copy is that of the chart's presenting dashboard.
  EXPECT_EQ(Engine::PresentedDashboard(Service(), present->PresentationDashboardHandle()), dashboard);
  ASSERT_TRUE(WaitUntil([present] { return present->isVisible() && present->VFView()->width() > 100; }))
    << present->size().width() << "x" << present->size().height() << " view " << present->VFView()->width();
  // The view shows the dashboard's page, which holds the chart alone.
  const auto shown = Engine::ViewControlState(present->VFView()->VFControlHandle());
  ASSERT_TRUE(shown);
  const auto page = Engine::DVPageState(shown->Diagram);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->Objects.size(), 1u);
  EXPECT_EQ(page->Objects.front().Chart, chart);
  EXPECT_TRUE(page->Presentation);
  QImage image;
  ASSERT_TRUE(WaitUntil([&] {
    image = present->VFView()->grab().toImage();
    return ColourCount(image) > 4;
  }));
  image.save(OutputFolder() + u"/presentation.png"_s);

  // A second request brings the one window to the front; keys of the tab are the window's now.
  form->PresentAction()->trigger();
  QTest::keyClick(form, Qt::Key_F5);
  EXPECT_EQ(ChartsDashboardPresentForm, present);
  EXPECT_EQ(form->findChildren<TChartsDashboardPresentForm*>().size(), 1);

  QTest::keyClick(present->VFView(), Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !ChartsDashboardPresentForm;
  }));
  EXPECT_TRUE(WaitUntil([] { return Engine::PresentationCopies() == 0; }));
  // F5 on the tab presents again; closing the tab takes the presentation with it.
  QTest::keyPress(form, Qt::Key_F5);
  ASSERT_TRUE(ChartsDashboardPresentForm);
  EXPECT_FALSE(ChartsDashboardPresentForm->FShouldHandleKeyF5);
  QTest::keyRelease(form, Qt::Key_F5);
  EXPECT_TRUE(ChartsDashboardPresentForm->FShouldHandleKeyF5);
  delete FWindow;
  FWindow = nullptr;
  EXPECT_FALSE(ChartsDashboardPresentForm);
}

TEST_F(ChartDesigner, TheInformationPageShowsTheChartsNameAndItsThreeLinesAndPresentsIt)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  auto* general = form->findChild<TOrvantaGeneralInfoFrame*>();
  ASSERT_TRUE(general);
  const QString name = CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart);
  ASSERT_TRUE(WaitUntil([&] { return general->TitleText() == name; })) << general->TitleText().toStdString();
  EXPECT_EQ(general->InfoFrame()->Captions(), (QStringList{u"Created Date"_s, u"Modified Date"_s, u"Remarks"_s}));
  EXPECT_TRUE(general->IsRefreshButtonShown());
  ASSERT_FALSE(ChartsDashboardPresentForm);
  emit general->PresentButton()->Click(general->PresentButton());
  ASSERT_TRUE(ChartsDashboardPresentForm);
  delete FWindow;
  FWindow = nullptr;
  EXPECT_FALSE(ChartsDashboardPresentForm);
}

// The relations the core library reports for another chart are not this chart's: heard, they are
// not read and its Using tree never shows them, while its own, reported after them, fill it.
TEST_F(ChartDesigner, AnotherChartsRelationsLeaveTheTreesAlone)
{
  OpenWorkspace(SamplePath());
  const QList<TDeverirHandle> charts = Charts();
  ASSERT_FALSE(charts.isEmpty());
  const TDeverirHandle chart = charts.first();
  const auto sourceNameOf = [this](TDeverirHandle of) {
    return CCDeverir->chartsWorkspaceFormObtainDataSourceName(
      Service(), CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), of));
  };
  const QString own = sourceNameOf(chart);
  const auto other = std::find_if(charts.begin(), charts.end(), [&](TDeverirHandle c) { return sourceNameOf(c) != own; });
  ASSERT_NE(other, charts.end()) << "a chart over another data source";
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  QAbstractItemModel* using_ = form->UsingTree()->model();
  ASSERT_TRUE(WaitUntil([&] { return using_->rowCount() == 1; }));
  // The designer hears the relations of every object, as an observer without a subject does.
  ASSERT_TRUE(CONotificationCenter);
  CONotificationCenter->addObserver(form, form, u"OnChartsObjectRelationFetched"_s, u"ChartsObjectRelationFetched"_s,
                                    0, nullptr);
  // Every fill of the tree, as it ends.
  QStringList shown;
  QObject::connect(using_, &QAbstractItemModel::modelReset, form, [&] {
    shown << (using_->rowCount() > 0 ? using_->index(0, 0).data().toString() : QString());
  });
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(Service(), *other, false);
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(Service(), chart, false);
  ASSERT_TRUE(WaitUntil([&] { return shown.contains(own); })) << shown.join(u", "_s).toStdString();
  EXPECT_FALSE(shown.contains(sourceNameOf(*other))) << shown.join(u", "_s).toStdString();
  EXPECT_EQ(using_->index(0, 0).data().toString(), own);
}

TEST_F(ChartDesigner, TheRelationTreesListTheChartsDataSourceAndTheDashboardsThatUseIt)
{
  OpenWorkspace(SamplePath());
  // A chart of the sample's dashboard: it uses its data source and is used by the dashboard.
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), 0);
  const QString dashboardName = CCDeverir->chartsWorkspaceFormObtainDashboardName(Service(), dashboard);
  for (const TDeverirHandle chart : Charts()) {
    const QString name = CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart);
    SCOPED_TRACE(name.toStdString());
    TChartsChartDesignForm* form = OpenChart(chart);
    ASSERT_TRUE(form);
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
    const QString sourceName = CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source);
    QAbstractItemModel* using_ = form->UsingTree()->model();
    ASSERT_TRUE(WaitUntil([&] { return using_->rowCount() == 1; }));
    QAbstractItemModelTester tester(using_, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(using_->index(0, 0).data().toString(), sourceName);
    EXPECT_EQ(using_->rowCount(using_->index(0, 0)), 0);
    EXPECT_FALSE(using_->index(0, 0).data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(form->UsingTree()->isHidden());

    const QStringList usedBy = [&] {
      QStringList names;
      for (int row = 0; row < form->UsedByTree()->model()->rowCount(); ++row)
        names << form->UsedByTree()->model()->index(row, 0).data().toString();
      return names;
    }();
    const bool onDashboard = [&] {
      TCMChartsChart wrapper;
      wrapper.setCCHandle(chart);
      const TCMReadAccess access(wrapper);
      return wrapper.UsedByObjects().contains(dashboardName);
    }();
    EXPECT_EQ(usedBy.contains(dashboardName), onDashboard) << usedBy.join(u", "_s).toStdString();
    EXPECT_EQ(form->UsedByTree()->isHidden(), usedBy.isEmpty());

    // The trees' headers start where the captions of the information rows above them do.
    const auto* general = form->findChild<TOrvantaGeneralInfoFrame*>();
    ASSERT_TRUE(general);
    const QLabel* caption = nullptr;
    for (const QLabel* label : general->InfoFrame()->findChildren<QLabel*>())
      if (!label->isHidden() && label->text() == u"Created Date"_s)
        caption = label;
    ASSERT_TRUE(caption);
    const auto textLeft = [form](const QLabel* label) {
      return label->mapTo(form, label->contentsRect().topLeft()).x();
    };
    for (const QString& name : {u"laUsing"_s, u"laUsedBy"_s}) {
      const auto* header = form->findChild<QLabel*>(name);
      ASSERT_TRUE(header);
      EXPECT_EQ(textLeft(header), textLeft(caption)) << name.toStdString();
    }
  }
}
// In a small window the chart tab's information page shows Created, Modified and a long remark
// whole, each row within the page's one scroll area once scrolled to, the rows in no scroll box of
// their own; the Using and Used By trees follow right below them and show each of their rows.
TEST_F(ChartDesigner, InASmallWindowTheInformationPageShowsItsRowsWholeAndTheTreesBelowThem)
{
  const QString remark = LongRemark();
  QTemporaryDir folder;
  const QString path = WriteSampleWithChartRemark(folder, u"Remarks.qbi"_s, u"Amount by Region"_s, remark);
  ASSERT_FALSE(path.isEmpty());
  OpenWorkspace(path);
  const TDeverirHandle chart = ChartNamed(u"Amount by Region"_s);
  ASSERT_NE(chart, 0u);
  FWindow->resize(960, 540);
  FWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow));
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  auto* general = form->findChild<TOrvantaGeneralInfoFrame*>();
  ASSERT_TRUE(general);
  TChartsObjectInfoFrame* info = general->InfoFrame();
  ASSERT_TRUE(WaitUntil([info, &remark] { return info->Values().contains(remark); }));
  ASSERT_TRUE(WaitUntil([form] { return !form->UsingTree()->isHidden() && !form->UsedByTree()->isHidden(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();

  auto* page = form->findChild<QScrollArea*>(u"sbInfoPageControl"_s);
  ASSERT_TRUE(page) << "the information page scrolls as one";
  for (const QScrollArea* inner : info->findChildren<QScrollArea*>())
    EXPECT_EQ(inner->verticalScrollBar()->maximum(), 0) << "the rows scroll in a box of their own";
  // Each row's box, and each tree, whole inside the page's viewport once the page is scrolled to it.
  const auto expectWholeInView = [page](QWidget* widget, const std::string& what) {
    page->ensureWidgetVisible(widget, 0, 0);
    QCoreApplication::processEvents();
    const QRect shown(widget->mapTo(page->viewport(), QPoint()), widget->size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown))
      << what << " at " << shown.top() << ".." << shown.bottom() << " of " << page->viewport()->height();
  };
  for (QWidget* box : info->ValueBoxes()) {
    const QString text = qobject_cast<QPlainTextEdit*>(box) ? static_cast<QPlainTextEdit*>(box)->toPlainText()
                                                            : box->property("text").toString();
    expectWholeInView(box, text.left(20).toStdString());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) {
      const QTextLayout* layout = memo->document()->firstBlock().layout();
      ASSERT_TRUE(layout);
      EXPECT_GE(memo->viewport()->height() + 1, qRound(layout->boundingRect().height())) << "the remark is cut";
    }
  }
  for (QTreeView* tree : {form->UsingTree(), form->UsedByTree()}) {
    expectWholeInView(tree, tree->objectName().toStdString());
    const QModelIndex last = tree->model()->index(tree->model()->rowCount() - 1, 0);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(last))) << tree->objectName().toStdString();
  }
  // The Using header follows the rows, with no blank band between them.
  const auto* using_ = form->findChild<QLabel*>(u"laUsing"_s);
  ASSERT_TRUE(using_);
  const QWidget* lastBox = info->ValueBoxes().last();
  const int rowsEnd = lastBox->mapTo(form, QPoint(0, lastBox->height())).y();
  EXPECT_LE(using_->mapTo(form, QPoint()).y() - rowsEnd, 3 * info->fontMetrics().height())
    << "a blank band above Using";
  page->verticalScrollBar()->setValue(0);
  ShootMend(form->RightPane(), u"chart-info-page-small"_s,
            [this](bool) { static_cast<TBaseForm*>(FWindow)->ApplyTheme(); });
}

TEST_F(ChartDesigner, ATabClosedBeforeItWasShownLeavesNoWorkerWaitingAndNoObserver)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  const TDeverirHandle diagram = CCDeverir->chartsWorkspaceFormObtainDiagram(Service(), chart);
  ASSERT_NE(diagram, 0u);
  TRecordingDesignerHost host;
  auto* form = new TChartsChartDesignForm(FWindow, host);
  form->PrepareShow(nullptr, diagram, chart, Service());
  // The first worker waits for the show and marks the window busy meanwhile.
  EXPECT_TRUE(IsCriticalThreadOpen(FWindow));
  const uint32_t formID = form->FormID();
  delete form;
  EXPECT_FALSE(IsFormIDAlive(formID));
  ASSERT_TRUE(WaitUntil([this] { return !IsCriticalThreadOpen(FWindow); }));

  // No handler of the destroyed tab runs for the chart's notifications.
  CONotificationCenter->postNotification(u"ChartsChartDataFetched"_s, chart, nullptr);
  CONotificationCenter->postNotification(u"ChartsChartTypeChanged"_s, chart, nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsCriticalThreadOpen(FWindow));
}

TEST_F(ChartDesigner, DataFetchedWithoutRowsShowsTheNoDataBarAndRowsHideIt)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  CONotificationCenter->postNotification(u"ChartsChartDataFetched"_s, chart, nullptr);
  ASSERT_TRUE(WaitUntil([form] { return form->NoDataBarPanel()->isVisible(); }));
  EXPECT_EQ(form->NotificationBarNoData()->Message(), u"There is no data for this chart."_s);
  CONotificationCenter->postNotification(u"ChartsChartDataFetched"_s, chart, reinterpret_cast<void*>(uintptr_t(12)));
  ASSERT_TRUE(WaitUntil([form] { return form->NoDataBarPanel()->isHidden(); }));
  // Compatible state 1 shows the compatibility bar; 0 hides it.
  CONotificationCenter->postNotification(u"ChartsChartCompatibleStateChanged"_s, chart,
                                         reinterpret_cast<void*>(uintptr_t(1)));
  ASSERT_TRUE(WaitUntil([form] { return form->CompatibleBarPanel()->isVisible(); }));
  CONotificationCenter->postNotification(u"ChartsChartCompatibleStateChanged"_s, chart, nullptr);
  ASSERT_TRUE(WaitUntil([form] { return form->CompatibleBarPanel()->isHidden(); }));
}

// A changed dirty state of a data source refills the data source list with the chart's data source
// selected; one of the chart, or a change of its criteria, asks the core library for the pending
// changes again (none in this build), which hides Apply and Discard.
TEST_F(ChartDesigner, DirtyStateAndCriteriaChangesRefreshTheListAndThePendingState)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  auto* sources = form->findChild<QComboBox*>(u"cbDataSource"_s);
  ASSERT_TRUE(sources);
  const int count = sources->count();
  const QString selected = sources->currentText();
  ASSERT_GT(count, 0);
  sources->clear();
  const TDeverirHandle dataSource = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
  CONotificationCenter->postNotification(u"ChartsObjectDirtyStatusChanged"_s, dataSource, nullptr);
  ASSERT_TRUE(WaitUntil([sources, count] { return sources->count() == count; }));
  EXPECT_EQ(sources->currentText(), selected);

  const uint8_t show = 1;
  for (const auto& [name, subject, info] :
       {std::tuple(u"ChartsObjectDirtyStatusChanged"_s, chart, static_cast<const void*>(nullptr)),
        std::tuple(u"ChartsSQLCriteriaChanged"_s, chart, static_cast<const void*>(&show))}) {
    TChartsInfoStatusPanel* strip = form->InfoStatusPanel();
    strip->UpdatePendingApplyStatus(u"Chart has pending changes"_s, true, true);
    ASSERT_FALSE(strip->ApplyButton()->isHidden());
    CONotificationCenter->postNotification(name, subject, const_cast<void*>(info));
    EXPECT_TRUE(WaitUntil([strip] { return strip->ApplyButton()->isHidden() && strip->DiscardButton()->isHidden(); }))
      << name.toStdString();
  }
}

// What the core library tells of names and objects elsewhere in the workspace: renaming another
// chart changes nothing in the tab, renaming a data source rebuilds the data source list, and
// renaming the tab's chart retitles the tab and its header; a new chart or dashboard leaves the
// list alone; deleting the chart's data source leaves the list without a selection and the field
// tree empty.
TEST_F(ChartDesigner, RenamesAdditionsAndTheDeletedDataSourceReachTheTabAsTheyConcernIt)
{
  OpenWorkspace(SamplePath());
  const QList<TDeverirHandle> charts = Charts();
  ASSERT_GE(charts.size(), 2);
  TChartsChartDesignForm* form = OpenChart(charts[0]);
  ASSERT_TRUE(form);
  const QString name = form->windowTitle();
  auto* header = form->findChild<QLabel*>(u"laHeaderName"_s);
  auto* sources = form->findChild<QComboBox*>(u"cbDataSource"_s);
  ASSERT_TRUE(header && sources);
  ASSERT_EQ(header->text(), name);
  const TDeverirHandle dataSource = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), charts[0]);
  ASSERT_EQ(sources->currentData().value<TDeverirHandle>(), dataSource);

  // Another chart renamed, then the data source: the list shows the new name, the tab its own.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(Service(), charts[1], u"Another Name"_s));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetDataSourceName(Service(), dataSource, u"Renamed Source"_s));
  ASSERT_TRUE(WaitUntil([&] { return sources->currentText() == u"Renamed Source"_s; }))
    << sources->currentText().toStdString();
  EXPECT_EQ(form->windowTitle(), name);
  EXPECT_EQ(header->text(), name);
  // The tab's chart renamed: its caption and header follow.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(Service(), charts[0], u"Renamed Chart"_s));
  EXPECT_TRUE(WaitUntil([&] { return form->windowTitle() == u"Renamed Chart"_s; }))
    << form->windowTitle().toStdString();
  EXPECT_EQ(header->text(), u"Renamed Chart"_s);

  // A new chart and a new dashboard: the list is not built again (it keeps a mark set on it).
  sources->setItemData(0, u"mark"_s, Qt::UserRole + 7);
  TDeverirHandle newChart = 0, newDashboard = 0, diagram = 0;
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormAddChart(Service(), u"New Chart"_s, dataSource, newChart, diagram));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormAddDashboard(Service(), u"New Dashboard"_s, newDashboard, diagram));
  // Bodies run in posting order: once this one ran, the additions were handled.
  CONotificationCenter->postNotification(u"ChartsChartCompatibleStateChanged"_s, charts[0],
                                         reinterpret_cast<void*>(uintptr_t(1)));
  // (The new chart may have taken the window's front tab: the bar is shown in a hidden tab.)
  ASSERT_TRUE(WaitUntil([form] { return !form->CompatibleBarPanel()->isHidden(); }));
  EXPECT_EQ(sources->itemData(0, Qt::UserRole + 7).toString(), u"mark"_s);

  // The chart's data source deleted: no entry is selected and the tree lists nothing.
  ASSERT_TRUE(WaitUntil([&] { return form->FieldTree()->topLevelItemCount() > 0; }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormDeleteDataSources(Service(), {dataSource}));
  EXPECT_TRUE(WaitUntil([&] { return sources->currentIndex() == -1 && form->FieldTree()->topLevelItemCount() == 0; }))
    << sources->currentText().toStdString() << " / " << form->FieldTree()->topLevelItemCount();
}

// A treemap has no sort: the strip's sort toggle is released (its pane closes) and disabled;
// another type enables it again without pressing it. Meanwhile the bars are checked again and
// enabled when the check has come back.
TEST_F(ChartDesigner, ATreemapReleasesAndDisablesTheSortToggleAndAnotherTypeEnablesIt)
{
  OpenWorkspace(SamplePath());
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  const int original = form->CurrentChartType();
  ASSERT_NE(original, Engine::ChartsChartTreeMap);
  // The strip's toggle acts once it has its event (this program leaves it without one).
  TChartsInfoStatusPanel* strip = form->InfoStatusPanel();
  int toggled = 0;
  strip->OnToggleSort = [&toggled](QObject*) { ++toggled; };
  QToolButton* sort = strip->ToggleSortButton();
  strip->ShowSort(true);
  ASSERT_TRUE(sort->isChecked());
  ASSERT_TRUE(sort->isEnabled());
  TFilterNestedListFrame* bar = form->DisplayFilterFrame();
  ASSERT_TRUE(WaitUntil([bar] { return bar->isEnabled(); }));

  TCollectionPanel* types = form->ChartTypePanel();
  const auto pick = [&](int type) {
    for (int i = 0; i < types->Count(); ++i)
      if (types->Value(i) == type)
        types->Item(i)->click();
    return WaitUntil([&] { return form->ControlsEnabled() && form->CurrentChartType() == type; });
  };
  ASSERT_TRUE(pick(Engine::ChartsChartTreeMap));
  EXPECT_TRUE(WaitUntil([&] { return !sort->isChecked() && !sort->isEnabled() && bar->isEnabled(); }));
  ASSERT_TRUE(pick(original));
  EXPECT_TRUE(WaitUntil([&] { return sort->isEnabled() && bar->isEnabled(); }));
  EXPECT_FALSE(sort->isChecked());
  EXPECT_GE(toggled, 2);
  strip->OnToggleSort = nullptr;
}

// After the chart's data source changed twice, an operation that ends on the data source it had
// reads no fields; one that ends on its data source now reads them again.
TEST_F(ChartDesigner, OnlyTheEndOfAnOperationOfTheCurrentDataSourceReadsTheFieldsAgain)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = ChartNamed(u"Amount by Region"_s);
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  auto* sources = form->findChild<QComboBox*>(u"cbDataSource"_s);
  const TDeverirHandle orders = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
  TDeverirHandle other = 0;
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), false); ++i)
    if (const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, false);
        CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source) == u"Product Sales"_s)
      other = source;
  ASSERT_TRUE(orders && other);
  TChartsFieldTree* tree = form->FieldTree();
  const auto lists = [tree](const QString& field) {
    return tree->findItems(field, Qt::MatchExactly | Qt::MatchRecursive).size() == 1;
  };
  for (const auto& [source, field] : {std::pair(other, u"product"_s), std::pair(orders, u"region"_s)}) {
    CCDeverir->chartsWorkspaceFormSetChartDataSource(Service(), chart, source);
    ASSERT_TRUE(WaitUntil([&] {
      return sources->currentData().value<TDeverirHandle>() == source && lists(field) && form->ControlsEnabled();
    }));
  }
  FThreads->WaitThreadsTerminate();
  QCoreApplication::processEvents();
  QSignalSpy read(tree, &TChartsFieldTree::Fetched);
  int ended = 1;
  CONotificationCenter->postNotification(u"ChartsDataSourceEndOperation"_s, other, &ended);
  CONotificationCenter->postNotification(u"ChartsChartDataFetched"_s, chart, nullptr);
  ASSERT_TRUE(WaitUntil([form] { return form->NoDataBarPanel()->isVisible(); }));
  FThreads->WaitThreadsTerminate();
  QCoreApplication::processEvents();
  EXPECT_EQ(read.count(), 0);
  CONotificationCenter->postNotification(u"ChartsDataSourceEndOperation"_s, orders, &ended);
  EXPECT_TRUE(WaitUntil([&] { return read.count() == 1 && lists(u"region"_s); }));
}

TEST_F(ChartDesigner, RefreshRecomputesTheChartThroughTheFacade)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  const TDeverirHandle diagram = DiagramOf(form);
  ASSERT_TRUE(WaitUntil([&] { return Engine::DiagramSceneJson(diagram) == ExpectedSceneJson(Service(), chart); }));
  int fetched = 0;
  class TCounter : public TNotificationTarget {
  public:
    explicit TCounter(int& count) : FCount(count) {}
    const TNotificationHandlerTable& NotificationHandlers() const override { return Table(); }
    static const TNotificationHandlerTable& Table()
    {
      static const TNotificationHandlerTable table(
        &TNotificationTarget::HandlerTable(),
        {TNotificationHandlerTable::Entry<TCounter, &TCounter::OnFetched>("OnFetched")});
      return table;
    }
    void OnFetched(void*, const QString&, TDeverirHandle, void*, void*) { ++FCount; }
    int& FCount;
  };
  auto counter = std::make_unique<TCounter>(fetched);
  CONotificationCenter->addObserver(counter.get(), counter.get(), u"OnFetched"_s, u"ChartsChartDataFetched"_s, chart,
                                    nullptr);
  form->RefreshDataAction()->trigger();
  EXPECT_FALSE(form->ControlsEnabled());
  ASSERT_TRUE(WaitUntil([&] { return form->ControlsEnabled(); }));
  ASSERT_TRUE(WaitUntil([&] { return fetched >= 1; }));
  CONotificationCenter->removeAllObserver(counter.get());
  EXPECT_EQ(Engine::DiagramSceneJson(diagram), ExpectedSceneJson(Service(), chart));
}

TEST_F(ChartDesigner, ThePropertiesPaneKeepsItsWidthInTheRegistryAndItsButtonHidesIt)
{
  const QString key = u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;
  OpenWorkspace(SamplePath());
  // A stored milli-point width wins over the pixel width beside it.
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    ASSERT_TRUE(registry.WriteDword(u"ChartRightPaneSize"_s, 300));
    ASSERT_TRUE(registry.WriteDword(u"ChartRightPaneSizeMilliPt"_s, uint32_t(FWindow->PixelToMilliPt(320))));
  }
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([form] { return form->RightPane()->width() == 320; })) << form->RightPane()->width();

  // The status bar's button (the action) hides the pane and shows it again.
  form->ShowRightPanelAction()->trigger();
  EXPECT_TRUE(form->RightPane()->isHidden());
  form->ShowRightPanelAction()->trigger();
  EXPECT_FALSE(form->RightPane()->isHidden());

  // Saving writes both forms of the width.
  form->SavePaneSizes();
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(key));
  EXPECT_EQ(registry.ReadDword(u"ChartRightPaneSize"_s).value_or(0), uint32_t(form->RightPane()->width()));
  EXPECT_EQ(registry.ReadDword(u"ChartRightPaneSizeMilliPt"_s).value_or(0),
            uint32_t(form->PixelToMilliPt(form->RightPane()->width())));
  registry.CloseKey();
  TDeverirRegistry(TRegRoot::CurrentUser).DeleteKey(key);
}

TEST_F(ChartDesigner, TheHiddenMainMenuForwardsUndoToTheWorkspaceWindow)
{
  OpenWorkspace(SamplePath());
  TChartsChartDesignForm* form = OpenChart(Charts().first());
  ASSERT_TRUE(form);
  QStringList menus;
  for (QAction* menu : form->MainMenuBar()->actions())
    menus << menu->text();
  EXPECT_EQ(menus, (QStringList{u"File"_s, u"Edit"_s, u"View"_s, u"Window"_s, u"Help"_s}));
  EXPECT_TRUE(form->MainMenuBar()->isHidden());
  // The window's undo runs when the tab's does.
  int undone = 0;
  QAction* windowUndo = FWindow->Action(TWindowAction::acUndo);
  ASSERT_TRUE(windowUndo);
  windowUndo->setEnabled(true);
  QObject::connect(windowUndo, &QAction::triggered, [&undone] { ++undone; });
  QAction* undo = form->findChild<QAction*>(u"acUndo"_s);
  ASSERT_TRUE(undo);
  undo->trigger();
  EXPECT_EQ(undone, 1);
}

// The tab asks its window through the designer host: a dashboard of its Used By tree opens in
// that dashboard's tab.
TEST_F(ChartDesigner, ADashboardOfTheUsedByTreeOpensInItsTabThroughTheHost)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), 0);
  const QString dashboardName = CCDeverir->chartsWorkspaceFormObtainDashboardName(Service(), dashboard);
  TChartsChartDesignForm* form = nullptr;
  TDeverirHandle chart = 0;
  QModelIndex dashboardRow;
  for (const TDeverirHandle candidate : Charts()) {
    form = OpenChart(candidate);
    ASSERT_TRUE(form);
    QAbstractItemModel* usedBy = form->UsedByTree()->model();
    WaitUntil([usedBy] { return usedBy->rowCount() > 0; });
    const QModelIndexList found = usedBy->match(usedBy->index(0, 0), Qt::DisplayRole, dashboardName);
    if (!found.isEmpty()) {
      chart = candidate;
      dashboardRow = found.first();
      break;
    }
  }
  ASSERT_TRUE(dashboardRow.isValid());
  form->UsedByTree()->setCurrentIndex(dashboardRow);
  emit form->UsedByTree()->doubleClicked(dashboardRow);
  const int dashboardTab = FWindow->FindTabIndexOfObject(dashboard);
  ASSERT_GT(dashboardTab, 0);
  EXPECT_EQ(FWindow->Tabs()->ActiveTab(), dashboardTab);
  EXPECT_GT(FWindow->FindTabIndexOfObject(chart), 0);
}

// The hidden menu's items reach only the host: Hide asks it to close the chart's tab, a window
// command runs the host's action of that enumerator, and one the host lacks does nothing.
TEST_F(ChartDesigner, TheHiddenMenuAsksTheHostToCloseTheTabAndForwardsCommandsItHas)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TRecordingDesignerHost host;
  QAction redo;
  int redone = 0;
  QObject::connect(&redo, &QAction::triggered, [&redone] { ++redone; });
  host.FActions.insert(TWindowAction::acRedo, &redo);
  auto form = std::make_unique<TChartsChartDesignForm>(FWindow, host);
  form->PrepareShow(nullptr, CCDeverir->chartsWorkspaceFormObtainDiagram(Service(), chart), chart, Service());
  for (const QString& name : {u"acRedo"_s, u"acHelp"_s, u"acHide"_s}) {
    QAction* item = form->findChild<QAction*>(name);
    ASSERT_TRUE(item) << name.toStdString();
    item->trigger();
  }
  EXPECT_EQ(redone, 1);
  EXPECT_EQ(host.FClosed, QList<TDeverirHandle>{chart});
  EXPECT_TRUE(host.FOpened.isEmpty());
  form.reset();
  ASSERT_TRUE(WaitUntil([this] { return !IsCriticalThreadOpen(FWindow); }));
}

TEST_F(ChartDesigner, AnOverlayResponseCoversTheActiveChartTabAndItsCompletionTakesItAway)
{
  OpenWorkspace(SamplePath());
  const QList<TDeverirHandle> charts = Charts();
  ASSERT_GE(charts.size(), 2);
  TChartsChartDesignForm* first = OpenChart(charts[0]);
  TChartsChartDesignForm* active = OpenChart(charts[1]);
  ASSERT_TRUE(first && active);
  const auto service = std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(Service()));
  ASSERT_TRUE(service);
  std::atomic<int> ran = 0;
  const auto post = [&](int32_t type, TDeverirHandle chart) {
    Engine::TUIResponse response;
    response.Type = type;
    response.Object = chart;
    response.Message = u"Sign in again"_s;
    response.Actions.push_back({u"OK"_s, [&ran] { ++ran; }});
    Engine::PostUIResponse(FContext.Handle(), service.get(), service->Charts(), std::move(response));
  };

  // Type 7 only covers the active tab.
  post(7, charts[0]);
  QCoreApplication::processEvents();
  EXPECT_FALSE(first->IsShowingOverlayDialog());
  post(7, charts[1]);
  ASSERT_TRUE(WaitUntil([active] { return active->IsShowingOverlayDialog(); }));
  EXPECT_EQ(active->OverlayDialog()->Msg()->text(), u"Sign in again"_s);
  EXPECT_TRUE(active->OverlayDialog()->ImgError()->isVisibleTo(active->OverlayDialog()));
  ASSERT_EQ(active->OverlayDialog()->Button()->ButtonCaption(), u"OK"_s);
  active->grab().toImage().save(OutputFolder() + u"/overlay.png"_s);

  // Its button runs the action through the core library on a worker and closes the overlay.
  active->OverlayDialog()->Button()->Click(nullptr);
  EXPECT_FALSE(active->IsShowingOverlayDialog());
  ASSERT_TRUE(WaitUntil([&ran] { return ran == 1; }));

  // Type 1 covers any tab; the completion with the overlay flag takes it away, once.
  post(1, charts[0]);
  ASSERT_TRUE(WaitUntil([first] { return first->IsShowingOverlayDialog(); }));
  EXPECT_FALSE(first->OverlayDialog()->ImgError()->isVisibleTo(first->OverlayDialog()));
  Engine::CompleteUIResponse(FContext.Handle(), service.get(), service->Charts(), charts[0], 1);
  ASSERT_TRUE(WaitUntil([first] { return !first->IsShowingOverlayDialog(); }));
  EXPECT_EQ(ran, 1);
}

} // namespace
