// Dashboards end to end: the sample workspace's dashboard laid out by the dashboard library and
// drawn in the designer's view (every object at its place, every chart drawn), paging, zoom
// steps, the presenter and its keys, the interval refresh through the facade, and the mended
// faults: links, pasted data, page deletion and a presentation closed early.
#include "scene/EngineDashboard.h"
#include "controls/ControlFrame.h"
#include "controls/ControlWidgets.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "engine/VFView.h"
#include "src/workspace/DashboardViewPoints.h"
#include "support/FacadeContext.h"
#include "support/RecordingDesignerHost.h"
#include "support/SampleWorkspace.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/MenuItems.h"
#include "support/ProgramCenters.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"
#include "theme/ThemeStyle.h"
#include "model/CONotificationCenter.h"
#include "workspace/ChartsDashboardDesign.h"
#include "ChartListRows.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsParameter.h"
#include "workspace/DVWorkspace.h"

#include "services/EngineChartsFormService.h"
#include "services/EngineDashboardRefresh.h"
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "services/EngineParameterEdits.h"
#include "services/EngineParameterPane.h"
#include "store/EngineUnavailableCalls.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QListWidget>
#include <QScopeGuard>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QtMath>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using Engine::TDashboardItemKind;

namespace {

constexpr int32_t FormChartsProperty = 0;

QString OutputPath(const QString& name)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/dashboards"_s;
  QDir().mkpath(folder);
  return folder + u"/"_s + name;
}

std::mutex FetchedLock;
std::multiset<TDeverirHandle> Fetched; // charts whose data arrived

std::atomic<int> SwitchRequests{0}; // page switches asked of the dashboard's observers

void DispatchDashboardNotification(void*, void*, const char*, const char* name, TDeverirHandle subject, void*, void*)
{
  if (std::string(name) == "ChartsDashboardSwitchPageRequired")
    ++SwitchRequests;
  if (std::string(name) != "ChartsChartDataFetched")
    return;
  const std::lock_guard lock(FetchedLock);
  Fetched.insert(subject);
}

size_t FetchedCharts()
{
  const std::lock_guard lock(FetchedLock);
  return std::set<TDeverirHandle>(Fetched.begin(), Fetched.end()).size();
}

void ClearFetched()
{
  const std::lock_guard lock(FetchedLock);
  Fetched.clear();
}

// The share of pixels in rect that differ from the background colour.
double InkShare(const QImage& image, const QRect& rect, QRgb background)
{
  const QRect box = rect.intersected(image.rect());
  if (box.isEmpty())
    return 0;
  int64_t ink = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      ink += (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF) ? 1 : 0;
  return double(ink) / double(box.width() * box.height());
}

class ChartsDashboard : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    LoadLibVF();
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    RegisterVFCallback();
    LoadLibDV();
    ASSERT_EQ(LibDVLoadState(), lsLoaded);
    FCenter = LibCC::notificationCenterCreate(FContext.Handle(), DispatchDashboardNotification);
    LibCC::notificationCenterAddObserver(FCenter, this, this, "OnChartsChartDataFetched", "ChartsChartDataFetched", 0,
                                         nullptr);
    ClearFetched();
    FService = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(FService, SamplePath(), 0);
    CCDeverir->openFormService(FService);
    ASSERT_TRUE(CCDeverir->designFormFetch(FService));
    ASSERT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(FService), 1);
    FDashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(FService, 0);
    FWorkspace = std::make_unique<TDVWorkspace>(nullptr, CCDeverir->chartsWorkspaceObtainDVContext(FService));
    ASSERT_NE(FWorkspace->VFContextHandle(), 0u);
  }
  void TearDown() override
  {
    if (ChartsDashboardPresentForm)
      delete ChartsDashboardPresentForm;
    FDesigner.reset();
    FWorkspace.reset();
    CCDeverir->deleteFormService(FService);
    LibCC::notificationCenterFree(FCenter);
    UnloadLibDV();
    UnloadLibVF();
  }

  // The designer on the sample dashboard, shown, with every chart's data arrived and drawn; its
  // page fitted to the view, as the cases read the page where the fitted page lies, unless
  // zoomFit says otherwise (none: the choice stored as it is).
  TChartsDashboardDesignForm& OpenDesigner(std::optional<bool> zoomFit = true)
  {
    if (zoomFit)
      StoreDashboardZoomFit(*zoomFit);
    FDesigner = std::make_unique<TChartsDashboardDesignForm>(nullptr, FHost);
    FDesigner->PrepareShow(FWorkspace.get(), FService, FDashboard);
    FDesigner->resize(1280 + 160, 860);
    FDesigner->show();
    EXPECT_TRUE(ServeMainThreadUntil([this] { return FetchedCharts() >= 7 && !FDesigner->IsPreparing(); }));
    QCoreApplication::processEvents();
    return *FDesigner;
  }

  TDeverirHandle Page(int index) const
  {
    return LibDV::dv_obtainPageDiagramAtIndex(FDesigner->DVDashboardHandle(), index);
  }
  // The chart "Amount by Region" on the first page, its third item: where it lies on the page, the
  // scene it draws and the page's size.
  struct TPageChart {
    QRectF Box;
    Engine::TChartScene Scene;
    QSizeF PageSize;
  };
  void FirstPagesRegionChart(TPageChart& found)
  {
    const auto state = Engine::DVPageState(Page(0));
    ASSERT_TRUE(state);
    const Engine::TDVObject& chart = state->Objects[2];
    ASSERT_EQ(chart.Kind, TDashboardItemKind::Chart);
    found = {QRectF(chart.Rect), Engine::FindChartsWorkspaceService(FService)->ChartScene(chart.Chart),
             QSizeF(state->Size)};
  }
  TDeverirHandle ShownPage(TVFView* view) const { return Engine::ViewControlState(view->VFControlHandle())->Diagram; }
  int PageCount() const { return LibDV::dv_obtainPageDiagramsCount(FDesigner->DVDashboardHandle()); }

  TFacadeContext FContext;
  TDeverirHandle FCenter = 0;
  TDeverirHandle FService = 0;
  TDeverirHandle FDashboard = 0;
  std::unique_ptr<TDVWorkspace> FWorkspace;
  TRecordingDesignerHost FHost;
  std::unique_ptr<TChartsDashboardDesignForm> FDesigner;
};

struct TExpectedObject {
  TDashboardItemKind Kind;
  QRect Rect;
};

// The first page of the sample, as its file lays it out.
const TExpectedObject SampleFirstPage[] = {
  {TDashboardItemKind::Text, QRect(20, 10, 1100, 50)},   {TDashboardItemKind::Image, QRect(1164, 10, 96, 48)},
  {TDashboardItemKind::Chart, QRect(20, 70, 600, 340)},  {TDashboardItemKind::Chart, QRect(640, 70, 620, 340)},
  {TDashboardItemKind::Chart, QRect(20, 430, 400, 350)}, {TDashboardItemKind::Chart, QRect(440, 430, 300, 160)},
  {TDashboardItemKind::Chart, QRect(760, 430, 500, 350)}};

TEST_F(ChartsDashboard, TheSampleDashboardOpensWithEveryObjectInPlaceAndEveryChartDrawn)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  ASSERT_EQ(PageCount(), 2);
  EXPECT_EQ(designer.PageInfoText(), u"Page 1 of 2"_s);

  for (int index = 0; index < PageCount(); ++index) {
    const auto page = Engine::DVPageState(Page(index));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Size, QSize(1280, 800));
    if (index == 0) {
      ASSERT_EQ(page->Objects.size(), std::size(SampleFirstPage));
      for (size_t at = 0; at < page->Objects.size(); ++at) {
        EXPECT_EQ(page->Objects[at].Kind, SampleFirstPage[at].Kind) << at;
        EXPECT_EQ(page->Objects[at].Rect, SampleFirstPage[at].Rect) << at;
      }
    }
    designer.SetCurrentPage(index);
    ASSERT_EQ(ShownPage(designer.VFView()), Page(index));
    const QImage image = designer.VFView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(OutputPath(u"designer-page-%1.png"_s.arg(index + 1)));
    const QTransform transform = PageToView(designer.VFView(), Page(index));
    const QRgb background = designer.VFView()->palette().color(QPalette::Base).rgb();
    for (const Engine::TDVObject& object : page->Objects) {
      if (object.Kind == TDashboardItemKind::Chart) {
        EXPECT_NE(object.Chart, 0u);
      }
      const double ink = InkShare(image, transform.mapRect(QRectF(object.Rect)).toRect(), background);
      // A scatter of a few points inks least of the sample's charts.
      EXPECT_GT(ink, object.Kind == TDashboardItemKind::Chart ? 0.02 : 0.01)
        << "page " << index << " object at " << object.Rect.x() << "," << object.Rect.y();
    }
  }
}

// Hovering a bar of a chart on a page shows the pointing hand and the bar's tip, as the chart's own
// tab does; leaving it takes the tip away.
TEST_F(ChartsDashboard, HoveringAChartsMarkOnAPageShowsItsTip)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  TPageChart chart;
  ASSERT_NO_FATAL_FAILURE(FirstPagesRegionChart(chart));
  const QPointF bar = Engine::DiagramPainter::MarkBounds(chart.Scene, chart.Box, 0).center();
  const QTransform transform = PageToView(view, page);
  // The tip is drawn on the view, inside the page as the view shows it.
  const QRectF room = transform.mapRect(QRectF(QPointF(0, 0), chart.PageSize))
                        .intersected(QRectF(QPointF(0, 0), QSizeF(view->ViewportSize())));
  const QRect tipInView = Engine::DiagramPainter::HoverTipOnView(chart.Scene, chart.Box, 0, transform, room)
                            .Outline.boundingRect()
                            .toAlignedRect();
  ASSERT_FALSE(tipInView.isEmpty());

  const auto grabbed = [view] {
    QCoreApplication::processEvents();
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage before = grabbed();
  QTest::mouseMove(view->viewport(), ViewPoint(view, page, bar));
  EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
  const QImage hovered = grabbed();
  hovered.save(OutputPath(u"designer-hover.png"_s));
  // The tip's place in the pictures' device pixels.
  const QRect tipPixels = DeviceArea(hovered, tipInView);
  int changed = 0;
  for (int y = tipPixels.top(); y <= tipPixels.bottom(); ++y)
    for (int x = tipPixels.left(); x <= tipPixels.right(); ++x)
      changed += before.rect().contains(x, y) && before.pixel(x, y) != hovered.pixel(x, y) ? 1 : 0;
  EXPECT_GT(changed, tipPixels.width() * tipPixels.height() / 10) << "the tip at " << tipInView.x() << ","
                                                                   << tipInView.y();

  QTest::mouseMove(view->viewport(), ViewPoint(view, page, {630, 420})); // between objects
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(grabbed(), before);

  // Back on the bar: the tip as the user sees it in both themes at one and two device pixels per
  // logical pixel, its text standing out from the tip's ground.
  QTest::mouseMove(view, ViewPoint(view, page, bar));
  const std::string tipText = Engine::DiagramPainter::HoverTip(chart.Scene, chart.Box, 0).Text.toStdString();
  ExpectContrastInShots(view, u"dashboard-hover-tip"_s, [&] {
    return QList<TContrastPlace>{{"tip \"" + tipText + '"', tipInView.adjusted(2, 2, -2, -2)}};
  });
}

// A bar's tip on a page zoomed out to 50 % and at 100 %: the tip keeps the size of the chart's own
// tip, its text as large as a tooltip's, instead of shrinking with the page. The tip is read off
// the view's pixels: what the hover changed outside the bar.
TEST_F(ChartsDashboard, AMarksTipKeepsItsSizeWhateverThePagesZoom)
{
  TChartsDashboardDesignForm& designer = OpenDesigner(false);
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  TPageChart chart;
  ASSERT_NO_FATAL_FAILURE(FirstPagesRegionChart(chart));
  const QRectF bar = Engine::DiagramPainter::MarkBounds(chart.Scene, chart.Box, 0);
  // The chart's own tab draws its tip at this size.
  const QSizeF ownTip = Engine::DiagramPainter::HoverTip(chart.Scene, chart.Box, 0).Outline.boundingRect().size();
  ASSERT_FALSE(ownTip.isEmpty());
  auto* button = designer.findChild<QToolButton*>(u"btZoom"_s);
  ASSERT_TRUE(button);
  const auto grabbed = [view] {
    QCoreApplication::processEvents();
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  for (const QString& zoom : {u"50%"_s, u"100%"_s}) {
    SCOPED_TRACE(zoom.toStdString());
    button->menu()->popup(button->mapToGlobal(QPoint(0, 0)));
    QAction* command = MenuItem(*button->menu(), zoom);
    ASSERT_TRUE(command);
    command->trigger();
    button->menu()->close();
    QTest::mouseMove(view->viewport(), ViewPoint(view, page, {630, 420})); // between objects
    const QImage before = grabbed();
    QTest::mouseMove(view->viewport(), ViewPoint(view, page, bar.center()));
    const QImage hovered = grabbed();
    // What changed, the bar's highlight left out, in logical pixels.
    const QRect barPixels =
      DeviceArea(hovered, PageToView(view, page).mapRect(bar).toAlignedRect().adjusted(-3, -3, 3, 3));
    QRect tip;
    for (int y = 0; y < hovered.height(); ++y)
      for (int x = 0; x < hovered.width(); ++x)
        if (!barPixels.contains(x, y) && hovered.pixel(x, y) != before.pixel(x, y))
          tip |= QRect(x, y, 1, 1);
    ASSERT_FALSE(tip.isEmpty()) << "no tip drawn";
    const qreal ratio = hovered.devicePixelRatio();
    EXPECT_NEAR(tip.width() / ratio, ownTip.width(), 3) << "tip " << tip.width() << "x" << tip.height();
    EXPECT_NEAR(tip.height() / ratio, ownTip.height(), 3) << "tip " << tip.width() << "x" << tip.height();
    // The tip as the user sees it in both themes at 1x and 2x, its text standing out from its ground.
    const QRect tipInView(qFloor(tip.x() / ratio), qFloor(tip.y() / ratio), qCeil(tip.width() / ratio),
                          qCeil(tip.height() / ratio));
    ExpectContrastInShots(view, u"dashboard-tip-zoom-"_s + zoom.chopped(1), [&tipInView] {
      return QList<TContrastPlace>{{"tip", tipInView.adjusted(2, 2, -2, -2)}};
    });
  }
}

TEST_F(ChartsDashboard, ScreenshotsInBothThemesAndInThePresenter)
{
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    DeverirOptions.DeverirTheme = theme;
    theme == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    TChartsDashboardDesignForm& designer = OpenDesigner();
    const QImage image = designer.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(OutputPath(theme == themeDark ? u"designer-dark.png"_s : u"designer-light.png"_s)));
    if (theme == themeDark) {
      designer.StartPresentation();
      ASSERT_TRUE(ChartsDashboardPresentForm);
      ASSERT_TRUE(ServeMainThreadUntil([] { return ChartsDashboardPresentForm->VFView() != nullptr; }));
      ChartsDashboardPresentForm->resize(1280, 800);
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      EXPECT_TRUE(ChartsDashboardPresentForm->grab().toImage().save(OutputPath(u"presenter.png"_s)));
    }
  }
  DeverirOptions.DeverirTheme = saved;
  saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
}

TEST_F(ChartsDashboard, PageKeysMovePagesAndStopAtEitherEnd)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Shift;
    int From;
    int To;
  };
  const TCase cases[] = {{Qt::Key_Left, {}, 0, 0},   {Qt::Key_Right, {}, 0, 1}, {Qt::Key_Right, {}, 1, 1},
                         {Qt::Key_PageUp, {}, 1, 0}, {Qt::Key_Tab, {}, 0, 1},   {Qt::Key_Tab, Qt::ShiftModifier, 1, 0},
                         {Qt::Key_End, {}, 0, 1},    {Qt::Key_Home, {}, 1, 0},  {Qt::Key_A, {}, 1, 1}};
  for (const TCase& test : cases) {
    designer.SetCurrentPage(test.From);
    EXPECT_TRUE(designer.SelectPageByKey(test.Key, test.Shift));
    EXPECT_EQ(designer.CurrentPageIndex(), test.To) << test.Key;
    EXPECT_EQ(designer.PageList()->currentRow(), test.To) << test.Key;
    EXPECT_EQ(ShownPage(designer.VFView()), Page(test.To)) << test.Key;
  }
  EXPECT_EQ(designer.PageInfoText(), u"Page 2 of 2"_s);

  // Moving page 0 behind the last makes it the last.
  const TDeverirHandle first = Page(0);
  designer.MovePage(0, 2);
  EXPECT_EQ(Page(1), first);
  EXPECT_EQ(designer.CurrentPageIndex(), 1);
}

// The designer reaches its window only through its host and its signal: editing a listed chart
// asks the host for that chart's designer, and a moved page reports a change of the dashboard.
TEST_F(ChartsDashboard, EditingAListedChartAsksTheHostAndAMovedPageReportsAChange)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  designer.RefreshChartList();
  ASSERT_GT(designer.ChartList()->model()->rowCount(), 0);
  SelectOnlyRow(designer.ChartList(), ChartListRow(designer.ChartList(), 0));
  const TDeverirHandle chart = ChartOfRow(ChartListRow(designer.ChartList(), 0));
  designer.EditSelectedChart();
  ASSERT_EQ(FHost.FOpened.size(), 1);
  EXPECT_EQ(FHost.FOpened.first(), qMakePair(TChartsDesignKind::Chart, chart));

  QSignalSpy changes(&designer, &TChartsDashboardDesignForm::ControlChange);
  designer.MovePage(0, 2);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes.first().first().value<QObject*>(), &designer);
  EXPECT_TRUE(FHost.FClosed.isEmpty());
}

QStringList MenuCaptions(const QMenu* menu)
{
  QStringList captions;
  for (const QAction* action : menu->actions())
    captions << action->text();
  return captions;
}

QAction* ActionNamed(const QMenu* menu, const QString& caption)
{
  for (QAction* action : menu->actions())
    if (action->text() == caption)
      return action;
  return nullptr;
}

TEST_F(ChartsDashboard, ClicksSelectObjectsAndTheRightClickOffersTheLibrarysMenu)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  auto selected = [&] { return LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page); };

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200})); // Amount by Region
  EXPECT_EQ(selected(), 1);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, ViewPoint(view, page, {900, 200}));
  EXPECT_EQ(selected(), 2);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {630, 420})); // between objects
  EXPECT_EQ(selected(), 0);

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, {300, 200}));
  QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, {300, 200}));
  QCoreApplication::processEvents();
  EXPECT_EQ(MenuCaptions(designer.PopupMenuObject),
            (QStringList{u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Delete Selected"_s, u"Bring to Front"_s, u"Send to Back"_s, u"Alignment"_s,
                         u"Distribute"_s}));
  QAction* alignment = ActionNamed(designer.PopupMenuObject, u"Alignment"_s);
  ASSERT_TRUE(alignment && alignment->menu());
  EXPECT_EQ(alignment->menu()->actions().size(), 6);
  designer.PopupMenuObject->close();
  const size_t before = Engine::DVPageState(page)->Objects.size();
  ActionNamed(designer.PopupMenuObject, u"Delete Selected"_s)->trigger();
  EXPECT_EQ(Engine::DVPageState(page)->Objects.size(), before - 1);
}

TEST_F(ChartsDashboard, InThePresentationLinksReachTheWorkspaceAndTheMenuSwitchesPages)
{
  // The presentation's menu asks for page switches through the dashboard's observers, as in the
  // program, whose notified controls hand their work to the thread center.
  TProgramCenters centers;
  centers.Start(FContext.Handle());
  const auto stopCenters = qScopeGuard([&centers] { centers.Stop(); });
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const TDeverirHandle page = Page(0);
  Engine::TDVObject link;
  link.Kind = TDashboardItemKind::Text;
  link.Rect = QRect(20, 600, 400, 40);
  link.Text = u"https://example.com/sales"_s;
  Engine::AddDVObject(page, link);
  QStringList opened;
  FWorkspace->OnOpenURL = [&](const char* url) { opened << QString::fromUtf8(url); };

  designer.StartPresentation();
  TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present && ServeMainThreadUntil([present] { return present->VFView() != nullptr; }));
  present->resize(1280, 800);
  QCoreApplication::processEvents();
  TVFView* view = present->VFView();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {100, 620}));
  EXPECT_EQ(opened, QStringList{u"https://example.com/sales"_s});
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200})); // a chart: no link
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 0);

  QTest::mousePress(view->viewport(), Qt::RightButton, {}, ViewPoint(view, page, {300, 200}));
  QCoreApplication::processEvents();
  EXPECT_EQ(MenuCaptions(present->PopupMenu1),
            (QStringList{u"Next Page"_s, u"Previous Page"_s, u"First Page"_s, u"Last Page"_s}));
  present->PopupMenu1->close();
  EXPECT_FALSE(ActionNamed(present->PopupMenu1, u"Previous Page"_s)->isEnabled());
  // The menu asks for the switch through the dashboard's observers; the presentation's view
  // follows it, the designer's page list and page stay where they were.
  const int designerPage = designer.CurrentPageIndex();
  ActionNamed(present->PopupMenu1, u"Next Page"_s)->trigger();
  EXPECT_TRUE(ServeMainThreadUntil(
    [&designer] { return LibDV::dv_obtainPresentPageIndex(designer.DVDashboardHandle()) == 1; }));
  ActionNamed(present->PopupMenu1, u"Last Page"_s)->trigger();
  EXPECT_TRUE(ServeMainThreadUntil([&designer] {
    return LibDV::dv_obtainPresentPageIndex(designer.DVDashboardHandle()) ==
           LibDV::dv_obtainPageDiagramsCount(designer.DVDashboardHandle()) - 1;
  }));
  EXPECT_EQ(designer.CurrentPageIndex(), designerPage);
  EXPECT_EQ(designer.PageList()->currentRow(), designerPage);
  EXPECT_EQ(ChartsDashboardPresentForm, present) << "a page switch does not end the presentation";
  // Both observers leave before the center they registered with.
  delete present;
  EXPECT_TRUE(ServeMainThreadUntil([] { return Engine::PresentationCopies() == 0; }));
  FDesigner.reset();
}

// A colour of the page's own, to find its edges in a picture of the view.
constexpr QRgb PageColour = qRgb(250, 10, 240);

// The size of the page as the view draws it, in device pixels: its right and bottom edges in the
// picture (the page's objects end short of both).
QSize DrawnPageSize(TVFView* view)
{
  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int right = -1, bottom = -1;
  for (int y = 0; y < shown.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    for (int x = 0; x < shown.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (PageColour & 0xFFFFFF)) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  }
  return QSize(right + 1, bottom + 1);
}

// Which of the view's scroll bars show: horizontal, vertical.
std::pair<bool, bool> ShownScrollBars(TVFView* view)
{
  std::pair<bool, bool> shown{false, false};
  for (const QScrollBar* bar : view->findChildren<QScrollBar*>())
    (bar->orientation() == Qt::Horizontal ? shown.first : shown.second) |= bar->isVisibleTo(view);
  return shown;
}

// Each zoom command of the status bar's zoom menu, and a zoom by hand (Ctrl with the wheel): whether
// Fit is checked, the stored choice, the percentage the button shows, the step the menu checks, the
// scroll bars, and the page's size as drawn in device pixels (100 % is the page's own size in
// logical pixels, twice as many device pixels at twice the density). Without a stored choice the
// page opens fitted and the choice is stored; a stored "off" opens it at its own size and writes
// nothing. Fit on follows the view's size.
TEST_F(ChartsDashboard, ZoomCommandsSetFitTheStoredChoiceTheCaptionAndThePagesDrawnSize)
{
  StoreDashboardZoomFit(std::nullopt);
  {
    TChartsDashboardDesignForm& first = OpenDesigner(std::nullopt);
    EXPECT_TRUE(first.IsZoomFit());
    EXPECT_TRUE(LibDV::dv_getIsFitPage(first.DVDashboardHandle()));
    EXPECT_EQ(StoredDashboardZoomFit(), std::optional<bool>(true));
    FDesigner.reset();
  }
  StoreDashboardZoomFit(false);
  TChartsDashboardDesignForm& designer = OpenDesigner(std::nullopt);
  TVFView* view = designer.VFView();
  Engine::UpdateDVPage(Page(0), [](Engine::TDVPage& made) { made.Background = PageColour; });
  auto* button = designer.findChild<QToolButton*>(u"btZoom"_s);
  ASSERT_TRUE(button);
  QMenu* menu = button->menu();
  const qreal ratio = view->devicePixelRatioF();
  const QSizeF pageSize(1280, 800);
  // The zoom of the whole page in the whole view (no scroll bars while the page fits).
  const auto fitted = [&] { return std::min(view->width() / pageSize.width(), view->height() / pageSize.height()); };
  const auto expectDrawn = [&](double zoom, const std::string& what) {
    QCoreApplication::processEvents();
    const QSizeF page = pageSize * zoom;
    const QSize room = view->ViewportSize();
    EXPECT_EQ(ShownScrollBars(view), std::make_pair(page.width() > room.width() + 0.5, page.height() > room.height() + 0.5))
      << what;
    const QSizeF expected = page.boundedTo(QSizeF(room)) * ratio;
    const QSize drawn = DrawnPageSize(view);
    EXPECT_NEAR(drawn.width(), expected.width(), ratio + 0.5) << what;
    EXPECT_NEAR(drawn.height(), expected.height(), ratio + 0.5) << what;
  };
  const auto caption = [](double zoom) { return QString::number(int(std::floor(zoom * 100 + 1e-9))) + u"%"_s; };

  EXPECT_FALSE(designer.IsZoomFit());
  EXPECT_FALSE(LibDV::dv_getIsFitPage(designer.DVDashboardHandle()));
  EXPECT_EQ(StoredDashboardZoomFit(), std::optional<bool>(false));
  EXPECT_EQ(designer.ZoomButtonCaption(), u"100%"_s);
  ASSERT_GT(pageSize.width(), view->width()) << "the view shows the whole page at its own size";
  expectDrawn(1, "start");

  struct TZoomRow {
    QString Command; // a caption of the menu, or "wheel" for Ctrl with the wheel over the page
    bool Fit;
    double Zoom; // ignored while fitted
  };
  const double handZoom = fitted() * 1.25;
  const TZoomRow rows[] = {{u"Fit"_s, true, 0},    {u"50%"_s, false, 0.5},  {u"100%"_s, false, 1},
                           {u"200%"_s, false, 2},  {u"Fit"_s, true, 0},     {u"wheel"_s, false, handZoom},
                           {u"30%"_s, false, 0.3}, {u"400%"_s, false, 4},   {u"Fit"_s, true, 0},
                           {u"100%"_s, false, 1},  {u"75%"_s, false, 0.75}, {u"150%"_s, false, 1.5}};
  for (const TZoomRow& row : rows) {
    const std::string what = row.Command.toStdString();
    if (row.Command == u"wheel"_s) {
      const QPointF at(view->width() / 2.0, view->height() / 2.0);
      QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &wheel);
    } else {
      menu->popup(button->mapToGlobal(QPoint(0, 0)));
      QAction* command = MenuItem(*menu, row.Command);
      ASSERT_TRUE(command) << what;
      command->trigger();
      menu->close();
    }
    const double zoom = row.Fit ? fitted() : row.Zoom;
    EXPECT_EQ(designer.IsZoomFit(), row.Fit) << what;
    EXPECT_EQ(LibDV::dv_getIsFitPage(designer.DVDashboardHandle()) != 0, row.Fit) << what;
    EXPECT_EQ(StoredDashboardZoomFit(), std::optional<bool>(row.Fit)) << what;
    EXPECT_NEAR(designer.ObtainZoomPercent(), zoom * 100, 1e-6) << what;
    EXPECT_EQ(designer.ZoomButtonCaption(), caption(zoom)) << what;
    // The menu checks Fit, or else the step of the zoom shown (none for a zoom between steps).
    menu->popup(button->mapToGlobal(QPoint(0, 0)));
    QStringList checked;
    for (const QAction* action : menu->actions())
      if (action->isChecked())
        checked.append(action->text());
    menu->close();
    const QStringList expected = row.Fit ? QStringList{u"Fit"_s}
                                 : row.Command == u"wheel"_s ? QStringList()
                                                             : QStringList{row.Command};
    EXPECT_EQ(checked, expected) << what;
    expectDrawn(zoom, what);
  }

  // Fit on follows the view's size.
  menu->popup(button->mapToGlobal(QPoint(0, 0)));
  MenuItem(*menu, u"Fit"_s)->trigger();
  menu->close();
  const double before = fitted();
  designer.resize(designer.width() - 300, designer.height() - 200);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return std::abs(fitted() - before) > 0.01; }));
  EXPECT_NEAR(designer.ObtainZoomPercent(), fitted() * 100, 1e-6);
  EXPECT_TRUE(designer.IsZoomFit());
  EXPECT_EQ(StoredDashboardZoomFit(), std::optional<bool>(true));
  EXPECT_EQ(designer.ZoomButtonCaption(), caption(fitted()));
  expectDrawn(fitted(), "fitted after a resize");

  // The next designer opens fitted, as the choice was stored; at 100 % a resize keeps the zoom.
  FDesigner.reset();
  TChartsDashboardDesignForm& again = OpenDesigner(std::nullopt);
  view = again.VFView();
  EXPECT_TRUE(again.IsZoomFit());
  EXPECT_NEAR(again.ObtainZoomPercent(), fitted() * 100, 1e-6);
  again.ZoomReset();
  const QSize shown = view->size();
  again.resize(again.width() + 100, again.height() + 50);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return view->size() != shown; }));
  EXPECT_EQ(again.ZoomButtonCaption(), u"100%"_s);
  EXPECT_FALSE(again.IsZoomFit());
  EXPECT_EQ(StoredDashboardZoomFit(), std::optional<bool>(false));
}

// The share of the pixels two pictures both show that match, the second taken after the scene
// moved up and left by the shift (device pixels).
double ShiftedMatch(const QImage& before, const QImage& after, const QPoint& shift)
{
  int64_t same = 0, all = 0;
  for (int y = 0; y + shift.y() < std::min(before.height(), after.height()); ++y)
    for (int x = 0; x + shift.x() < std::min(before.width(), after.width()); ++x) {
      ++all;
      same += after.pixel(x, y) == before.pixel(x + shift.x(), y + shift.y()) ? 1 : 0;
    }
  return all ? double(same) / double(all) : 0;
}

// At 200 % the page is larger than the view: the view's scroll bars show with the page's overhang
// as their ranges, moving them moves the drawn page by as much, and after the scroll a click
// selects the chart drawn under it and a drag moves it by the pointer's way at the zoom.
TEST_F(ChartsDashboard, AtTwiceItsSizeThePageScrollsByTheBarsAndClicksFollowIt)
{
  TChartsDashboardDesignForm& designer = OpenDesigner(false);
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  auto* button = designer.findChild<QToolButton*>(u"btZoom"_s);
  ASSERT_TRUE(button);
  button->menu()->popup(button->mapToGlobal(QPoint(0, 0)));
  MenuItem(*button->menu(), u"200%"_s)->trigger();
  button->menu()->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(ShownScrollBars(view), std::make_pair(true, true));
  QScrollBar* horizontal = view->horizontalScrollBar();
  QScrollBar* vertical = view->verticalScrollBar();
  const QSize room = view->viewport()->size();
  EXPECT_EQ(view->ViewportSize(), room);
  EXPECT_EQ(horizontal->maximum(), 1280 * 2 - room.width());
  EXPECT_EQ(vertical->maximum(), 800 * 2 - room.height());
  EXPECT_EQ(QPoint(horizontal->value(), vertical->value()), QPoint(0, 0));

  // Dragging the bars' sliders: the page moves up and left by their values.
  const QTransform unscrolled = PageToView(view, page);
  const QImage before = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  horizontal->setValue(300);
  vertical->setValue(200);
  QCoreApplication::processEvents();
  EXPECT_EQ(QPoint(horizontal->value(), vertical->value()), QPoint(300, 200));
  EXPECT_EQ((unscrolled.map(QPointF(0, 0)) - PageToView(view, page).map(QPointF(0, 0))).toPoint(), QPoint(300, 200));
  const QImage after = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal ratio = view->devicePixelRatioF();
  EXPECT_GT(ShiftedMatch(before, after, (QPointF(300, 200) * ratio).toPoint()), 0.99);
  EXPECT_LT(ShiftedMatch(before, after, QPoint(0, 0)), 0.9) << "the picture moved";

  // Scrolled to the page's bottom right corner, a click selects the chart drawn there, one that
  // lay outside the view before the scroll.
  horizontal->setValue(horizontal->maximum());
  vertical->setValue(vertical->maximum());
  QCoreApplication::processEvents();
  const auto objects = Engine::DVPageState(page)->Objects;
  const QRect shown(QPoint(0, 0), room);
  const auto target = std::find_if(objects.begin(), objects.end(), [&](const Engine::TDVObject& object) {
    const QPointF centre = QRectF(object.Rect).center();
    return object.Kind == TDashboardItemKind::Chart && !shown.contains(unscrolled.map(centre).toPoint()) &&
           shown.contains(ViewPoint(view, page, centre));
  });
  ASSERT_NE(target, objects.end());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, QRectF(target->Rect).center()));
  EXPECT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 1);
  for (const Engine::TDVObject& object : Engine::DVPageObjects(page))
    EXPECT_EQ(object.Selected, object.Handle == target->Handle) << object.Rect.x() << "," << object.Rect.y();

  // Dragging it there moves it by as many page units as the pointer moved at the zoom.
  const QPoint from = ViewPoint(view, page, QRectF(target->Rect).center());
  const QPoint to = from + QPoint(40, -20);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(view->viewport(), from + QPoint(20, -10));
  QTest::mouseMove(view->viewport(), to);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
  const auto moved = Engine::DVPageState(page)->Objects;
  const auto dragged = std::find_if(moved.begin(), moved.end(),
                                    [&](const Engine::TDVObject& object) { return object.Handle == target->Handle; });
  ASSERT_NE(dragged, moved.end());
  EXPECT_EQ(dragged->Rect, target->Rect.translated(20, -10));
}

// The pixels of the viewport's picture (device pixels) that lie under a logical one.
bool AnyDevicePixelIs(const QImage& image, const QPoint& at, qreal ratio, QRgb colour)
{
  const int size = std::max(1, int(std::ceil(ratio)));
  for (int dy = 0; dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) {
      const QPoint device(int(at.x() * ratio) + dx, int(at.y() * ratio) + dy);
      if (image.rect().contains(device) && (image.pixel(device) & 0xFFFFFF) == (colour & 0xFFFFFF))
        return true;
    }
  return false;
}

// The page being designed reads as a sheet on the view: around it the palette's dark colour (the
// workspace behind documents), along its edges a line that stands out from that by 3:1 or more.
// With the grid shown (the designer's Show Grid), lines in the palette's mid colour cross the
// page's background every 10 page units at the zoom shown (every 20 where 10 would crowd), none
// with it off; in both themes.
TEST_F(ChartsDashboard, ThePageStandsOutFromTheViewAndShowsItsGridOnlyWhileItIsOn)
{
  // The grid setting is the user's stored choice: none before the case, none left after it.
  const auto forgetGrid = [] {
    TDeverirRegistry registry;
    if (registry.OpenKey(DashboardSettingsKey, true))
      registry.DeleteValue(u"ShowGrid"_s);
  };
  forgetGrid();
  // The library's own grid setting, off before the designer opens.
  Engine::SetDashboardWorkspaceFlag(FWorkspace->VFContextHandle(), Engine::ShowGridLine, false);
  TChartsDashboardDesignForm& designer = OpenDesigner(false);
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  auto* button = designer.findChild<QToolButton*>(u"btZoom"_s);
  QAction* showGrid = designer.ViewSettingAction(u"ShowGrid"_s);
  ASSERT_TRUE(button && showGrid);
  const auto zoom = [&](const QString& caption) {
    button->menu()->popup(button->mapToGlobal(QPoint(0, 0)));
    MenuItem(*button->menu(), caption)->trigger();
    button->menu()->close();
    QCoreApplication::processEvents();
  };
  // The command toggles; toggled away first where it shows the state wanted, so that the choice
  // is the user's (stored) rather than the library's start.
  const auto setGrid = [&](bool on) {
    if (showGrid->isChecked() == on)
      showGrid->trigger();
    showGrid->trigger();
    QCoreApplication::processEvents();
  };
  const qreal ratio = view->devicePixelRatioF();
  // Before any choice the command starts checked, but the library's own setting holds: while it
  // is off no line 20 page units in (a line at every zoom) crosses the band above the page's
  // objects, and once the library's setting is on the line shows.
  ASSERT_TRUE(showGrid->isChecked());
  for (const bool libraryShowsGrid : {false, true}) {
    if (libraryShowsGrid)
      Engine::SetDashboardWorkspaceFlag(FWorkspace->VFContextHandle(), Engine::ShowGridLine, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Engine::DashboardWorkspaceFlag(FWorkspace->VFContextHandle(), Engine::ShowGridLine), libraryShowsGrid);
    const QImage first = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPointF at = PageToView(view, page).map(QPointF(20, 5));
    EXPECT_EQ(AnyDevicePixelIs(first, QPoint(int(std::floor(at.x())), int(at.y())), ratio,
                               view->palette().color(QPalette::Mid).rgb()),
              libraryShowsGrid)
      << "the library's own grid setting before the user's choice: " << libraryShowsGrid;
  }
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    DeverirOptions.DeverirTheme = theme;
    theme == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    QCoreApplication::processEvents();
    const std::string name = theme == themeDark ? "dark" : "light";
    const QPalette palette = view->palette();
    const auto background = Engine::DVPageState(page)->Background;
    const QColor paper = background ? QColor::fromRgb(*background) : palette.color(QPalette::Base);
    const QColor surround = palette.color(QPalette::Dark);
    const QRgb line = palette.color(QPalette::Mid).rgb();
    ASSERT_NE(paper.rgb(), line) << name;

    // The band above the page's objects (page units 0 to 10) shows the grid's upright lines, the
    // margin left of them (0 to 20) its level ones.
    struct TGridRow {
      QString Zoom;
      double Scale;
      int Step; // page units between lines
    };
    const TGridRow rows[] = {{u"50%"_s, 0.5, 20}, {u"100%"_s, 1, 10}, {u"200%"_s, 2, 10}};
    for (const TGridRow& row : rows) {
      zoom(row.Zoom);
      const int width = std::min(view->viewport()->width(), int(1280 * row.Scale));
      const int band = int(5 * row.Scale);
      for (const bool on : {true, false}) {
        setGrid(on);
        const std::string what = name + " " + row.Zoom.toStdString() + (on ? " on" : " off");
        const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown.save(OutputPath(u"grid-%1-%2-%3.png"_s.arg(QString::fromStdString(name), row.Zoom.chopped(1),
                                                           on ? u"on"_s : u"off"_s)));
        int lines = 0, expected = 0, clear = 0;
        for (int x = row.Step; x < 1280 && int(x * row.Scale) < width - 1; x += row.Step) {
          ++expected;
          lines += AnyDevicePixelIs(shown, QPoint(int(std::floor(x * row.Scale)), band), ratio, line) ? 1 : 0;
          const QPoint between(int(std::floor((x - row.Step / 2.0) * row.Scale)), band);
          clear += AnyDevicePixelIs(shown, between, ratio, paper.rgb()) ? 1 : 0;
        }
        ASSERT_GT(expected, 10) << what;
        EXPECT_EQ(lines, on ? expected : 0) << what;
        EXPECT_EQ(clear, expected) << what << ": the page's background between the lines";
        EXPECT_EQ(AnyDevicePixelIs(shown, QPoint(int(5 * row.Scale), int(std::floor(20 * row.Scale))), ratio, line), on)
          << what;
      }
    }

    // At 50 % the whole page shows, with the view around it right and below.
    zoom(u"50%"_s);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize room = view->viewport()->size();
    ASSERT_GT(room.width(), 640 + 40) << name;
    ASSERT_GT(room.height(), 400 + 40) << name;
    const auto pixel = [&](int x, int y) { return QColor(shown.pixel(QPoint(int(x * ratio), int(y * ratio)))); };
    EXPECT_EQ(pixel(room.width() - 5, 200).rgb(), surround.rgb()) << name;
    EXPECT_EQ(pixel(300, room.height() - 5).rgb(), surround.rgb()) << name;
    EXPECT_NE(surround.rgb(), paper.rgb()) << name;
    // The strongest pixel just past the page's right and bottom edges: the edge's line.
    double right = 0, bottom = 0;
    for (int d = 0; d < 4 * int(std::ceil(ratio)); ++d) {
      right = std::max(right, ContrastRatio(QColor(shown.pixel(int(640 * ratio) - 1 + d, int(207 * ratio))), surround));
      bottom = std::max(bottom, ContrastRatio(QColor(shown.pixel(int(300 * ratio), int(400 * ratio) - 1 + d)), surround));
    }
    EXPECT_GE(right, 3.0) << name << ": the page's right edge";
    EXPECT_GE(bottom, 3.0) << name << ": the page's bottom edge";
  }
  DeverirOptions.DeverirTheme = saved;
  saved == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  forgetGrid();
}

// The zoom steps of the keys: one step in or out from the zoom shown, to the ends of the steps.
TEST_F(ChartsDashboard, ZoomStepsAndTheZoomCaption)
{
  TChartsDashboardDesignForm& designer = OpenDesigner(false);
  EXPECT_EQ(designer.ZoomButtonCaption(), u"100%"_s);
  EXPECT_FALSE(LibDV::dv_getIsFitPage(designer.DVDashboardHandle()));
  const std::pair<bool, int> steps[] = {{true, 150},  {true, 200},  {true, 300},  {true, 400},  {true, 400},
                                        {false, 300}, {false, 200}, {false, 150}, {false, 100}, {false, 75},
                                        {false, 50},  {false, 30},  {false, 30}};
  for (const auto& [in, percent] : steps) {
    designer.ZoomStep(in);
    EXPECT_EQ(int(std::lround(designer.ObtainZoomPercent())), percent);
    EXPECT_EQ(designer.ZoomButtonCaption(), QString::number(percent) + u"%"_s);
  }
  EXPECT_FALSE(LibDV::dv_getIsFitPage(designer.DVDashboardHandle()));
}

TEST_F(ChartsDashboard, ThePresenterShowsThePagesAndFollowsItsKeys)
{
  // The keys ask for page switches through the dashboard's observers, as in the program.
  TProgramCenters centers;
  centers.Start(FContext.Handle());
  const auto stopCenters = qScopeGuard([&centers] { centers.Stop(); });
  LibCC::notificationCenterAddObserver(FCenter, this, this, "OnChartsDashboardSwitchPageRequired",
                                       "ChartsDashboardSwitchPageRequired", 0, nullptr);
  TChartsDashboardDesignForm& designer = OpenDesigner();
  designer.SetCurrentPage(1);
  designer.StartPresentation();
  TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present);
  ASSERT_TRUE(ServeMainThreadUntil([present] { return present->VFView() != nullptr; }));
  EXPECT_EQ(Engine::PresentationCopies(), 1u);
  const TDeverirHandle dashboard = designer.DVDashboardHandle();
  // It starts on the designer's page.
  EXPECT_EQ(LibDV::dv_obtainPresentPageIndex(dashboard), 1);
  EXPECT_TRUE(LibDV::dv_getDiagramPresentationMode(Page(0)));

  // A second start brings the same window forward.
  designer.StartPresentation();
  EXPECT_EQ(ChartsDashboardPresentForm, present);
  // The designer leaves the keys to the presenter.
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(&designer, &f5);
  EXPECT_EQ(ChartsDashboardPresentForm, present);

  // The keys go to the view, which has the focus; its library asks for the page as the menu does,
  // and the designer's handler switches it. A key at either end asks too; the page stays.
  TVFView* view = present->VFView();
  const std::pair<int, int> keys[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 1},  {Qt::Key_Left, 0},
                                      {Qt::Key_Left, 0}, {Qt::Key_End, 1},   {Qt::Key_PageUp, 0}, {Qt::Key_Space, 1}};
  for (const auto& [key, index] : keys) {
    const int before = SwitchRequests;
    QTest::keyClick(view, Qt::Key(key));
    ASSERT_TRUE(ServeMainThreadUntil([&] { return SwitchRequests == before + 1; })) << key;
    ASSERT_TRUE(ServeMainThreadUntil([&] { return LibDV::dv_obtainPresentPageIndex(dashboard) == index; })) << key;
  }

  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(ServeMainThreadUntil([] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ChartsDashboardPresentForm == nullptr;
  }));
  // The core library's copy ends on a worker.
  EXPECT_TRUE(ServeMainThreadUntil([] { return Engine::PresentationCopies() == 0; }));
  EXPECT_FALSE(LibDV::dv_getDiagramPresentationMode(Page(0)));
  EXPECT_EQ(LibDV::dv_obtainPresentPageIndex(dashboard), -1);
  // The designer leaves before the center it registered with.
  FDesigner.reset();
}

TEST_F(ChartsDashboard, APresenterClosedBeforeTheCopyArrivedStillEndsTheCopy)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  auto threads = std::make_unique<TDeverirThreadCenter>();
  DeverirThreadCenter = threads.get();
  auto* present = new TChartsDashboardPresentForm();
  present->PrepareShow(FWorkspace.get(), Page(0), designer.DVDashboardHandle(), FService, 0, FDashboard, &designer);
  // The core library made the copy; its answer waits in the main thread's queue, which is not
  // served until the window is gone.
  QElapsedTimer timer;
  timer.start();
  while (Engine::PresentationCopies() == 0 && timer.elapsed() < 30000)
    std::this_thread::yield();
  ASSERT_EQ(Engine::PresentationCopies(), 1u);
  delete present;
  EXPECT_TRUE(ServeMainThreadUntil([] { return Engine::PresentationCopies() == 0; }));
  threads->WaitThreadsTerminate();
  EXPECT_EQ(Engine::PresentationCopies(), 0u);
  DeverirThreadCenter = nullptr;
}

TEST_F(ChartsDashboard, AutoRefreshSetsTheCoreTimerWhichRefreshesTheDashboard)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  EXPECT_EQ(designer.RefreshButtonCaption(), u"Refresh Data"_s);

  designer.ApplyIntervalRefreshChoice(ChartsIntervalRefreshTypeMin1);
  EXPECT_EQ(designer.IntervalType(), ChartsIntervalRefreshTypeMin1);
  EXPECT_EQ(designer.RefreshButtonCaption(), u"Refresh Data (Every 1 Minute)"_s);
  EXPECT_EQ(Engine::IntervalRefreshOf(FService, FDashboard), std::chrono::seconds(60));

  // Nothing is due before the minute; at the minute the dashboard's charts are read again.
  ClearFetched();
  EXPECT_EQ(Engine::FireDueIntervalRefreshes(Engine::TRefreshClock::now() + std::chrono::seconds(30)), 0);
  EXPECT_EQ(Engine::FireDueIntervalRefreshes(Engine::TRefreshClock::now() + std::chrono::seconds(61)), 1);
  EXPECT_TRUE(ServeMainThreadUntil([] { return FetchedCharts() >= 7; }));

  designer.ApplyIntervalRefreshChoice(ChartsIntervalRefreshTypeNone);
  EXPECT_EQ(designer.RefreshButtonCaption(), u"Refresh Data"_s);
  EXPECT_FALSE(Engine::IntervalRefreshOf(FService, FDashboard));

  // A custom period that is no period is refused.
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormUpdateIntervalRefreshTimer(
    FService, FDashboard, ChartsIntervalRefreshTypeCustom, 0, ChartsIntervalRefreshTimeUnitSecond));
}

TEST(ChartsDashboardCaptions, IntervalTexts)
{
  struct TCase {
    TCMChartsIntervalRefreshType Type;
    int64_t Value;
    TCMChartsIntervalRefreshTimeUnit Unit;
    QString Text;
  };
  const TCase cases[] = {
    {ChartsIntervalRefreshTypeNone, 0, ChartsIntervalRefreshTimeUnitMinute, u""_s},
    {ChartsIntervalRefreshTypeMins5, 0, ChartsIntervalRefreshTimeUnitMinute, u"Every 5 Minutes"_s},
    {ChartsIntervalRefreshTypeMins30, 0, ChartsIntervalRefreshTimeUnitMinute, u"Every 30 Minutes"_s},
    {ChartsIntervalRefreshTypeHour1, 0, ChartsIntervalRefreshTimeUnitMinute, u"Every 1 Hour"_s},
    {ChartsIntervalRefreshTypeCustom, 1, ChartsIntervalRefreshTimeUnitHour, u"Every 1 Hour"_s},
    {ChartsIntervalRefreshTypeCustom, 2, ChartsIntervalRefreshTimeUnitSecond, u"Every 2 Seconds"_s},
    {ChartsIntervalRefreshTypeCustom, 0, ChartsIntervalRefreshTimeUnitMinute, u"Every 1 Minute"_s},
    {ChartsIntervalRefreshTypeCustom, 45, ChartsIntervalRefreshTimeUnitMinute, u"Every 45 Minutes"_s}};
  for (const TCase& test : cases)
    EXPECT_EQ(TChartsDashboardDesignForm::IntervalRefreshText(test.Type, test.Value, test.Unit), test.Text);
}

TEST_F(ChartsDashboard, DeletingPagesAsksFirstAndNeverEmptiesTheDashboard)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  int asked = 0;
  bool answer = false;
  designer.ConfirmDeletePages = [&](QWidget*, int) {
    ++asked;
    return answer;
  };
  QListWidget* list = designer.PageList();

  list->clearSelection();
  designer.DeletePage();
  EXPECT_EQ(asked, 0); // nothing selected: nothing asked, nothing passed

  list->item(1)->setSelected(true);
  designer.DeletePage();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(PageCount(), 2); // declined

  list->selectAll();
  answer = true;
  designer.DeletePage();
  EXPECT_EQ(PageCount(), 2); // the library keeps a page

  list->clearSelection();
  list->item(1)->setSelected(true);
  designer.DeletePage();
  EXPECT_EQ(PageCount(), 1);
  EXPECT_EQ(designer.PageInfoText(), u"Page 1 of 1"_s);

  // The library refuses a missing list.
  EXPECT_FALSE(LibDV::dv_removeDashboardPageDiagrams(designer.DVDashboardHandle(), 0));

  designer.NewPage();
  EXPECT_EQ(PageCount(), 2);
  EXPECT_EQ(designer.CurrentPageIndex(), 1);
  list->clearSelection();
  list->item(0)->setSelected(true);
  designer.DuplicatePage();
  ASSERT_EQ(PageCount(), 3);
  EXPECT_EQ(Engine::DVPageState(Page(1))->Objects.size(), Engine::DVPageState(Page(0))->Objects.size());
}

TEST_F(ChartsDashboard, PastedDashboardDataIsCheckedForItsFormatAndSize)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const TDeverirHandle dashboard = designer.DVDashboardHandle();
  const TDeverirHandle page = Page(1);
  const size_t before = Engine::DVPageState(page)->Objects.size();

  Engine::TDVObject text;
  text.Kind = TDashboardItemKind::Text;
  text.Rect = QRect(10, 10, 200, 40);
  text.Text = u"Pasted"_s;
  const QByteArray good = Engine::DashboardObjectsToClipboard({text});
  Engine::TDVObject foreignChart;
  foreignChart.Kind = TDashboardItemKind::Chart;
  foreignChart.Rect = QRect(10, 10, 200, 40);
  foreignChart.Chart = 987654321;
  const QByteArray chart = Engine::DashboardObjectsToClipboard({foreignChart});
  const QByteArray big(int(Engine::MaxDashboardClipboardSize) + 1, ' ');

  struct TCase {
    const char* Name;
    const void* Data;
    int64_t Size;
    bool Taken;
  };
  const QByteArray garbage("\x01\x02not json");
  const QByteArray otherFormat(R"({"format":"something_else","version":1,"items":[]})");
  const QByteArray badItem(
    R"({"format":"deverir_dashboard","version":1,"items":[{"kind":7,"x":1,"y":1,"width":5,"height":5}]})");
  const TCase cases[] = {{"nil", nullptr, 10, false},
                         {"empty", good.constData(), 0, false},
                         {"negative size", good.constData(), -1, false},
                         {"garbage", garbage.constData(), garbage.size(), false},
                         {"another format", otherFormat.constData(), otherFormat.size(), false},
                         {"unknown kind", badItem.constData(), badItem.size(), false},
                         {"too big", big.constData(), big.size(), false},
                         {"truncated", good.constData(), good.size() / 2, false},
                         {"chart of another workspace", chart.constData(), chart.size(), false},
                         {"dashboard objects", good.constData(), good.size(), true}};
  for (const TCase& test : cases)
    EXPECT_EQ(LibDV::dv_pasteDashboardObjectsToDiagram(dashboard, page, test.Data, test.Size, 0) != 0, test.Taken)
      << test.Name;
  const auto after = Engine::DVPageState(page);
  ASSERT_EQ(after->Objects.size(), before + 1);
  EXPECT_EQ(after->Objects.back().Text, u"Pasted"_s);

  // Plain text pastes as a text object; blank text does not.
  EXPECT_TRUE(LibDV::dv_pasteTextToDiagram(dashboard, page, "Note", 0));
  EXPECT_FALSE(LibDV::dv_pasteTextToDiagram(dashboard, page, "  ", 0));
  // A paste path is only made for a plain extension.
  char* path = nullptr;
  EXPECT_FALSE(LibDV::dv_obtainPasteImagePath(dashboard, page, "../../x", &path));
  ASSERT_TRUE(LibDV::dv_obtainPasteImagePath(dashboard, page, "png", &path));
  EXPECT_TRUE(QString::fromUtf8(path).endsWith(u".png"_s));
  LibDV::dv_freeString(path);
}

TEST_F(ChartsDashboard, TheDesignersPasteHandsOverOnlyDashboardDataOfABoundedSize)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  designer.SetCurrentPage(1);
  const TDeverirHandle page = Page(1);
  auto count = [&] { return Engine::DVPageState(page)->Objects.size(); };
  auto paste = [&](QMimeData* mime) {
    QGuiApplication::clipboard()->setMimeData(mime);
    designer.PasteFromClipboard(false);
  };
  Engine::TDVObject text;
  text.Kind = TDashboardItemKind::Text;
  text.Rect = QRect(10, 10, 200, 40);
  text.Text = u"Objects"_s;
  size_t expected = count();

  // The private format wins over the text beside it.
  auto* both = new QMimeData();
  both->setData(u"deverir_dashboard"_s, Engine::DashboardObjectsToClipboard({text}));
  both->setText(u"plain"_s);
  paste(both);
  ASSERT_EQ(count(), ++expected);
  EXPECT_EQ(Engine::DVPageState(page)->Objects.back().Text, u"Objects"_s);

  // An oversized or empty block under the private name is not handed over, nor is the text.
  auto* big = new QMimeData();
  big->setData(u"deverir_dashboard"_s, QByteArray(int(Engine::MaxDashboardClipboardSize) + 1, '{'));
  big->setText(u"plain"_s);
  paste(big);
  auto* empty = new QMimeData();
  empty->setData(u"deverir_dashboard"_s, QByteArray());
  paste(empty);
  EXPECT_EQ(count(), expected);

  // Image files: only PNG, BMP and JPEG, in any letter case.
  QTemporaryDir folder;
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(folder.filePath(u"logo.PNG"_s), "PNG"));
  ASSERT_TRUE(image.save(folder.filePath(u"anim.gif"_s), "PNG"));
  auto* gif = new QMimeData();
  gif->setUrls({QUrl::fromLocalFile(folder.filePath(u"anim.gif"_s))});
  paste(gif);
  EXPECT_EQ(count(), expected);
  auto* png = new QMimeData();
  png->setUrls({QUrl::fromLocalFile(folder.filePath(u"logo.PNG"_s))});
  paste(png);
  ASSERT_EQ(count(), ++expected);
  EXPECT_EQ(Engine::DVPageState(page)->Objects.back().Kind, TDashboardItemKind::Image);

  auto* plain = new QMimeData();
  plain->setText(u"Just text"_s);
  paste(plain);
  ASSERT_EQ(count(), ++expected);
  EXPECT_EQ(Engine::DVPageState(page)->Objects.back().Text, u"Just text"_s);

  // A copy of this dashboard puts both forms on the clipboard; one of another dashboard nothing.
  QGuiApplication::clipboard()->clear();
  const QByteArray data = Engine::DashboardObjectsToClipboard({text});
  struct {
    int32_t Size;
    const char* Data;
    const char* Text;
  } copied{int32_t(data.size()), data.constData(), "Objects"};
  designer.OnChartsObjectCopied(nullptr, u"ChartsObjectCopied"_s, FDashboard + 1, &copied, nullptr);
  QCoreApplication::processEvents();
  const QMimeData* untouched = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(!untouched || !untouched->hasFormat(u"deverir_dashboard"_s));
  designer.OnChartsObjectCopied(nullptr, u"ChartsObjectCopied"_s, FDashboard, &copied, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(u"deverir_dashboard"_s), data);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Objects"_s);
}

TEST_F(ChartsDashboard, SelectedObjectsAlignDistributeAndStack)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const TDeverirHandle page = Page(0);
  const auto objects = Engine::DVPageState(page)->Objects;
  // The three charts of the bottom row: x 20, 440, 760.
  const std::vector<TDeverirHandle> row = {objects[4].Handle, objects[5].Handle, objects[6].Handle};
  Engine::SelectDVObjects(page, row);
  EXPECT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 3);
  EXPECT_EQ(LibDV::dv_getRepresentedObjectFromSelectedDashboardObjectAtIndexFromDiagram(page, 0), objects[4].Chart);

  auto rectOf = [&](TDeverirHandle handle) {
    const auto state = Engine::DVPageState(page);
    for (const auto& object : state->Objects)
      if (object.Handle == handle)
        return object.Rect;
    return QRect();
  };
  designer.acAlignTop->trigger();
  for (const TDeverirHandle handle : row)
    EXPECT_EQ(rectOf(handle).top(), 430);
  designer.acAlignBottom->trigger();
  for (const TDeverirHandle handle : row)
    EXPECT_EQ(rectOf(handle).bottom(), 430 + 350 - 1);
  designer.acDistributeHorizontally->trigger();
  // Outer ones stay, the middle one sits with equal gaps: (1240 - 1200) / 2 = 20.
  EXPECT_EQ(rectOf(row[0]).left(), 20);
  EXPECT_EQ(rectOf(row[1]).left(), 20 + 400 + 20);
  EXPECT_EQ(rectOf(row[2]).left(), 760);
  designer.acBringToBack->trigger();
  EXPECT_EQ(Engine::DVPageState(page)->Objects.front().Handle, row[0]);
  designer.acBringToFront->trigger();
  EXPECT_EQ(Engine::DVPageState(page)->Objects.back().Handle, row[2]);
  designer.acDeleteObjects->trigger();
  EXPECT_EQ(Engine::DVPageState(page)->Objects.size(), objects.size() - 3);
}

TEST_F(ChartsDashboard, TheParameterDialogChangesAParameterAndItsChartsComputeAgain)
{
  OpenDesigner();
  TDeverirHandle region = 0;
  TDeverirHandle revenue = 0;
  for (int32_t index = 0; index < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService); ++index) {
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(FService, index);
    if (CCDeverir->chartsWorkspaceFormObtainChartName(FService, chart) == u"Revenue in Region"_s)
      revenue = chart;
  }
  TDeverirHandle parameters = 0;
  LibCC::chartsWorkspaceFormObtainParameters(FContext.Handle(), FService, 1, 1, &parameters);
  for (int64_t index = 0; index < LibCC::ptrVectorCount(parameters); ++index) {
    const TDeverirHandle parameter = LibCC::ptrVectorItem(parameters, index);
    if (Engine::ReadText(parameter, Engine::ParameterProp::Name) == u"Region"_s)
      region = parameter;
  }
  LibCC::ptrVectorFree(parameters);
  ASSERT_NE(region, 0u);
  ASSERT_NE(revenue, 0u);
  const QByteArray before = Engine::ChartSceneJson(FService, revenue);

  // The panel's current value, typed as a user types it; Enter is left to OK.
  const auto type = [](TChartsParameterForm& dialog, const QString& text) {
    const auto pane = Engine::ParameterEditPaneOf(dialog.NewParameterHandle());
    auto* value = qobject_cast<TControlEdit*>(dialog.ControlFrame()->findControl(pane->NodeOf(u"Current value"_s)));
    EXPECT_TRUE(value);
    if (!value)
      return QString();
    const QString shown = value->Edit()->text();
    value->Edit()->selectAll();
    QTest::keyClicks(value->Edit(), text);
    return shown;
  };
  TDeverirHandle copy = 0;
  {
    // A value the parameter does not allow is refused, named in the panel, and the dialog stays
    // with its copy; the next OK takes the value shown again.
    TChartsParameterForm dialog;
    dialog.PrepareShow(FService, region, true);
    copy = dialog.NewParameterHandle();
    EXPECT_EQ(dialog.windowTitle(), u"Region"_s);
    EXPECT_EQ(type(dialog, u"Atlantis"_s), u"Europe"_s);
    dialog.btOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.btOK->isEnabled());
    EXPECT_EQ(Engine::OpenParameterEdits(), 1u);
    EXPECT_TRUE(Engine::ParameterEditPaneOf(dialog.NewParameterHandle())->Message().contains(u"Current value"_s));
    EXPECT_EQ(Engine::ReadText(region, Engine::ParameterProp::CurrentValue), u"Europe"_s);
  }
  EXPECT_EQ(Engine::OpenParameterEdits(), 0u); // discarded with the dialog, its copy freed
  EXPECT_FALSE(Engine::ObjectExists(copy));

  ClearFetched();
  TChartsParameterForm dialog;
  dialog.PrepareShow(FService, region, false);
  EXPECT_EQ(dialog.windowTitle(), u"Edit Parameter"_s);
  type(dialog, u"Africa"_s);
  copy = dialog.NewParameterHandle();
  dialog.btOK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Engine::OpenParameterEdits(), 0u);
  EXPECT_FALSE(Engine::ObjectExists(copy));
  EXPECT_EQ(Engine::ReadText(region, Engine::ParameterProp::CurrentValue), u"Africa"_s);
  // The chart filtered by the parameter computes again, with another result.
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    const std::lock_guard lock(FetchedLock);
    return Fetched.contains(revenue);
  }));
  EXPECT_NE(Engine::ChartSceneJson(FService, revenue), before);

  // The dialog in both themes: its background follows the theme and its texts stand out.
  TChartsParameterForm shown;
  shown.PrepareShow(FService, region, false);
  shown.resize(480, 360);
  const auto pictures = ShootInBothThemes(&shown, u"control-panels"_s, u"parameter-dialog"_s);
  ASSERT_FALSE(pictures[0].isNull());
  // The bottom strip's left end, left of its buttons.
  const QPoint corner(3, pictures[0].height() - 3);
  EXPECT_GT(pictures[0].pixelColor(corner).lightness(), 180);
  EXPECT_LT(pictures[1].pixelColor(corner).lightness(), 100);
  for (const QImage& picture : pictures)
    EXPECT_GT(InkContrast(picture, picture.rect(), picture.pixelColor(corner)), 3.0);
}

// "New Parameter": the dialog edits a copy with a free name; OK adds the parameter with the name,
// data type, value and remarks typed, and refuses a taken name or a value of another type, saying
// why, while the dialog stays open with its copy.
TEST_F(ChartsDashboard, TheParameterDialogAddsANewParameter)
{
  OpenDesigner();
  const auto parameterNamed = [this](const QString& name) {
    TDeverirHandle found = 0;
    TDeverirHandle parameters = 0;
    LibCC::chartsWorkspaceFormObtainParameters(FContext.Handle(), FService, 1, 1, &parameters);
    for (int64_t index = 0; index < LibCC::ptrVectorCount(parameters); ++index)
      if (Engine::ReadText(LibCC::ptrVectorItem(parameters, index), Engine::ParameterProp::Name) == name)
        found = LibCC::ptrVectorItem(parameters, index);
    LibCC::ptrVectorFree(parameters);
    return found;
  };
  Engine::ForgetUnavailableCalls();
  TChartsParameterForm dialog;
  dialog.PrepareShow(FService, 0, false);
  EXPECT_EQ(dialog.windowTitle(), u"New Parameter"_s);
  ASSERT_NE(dialog.NewParameterHandle(), 0u);
  EXPECT_TRUE(dialog.btOK->isEnabled());
  const auto pane = Engine::ParameterEditPaneOf(dialog.NewParameterHandle());
  ASSERT_TRUE(pane);
  const auto edit = [&](const QString& caption) {
    return qobject_cast<TControlEdit*>(dialog.ControlFrame()->findControl(pane->NodeOf(caption)));
  };
  const auto type = [&](const QString& caption, const QString& text) {
    TControlEdit* control = edit(caption);
    ASSERT_TRUE(control) << caption.toStdString();
    control->Edit()->selectAll();
    QTest::keyClicks(control->Edit(), text);
    QTest::keyClick(control->Edit(), Qt::Key_Tab);
  };
  ASSERT_TRUE(edit(u"Name"_s));
  EXPECT_EQ(edit(u"Name"_s)->Edit()->text(), u"Parameter 1"_s) << "a free name to start from";
  auto* dataType =
    qobject_cast<TControlComboBox*>(dialog.ControlFrame()->findControl(pane->NodeOf(u"Data type"_s)));
  ASSERT_TRUE(dataType);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return dataType->Combo()->count() == 2; }));

  const struct {
    const char* Name;
    const char* Value;
    const char* Refusal; // empty: added
  } cases[] = {
    {"Region", "", "exists already"},
    {"Maximum Amount", "many", "not allowed"},
    {"Maximum Amount", "250", ""},
  };
  dataType->Combo()->setCurrentIndex(1); // Number
  emit dataType->Combo()->activated(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + std::string(" = ") + c.Value);
    type(u"Name"_s, QString::fromUtf8(c.Name));
    type(u"Current value"_s, QString::fromUtf8(c.Value));
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      return Engine::ReadText(dialog.NewParameterHandle(), Engine::ParameterProp::Name) == QString::fromUtf8(c.Name);
    }));
    dialog.btOK->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return dialog.btOK->isEnabled() || dialog.result() == QDialog::Accepted; }));
    if (*c.Refusal) {
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(pane->Message().contains(QString::fromUtf8(c.Refusal))) << pane->Message().toStdString();
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
  }
  const TDeverirHandle added = parameterNamed(u"Maximum Amount"_s);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(Engine::ReadText(added, Engine::ParameterProp::CurrentValue), u"250"_s);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(added, Engine::ParameterProp::DataType),
            int32_t(Engine::TChartsFieldType::Double));
  EXPECT_EQ(Engine::OpenParameterEdits(), 0u);
  EXPECT_TRUE(Engine::UnavailableCallsNoted().empty());
}

TEST(DVWorkspaceLinks, OnlyWebAddressesOpen)
{
  const std::pair<QString, bool> cases[] = {{u"http://example.com/a"_s, true},
                                            {u"HTTPS://example.com"_s, true},
                                            {u"file:///etc/passwd"_s, false},
                                            {u"javascript:alert(1)"_s, false},
                                            {u"mailto:someone@example.com"_s, false},
                                            {u"/usr/bin/xterm"_s, false},
                                            {u"http://"_s, false},
                                            {u""_s, false}};
  for (const auto& [url, openable] : cases)
    EXPECT_EQ(IsOpenableDashboardURL(url), openable) << url.toStdString();
  EXPECT_FALSE(OpenDashboardURL(nullptr));
  EXPECT_FALSE(OpenDashboardURL("file:///bin/sh"));
}

TEST_F(ChartsDashboard, WorkspaceCallbacksReachOnlyLiveWorkspacesAndHandCopies)
{
  TDVEditObjectPropertyInfo record;
  record.text = "Title";
  record.fontSize = 12;
  int edits = 0;
  FWorkspace->OnEditDiagramObjectProperty = [&](const TDVEditObjectPropertyInfo& info) {
    ++edits;
    EXPECT_EQ(info.fontSize, 12);
    const_cast<TDVEditObjectPropertyInfo&>(info).fontSize = 99;
  };
  QString opened;
  FWorkspace->OnOpenURL = [&](const char* url) { opened = QString::fromUtf8(url); };
  const TDeverirHandle handle = FWorkspace->VFContextHandle();

  EXPECT_TRUE(Engine::SendDashboardWorkspaceMessage(handle, 0, reinterpret_cast<uint64_t>(&record), nullptr));
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(record.fontSize, 12);
  Engine::SendDashboardWorkspaceMessage(handle, 3, reinterpret_cast<uint64_t>("https://example.com"), nullptr);
  EXPECT_EQ(opened, u"https://example.com"_s);
  Engine::SendDashboardWorkspaceMessage(handle, 9, 0, nullptr);
  Engine::SendDashboardWorkspaceMessage(handle, 1, 0, nullptr); // unassigned: nothing

  // Another object as the user pointer, and a freed workspace, are ignored.
  int other = 0;
  DVWorkspaceCallback(&other, 0, reinterpret_cast<uint64_t>(&record), nullptr);
  DVWorkspaceCallback(nullptr, 0, reinterpret_cast<uint64_t>(&record), nullptr);
  EXPECT_EQ(edits, 1);
  FWorkspace = std::make_unique<TDVWorkspace>(nullptr, handle);
  EXPECT_TRUE(Engine::IsDashboardWorkspace(handle));
}

} // namespace
