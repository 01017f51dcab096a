// The chart designer tab against the real core-library and view-library stand-ins and the sample
// workspace, opened through the workspace window's design tabs: every chart drawn from exactly
// its data (PNGs under the build folder), the chart-type strip redrawing the chart, exports
// through the facade, the error bar, and the tab's clean-up (a tab closed before it was shown,
// observers removed before tear-down).
#include "chart/ChartsChartDesign.h"
#include "chart/CollectionPanel.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "engine/VFView.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "startup/EngineCallbacks.h"
#include "startup/FormWorkerMarks.h"
#include "theme/NotificationBar.h"
#include "theme/ThemedButton.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "EngineChartScene.h"
#include "EngineChartsFormService.h"
#include "EngineConnections.h"
#include "EngineDiagrams.h"

#include "../forms/FormsFixture.h"
#include "support/FacadeContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

QString SamplePath()
{
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../samples/Sales.qbi"_s);
}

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
// against its database and turned into a display list.
QByteArray ExpectedSceneJson(TDeverirHandle service, TDeverirHandle chart)
{
  const auto found = std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(service));
  if (!found)
    return {};
  const Engine::TChartDataRequest request = found->ChartDataRequest(chart);
  Engine::TChartData data;
  if (request.Error.isEmpty()) {
    Engine::TConnectionExecutor executor;
    const QString error = executor.Open(request.Connection);
    data = error.isEmpty() ? Engine::ComputeChartData(executor, request.Query) : Engine::TChartData{};
    data.Error = error.isEmpty() ? data.Error : error;
  } else {
    data.Error = request.Error;
  }
  TCMChartsChart wrapper;
  wrapper.setCCHandle(chart);
  int type = 0;
  {
    const TCMReadAccess access(wrapper);
    type = wrapper.ChartType();
  }
  return Engine::SceneToJson(
    Engine::BuildChartScene(type, CCDeverir->chartsWorkspaceFormObtainChartName(service, chart), data));
}

class ChartDesigner : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    LoadLibVF();
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    RegisterVFCallback();
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    LibCC::registerCallbacks(&EngineCallbackSet());
    RegisterChartsObjectTypeRows();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    if (!ImageCollection16x16) {
      InitializeImageCollections();
      FOwnImages = true;
    }
    FSavedQuit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override
  {
    delete FWindow;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FormsFixture::TearDown();
    SetMessagePresenter({});
    UnregisterChartsObjectTypeRows();
    CONotificationCenter = nullptr;
    FCenter.reset();
    if (FOwnImages)
      FinalizeImageCollections();
    UnloadLibVF();
    QGuiApplication::setQuitOnLastWindowClosed(FSavedQuit);
  }

  // The workspace window with the file open and its object list filled.
  void OpenWorkspace(const QString& path)
  {
    FWindow = OpenNewWorkspaceForm(true, QString(), false);
    ASSERT_TRUE(FWindow);
    FWindow->OpenWorkspaceFile(path, 0, false);
    ASSERT_TRUE(WaitUntil([this] { return !FWindow->IsPreparingWorkspace(); }));
  }
  TDeverirHandle Service() const { return FWindow->CSFormHandle(); }
  QList<TDeverirHandle> Charts() const
  {
    QList<TDeverirHandle> charts;
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service()); ++i)
      charts.append(CCDeverir->chartsWorkspaceFormObtainChart(Service(), i));
    return charts;
  }

  // Opens the chart through the window's design tab and waits until its open chain has ended.
  TChartsChartDesignForm* OpenChart(TDeverirHandle chart)
  {
    FWindow->OpenChartObject(chart);
    TChartsChartDesignForm* found = nullptr;
    for (int index = 1; index < FWindow->Tabs()->Count(); ++index)
      if (auto* tab = qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)))
        if (tab->ObjectHandle() == chart)
          found = tab->findChild<TChartsChartDesignForm*>();
    if (!found)
      return nullptr;
    if (!WaitUntil([found] { return found->IsOpened(); }))
      return nullptr;
    return found;
  }

  static TDeverirHandle DiagramOf(TChartsChartDesignForm* form)
  {
    return form->VFView() ? Engine::ViewControlState(form->VFView()->VFControlHandle())->Diagram : 0;
  }

  TFacadeContext FContext;
  std::unique_ptr<TCONotificationCenter> FCenter;
  TChartsWorkspaceDesignForm* FWindow = nullptr;
  QStringList FBoxes;
  bool FOwnImages = false;
  bool FSavedQuit = true;
};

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
      EXPECT_EQ(form->ChartTypePanel()->Item(i)->isChecked(), form->ChartTypePanel()->Value(i) == form->CurrentChartType());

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
  for (const TCase& step : {TCase{Engine::ChartsChartPie, "slice"}, TCase{Engine::ChartsChartTable, "cell"},
                            TCase{original, nullptr}}) {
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
    }
    const QImage after = form->VFView()->grab().toImage();
    if (step.Type != original) {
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

TEST_F(ChartDesigner, TheFacadeExportsTheChartAsValidPdfPngJpgAndSvg)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  ASSERT_TRUE(WaitUntil([&] { return CCDeverir->chartsWorkspaceFormCanPrintObject(Service(), chart); }));
  // A data source is no chart: nothing to print.
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart);
  EXPECT_FALSE(CCDeverir->chartsWorkspaceFormCanPrintObject(Service(), source));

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

TEST_F(ChartDesigner, AnErrorOfTheDataSourceShowsInTheErrorBarBelowTheChartWithItsMessage)
{
  // The sample with its database gone: the chart's data cannot be read.
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Sales.qbi"_s);
  ASSERT_TRUE(QFile::copy(SamplePath(), path));
  OpenWorkspace(path);
  const TDeverirHandle chart = Charts().first();
  TChartsChartDesignForm* form = OpenChart(chart);
  ASSERT_TRUE(form);
  // The chart's view says it in place of the chart; the core library hands the message to the
  // workspace window as an error-bar response, not as a box.
  ASSERT_TRUE(WaitUntil([&] { return Engine::DiagramSceneJson(DiagramOf(form)).contains("Sales.sqlite"); }));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  const QString message = u"The database file Sales.sqlite does not exist."_s;

  // As the workspace window hands the core library's response on: the message, its link and
  // its actions; the list is the tab's own copy.
  {
    const QList<TChartsChartDesignForm::TErrorBarAction> actions{{u"Retry"_s, 0}, {u"Close"_s, 0}};
    form->UpdateNotificationBarError(message, u"https://example.invalid/help"_s, u"Learn More"_s, &actions);
  }
  EXPECT_TRUE(form->ErrorBarPanel()->isVisible());
  EXPECT_EQ(form->NotificationBarError()->Message(), message);
  ASSERT_EQ(form->NotificationBarError()->Buttons().size(), 2);
  // Directly below the chart, above the other bars.
  auto* layout = form->DiagramPanel()->parentWidget()->layout();
  EXPECT_EQ(layout->indexOf(form->ErrorBarPanel()), layout->indexOf(form->DiagramPanel()) + 1);
  form->grab().toImage().save(OutputFolder() + u"/error-bar.png"_s);

  // A button without an action only hides the bar; an empty message leaves it hidden.
  form->NotificationBarError()->Buttons().first()->click();
  EXPECT_FALSE(form->ErrorBarPanel()->isVisible());
  form->UpdateNotificationBarError(QString(), QString(), QString(), nullptr);
  EXPECT_FALSE(form->ErrorBarPanel()->isVisible());
  EXPECT_TRUE(form->NotificationBarError()->Buttons().isEmpty());
  form->UpdateNotificationBarError(message, QString(), QString(), nullptr);
  EXPECT_TRUE(form->ErrorBarPanel()->isVisible());
  form->CloseNotificationBarError();
  EXPECT_FALSE(form->ErrorBarPanel()->isVisible());
}

TEST_F(ChartDesigner, ATabClosedBeforeItWasShownLeavesNoWorkerWaitingAndNoObserver)
{
  OpenWorkspace(SamplePath());
  const TDeverirHandle chart = Charts().first();
  const TDeverirHandle diagram = CCDeverir->chartsWorkspaceFormObtainDiagram(Service(), chart);
  ASSERT_NE(diagram, 0u);
  auto* form = new TChartsChartDesignForm(FWindow);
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
  CONotificationCenter->postNotification(u"ChartsChartCompatibleStateChanged"_s, chart, reinterpret_cast<void*>(uintptr_t(1)));
  ASSERT_TRUE(WaitUntil([form] { return form->CompatibleBarPanel()->isVisible(); }));
  CONotificationCenter->postNotification(u"ChartsChartCompatibleStateChanged"_s, chart, nullptr);
  ASSERT_TRUE(WaitUntil([form] { return form->CompatibleBarPanel()->isHidden(); }));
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
        &TNotificationTarget::HandlerTable(), {TNotificationHandlerTable::Entry<TCounter, &TCounter::OnFetched>("OnFetched")});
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

} // namespace
