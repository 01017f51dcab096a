// The dashboard designer's tools on the sample workspace: page thumbnails that follow the pages,
// the chart list and its insertion, the shape picker and the insertion modes, in-place text
// editing through the dashboard library, the auto-refresh menu and the custom refresh interval, the
// status bar's refresh time, the view settings; and the shared pieces beside it: smooth wheel
// scrolling and the parameter list and completion.
#include "services/EngineChartsFormService.h"
#include "store/EngineControls.h"
#include "scene/EngineDashboard.h"
#include "model/EngineChartsWorkspace.h"
#include "scene/EngineViews.h"
#include "controls/ControlFrame.h"
#include "controls/ControlWidgets.h"
#include "core/DeverirThreadCenter.h"
#include "editor/EEAutoCompleteMemo.h"
#include "model/CONotificationCenter.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFRequestCallback.h"
#include "engine/VFView.h"
#include "forms/BaseForm.h"
#include "forms/FormPlacement.h"
#include "icons/ImageCollections.h"
#include "forms/VTFilterFrame.h"
#include "core/DeverirOptions.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/ChartTypeNames.h"
#include "platform/DeverirRegistry.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMChartsParameter.h"
#include "model/CMTimeTexts.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "model/CMObjectType.h"
#include "chart/ChartsChartRelations.h"
#include "widgets/InfoPageControlFrame.h"
#include "widgets/InfoPage.h"
#include "widgets/ChartsHeaderInfoPanel.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "src/workspace/DashboardViewPoints.h"
#include "shell/FeatureTourCatalogue.h"
#include "support/EditorLibrarySuite.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/ImageCollectionsInUse.h"
#include "support/MenuItems.h"
#include "support/ContrastShots.h"
#include "support/RecordingDesignerHost.h"
#include "support/SampleWorkspace.h"
#include "support/ThemePictures.h"
#include "support/ScopedEntry.h"
#include "support/ScreenScale.h"
#include "support/Waiting.h"
#include "theme/NotificationBar.h"
#include "theme/ThemedControls.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/DashboardChartListPane.h"
#include "ChartListRows.h"
#include "workspace/ChartsDashboardPageContainer.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsDashboardSelectItemForm.h"
#include "workspace/ChartsParameterTree.h"
#include "workspace/ChartsSmoothScroll.h"
#include "workspace/CustomIntervalRefreshPopupEditForm.h"
#include "workspace/DVWorkspace.h"

#include "services/EngineDashboardRefresh.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSet>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QImageReader>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <QTimer>

#include "forms/ReadOnlyNote.h"
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;
using Engine::TDashboardItemKind;

namespace {

std::vector<Engine::TDVObject> ObjectsOfKind(TDeverirHandle page, TDashboardItemKind kind)
{
  std::vector<Engine::TDVObject> objects;
  const auto state = Engine::DVPageState(page);
  for (const Engine::TDVObject& object : state->Objects)
    if (object.Kind == kind)
      objects.push_back(object);
  return objects;
}

// The pages of the sample's first dashboard as its file writes them.
QJsonArray SamplePages()
{
  QFile file(SamplePath());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QJsonDocument::fromJson(file.readAll())[u"dashboards"_s][0][u"pages"_s].toArray();
}

class ChartsDashboardDesigner : public testing::Test {
protected:
  // The chart list opened with the designer's Add Chart button; its pane.
  static TDashboardChartListPane* OpenChartList(TChartsDashboardDesignForm& designer)
  {
    designer.AddChartButton()->click();
    return designer.ChartListPane();
  }
  // The program's notification center until the returned guard goes, with the charts' wrappers
  // registered while it lasts when withRows; the designer goes before the center.
  auto UseNotificationCenter(bool withRows)
  {
    auto center = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = center.get();
    if (withRows)
      RegisterChartsObjectTypeRows();
    return qScopeGuard([this, withRows, center = std::move(center)]() mutable {
      FDesigner.reset();
      CONotificationCenter = nullptr;
      if (withRows)
        UnregisterChartsObjectTypeRows();
      center.reset();
    });
  }
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    DeverirThreadCenter = FThreads.get();
    LoadLibVF();
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    RegisterVFCallback();
    LoadLibDV();
    ASSERT_EQ(LibDVLoadState(), lsLoaded);
    FService = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(FService, SamplePath(), 0);
    CCDeverir->openFormService(FService);
    ASSERT_TRUE(CCDeverir->designFormFetch(FService));
    FDashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(FService, 0);
    FWorkspace = std::make_unique<TDVWorkspace>(nullptr, CCDeverir->chartsWorkspaceObtainDVContext(FService));
  }
  void TearDown() override
  {
    if (ChartsDashboardPresentForm) {
      delete ChartsDashboardPresentForm;
      // The core library's copy of the presented dashboard ends on a worker that starts only once
      // the answer of the worker that made it came back to the main thread; a copy left over
      // would be a later test's.
      EXPECT_TRUE(ServeMainThreadUntil([] { return Engine::PresentationCopies() == 0; }));
      FThreads->WaitThreadsTerminate();
    }
    FDesigner.reset();
    FWorkspace.reset();
    Engine::StopIntervalRefreshes(FService);
    CCDeverir->deleteFormService(FService);
    UnloadLibDV();
    UnloadLibVF();
    FThreads.reset();
    DeverirThreadCenter = nullptr;
  }

  // The designer on the sample dashboard, shown, with the workspace's editing events routed to
  // it as the workspace window routes them to its active designer.
  TChartsDashboardDesignForm& OpenDesigner()
  {
    FDesigner = std::make_unique<TChartsDashboardDesignForm>(nullptr, FHost);
    FDesigner->ConfirmDeletePages = [](QWidget*, int) { return true; };
    FDesigner->PrepareShow(FWorkspace.get(), FService, FDashboard);
    FWorkspace->OnEditDiagramObjectProperty = [this](const TDVEditObjectPropertyInfo& info) {
      FDesigner->ShowEditorCallback(info);
    };
    FWorkspace->OnEndEditDiagramObjectProperty = [this] { FDesigner->EndShowEditor(); };
    FWorkspace->OnDiagramModeEnd = [this](int32_t mode, void* point) { FDesigner->DiagramModeEnd(mode, point); };
    // The cases read the page where the page fitted to the view lies.
    StoreDashboardZoomFit(true);
    FDesigner->resize(1400, 860);
    FDesigner->show();
    // The cases start once the preparation's worker is done.
    EXPECT_TRUE(ServeMainThreadUntil([this] { return !FDesigner->IsPreparing(); }));
    QCoreApplication::processEvents();
    return *FDesigner;
  }

  TDeverirHandle Page(int index) const
  {
    return LibDV::dv_obtainPageDiagramAtIndex(FDesigner->DVDashboardHandle(), index);
  }
  int PageCount() const { return LibDV::dv_obtainPageDiagramsCount(FDesigner->DVDashboardHandle()); }

  // Every thumbnail previews the page of its place.
  void ExpectThumbnailsFollowPages()
  {
    const QList<TPageContainer*> containers = FDesigner->PageContainers();
    ASSERT_EQ(containers.size(), PageCount());
    for (int index = 0; index < PageCount(); ++index) {
      ASSERT_TRUE(containers[index]) << index;
      EXPECT_TRUE(containers[index]->IsPreviewing()) << index;
      EXPECT_EQ(containers[index]->DiagramHandle(), Page(index)) << index;
      EXPECT_EQ(FDesigner->PageList()->item(index)->text(), QString::number(index + 1) + u" "_s);
    }
  }

  TFacadeContext FContext;
  std::unique_ptr<TDeverirThreadCenter> FThreads = std::make_unique<TDeverirThreadCenter>();
  TDeverirHandle FService = 0;
  TDeverirHandle FDashboard = 0;
  std::unique_ptr<TDVWorkspace> FWorkspace;
  TRecordingDesignerHost FHost;
  std::unique_ptr<TChartsDashboardDesignForm> FDesigner;
};

// The preparation's worker leaves the window serving its events: the caption says "Preparing - "
// before the dashboard's name and the design controls wait; when it ends the caption is the name
// alone, the controls are back and the auto-refresh menu holds the core library's choices.
TEST_F(ChartsDashboardDesigner, PreparationRunsOnAWorkerWhileTheWindowGoesOnServingItsEvents)
{
  const QString name = CCDeverir->chartsWorkspaceFormObtainDashboardName(FService, FDashboard);
  ASSERT_FALSE(name.isEmpty());
  FDesigner = std::make_unique<TChartsDashboardDesignForm>(nullptr, FHost);
  QStringList captions;
  QObject::connect(FDesigner.get(), &QWidget::windowTitleChanged,
                   [&captions](const QString& caption) { captions << caption; });
  FDesigner->PrepareShow(FWorkspace.get(), FService, FDashboard);
  EXPECT_EQ(FDesigner->windowTitle(), u"Preparing - "_s + name);
  EXPECT_TRUE(FDesigner->IsPreparing());
  EXPECT_FALSE(FDesigner->DesignControlsEnabled());
  FDesigner->resize(1400, 860);
  FDesigner->show();

  int ticksWhilePreparing = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhilePreparing += FDesigner->IsPreparing() ? 1 : 0; });
  ticker.start(0);
  ASSERT_TRUE(ServeMainThreadUntil([this] { return !FDesigner->IsPreparing(); }));
  ticker.stop();
  EXPECT_GT(ticksWhilePreparing, 0);
  EXPECT_EQ(FDesigner->windowTitle(), name);
  EXPECT_EQ(captions, QStringList({u"Preparing - "_s + name, name}));
  EXPECT_TRUE(FDesigner->DesignControlsEnabled());
  const auto* autoRefresh = FDesigner->findChild<QMenu*>(u"PopupMenuAutoRefresh"_s);
  ASSERT_TRUE(autoRefresh);
  EXPECT_FALSE(autoRefresh->actions().isEmpty());
}

// A designer closed while its preparation runs: the worker still ends and nothing comes back to
// the closed form.
TEST_F(ChartsDashboardDesigner, ADesignerClosedWhilePreparingLeavesNothingBehind)
{
  FDesigner = std::make_unique<TChartsDashboardDesignForm>(nullptr, FHost);
  FDesigner->PrepareShow(FWorkspace.get(), FService, FDashboard);
  ASSERT_TRUE(FDesigner->IsPreparing());
  FDesigner.reset();
  FThreads->WaitThreadsTerminate();
  QCoreApplication::processEvents();
  DeverirThreadCenter->ServeSynchronize();
  QCoreApplication::processEvents();
}

TEST_F(ChartsDashboardDesigner, ThePropertyPanelEditsTheSelectedTextAndThePageAndUndoBringsThemBack)
{
  // The panel follows the engine's notices through the program's notification centre.
  TCONotificationCenter center(FContext.Handle());
  CONotificationCenter = &center;
  const auto forget = qScopeGuard([] { CONotificationCenter = nullptr; });
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TControlFrame* frame = designer.ControlFrame();
  ASSERT_TRUE(frame);
  // The panel waits hidden; the test shows it.
  EXPECT_FALSE(designer.ChartPropertiesPanel()->isVisible());
  designer.ChartPropertiesPanel()->show();
  const auto service = Engine::FindChartsWorkspaceService(FService);
  const auto pane = service->DashboardPane(FDashboard);
  EXPECT_EQ(qobject_cast<TControlScrollBox*>(frame->RootContainer())->CCHandle(), pane->Root());
  const auto settle = [] {
    Engine::WaitControlNotices(10000);
    DeverirThreadCenter->ServeSynchronize();
    QCoreApplication::processEvents();
  };
  const auto widget = [&](const QString& caption) { return frame->findControl(pane->NodeOf(caption)); };

  // Selecting the text item on the page brings its settings into the panel.
  const Engine::TDVObject text = ObjectsOfKind(Page(0), TDashboardItemKind::Text).front();
  Engine::SelectDVObjects(Page(0), {text.Handle});
  settle();
  auto* size = qobject_cast<TControlSpinEdit*>(widget(u"Font size"_s));
  ASSERT_TRUE(size);
  const QImage before = designer.VFView()->grab().toImage();
  size->SetValue(36);
  frame->postPendingChanges();
  settle();
  EXPECT_EQ(ObjectsOfKind(Page(0), TDashboardItemKind::Text).front().TextLook.FontSize, 36);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return designer.VFView()->grab().toImage() != before; }));

  // Typed text is held until Enter.
  auto* note = qobject_cast<TControlEdit*>(widget(u"Page note"_s));
  ASSERT_TRUE(note);
  note->Edit()->setFocus();
  note->Edit()->selectAll();
  QTest::keyClicks(note->Edit(), u"Highlights"_s);
  EXPECT_EQ(frame->PendingChangeControl(), note);
  QTest::keyClick(note->Edit(), Qt::Key_Return);
  EXPECT_EQ(Engine::DVPageState(Page(0))->Note, u"Highlights"_s);

  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(FService));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(FService));
  settle();
  EXPECT_EQ(ObjectsOfKind(Page(0), TDashboardItemKind::Text).front().TextLook.FontSize, 0);
  EXPECT_EQ(qobject_cast<TControlSpinEdit*>(widget(u"Font size"_s))->Value(), 0);
  EXPECT_EQ(qobject_cast<TControlEdit*>(widget(u"Page note"_s))->Edit()->text(), Engine::DVPageState(Page(0))->Note);
  EXPECT_NE(Engine::DVPageState(Page(0))->Note, u"Highlights"_s);

  // A new interval reaches the refresh button's caption, and so does its undo.
  const QString caption = designer.RefreshButtonCaption();
  auto* interval = qobject_cast<TControlComboBox*>(widget(u"Interval refresh"_s));
  ASSERT_TRUE(interval);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return interval->Combo()->count() == 7; }));
  interval->Combo()->setCurrentIndex(int(ChartsIntervalRefreshTypeMins5));
  emit interval->Combo()->activated(int(ChartsIntervalRefreshTypeMins5));
  EXPECT_TRUE(
    ServeMainThreadUntil([&] { return designer.RefreshButtonCaption() == u"Refresh Data (Every 5 Minutes)"_s; }))
    << designer.RefreshButtonCaption().toStdString();
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(FService));
  EXPECT_TRUE(ServeMainThreadUntil([&] { return designer.RefreshButtonCaption() == caption; }));

  // Text still being typed reaches the page when the designer posts its pending changes (as a
  // save does first).
  note = qobject_cast<TControlEdit*>(widget(u"Page note"_s));
  ASSERT_TRUE(note);
  note->Edit()->setFocus();
  note->Edit()->selectAll();
  QTest::keyClicks(note->Edit(), u"Closing Remarks"_s);
  ASSERT_NE(Engine::DVPageState(Page(0))->Note, u"Closing Remarks"_s);
  designer.PostPendingChanges();
  EXPECT_EQ(Engine::DVPageState(Page(0))->Note, u"Closing Remarks"_s);
  // The designer leaves the centre before the centre goes.
  FDesigner.reset();
}

TEST_F(ChartsDashboardDesigner, ThePropertyPanelIsDrawnInBothThemes)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  ASSERT_TRUE(designer.ControlFrame());
  QWidget* panel = designer.ChartPropertiesPanel();
  panel->show();
  panel->resize(320, 600);
  const auto pictures = ShootInBothThemes(panel, u"control-panels"_s, u"dashboard-pane"_s);
  ASSERT_FALSE(pictures[0].isNull());
  // The background follows the theme, and the captions stand out from it in both.
  const QPoint corner(pictures[0].width() - 5, pictures[0].height() - 5);
  EXPECT_GT(pictures[0].pixelColor(corner).lightness(), 180);
  EXPECT_LT(pictures[1].pixelColor(corner).lightness(), 100);
  for (const QImage& picture : pictures)
    EXPECT_GT(InkContrast(picture, picture.rect(), picture.pixelColor(corner)), 3.0);
}

TEST_F(ChartsDashboardDesigner, ThePageViewTakesTheWindowsCursorsAndAsksForValuesInOneDialog)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TVFView* view = designer.VFView();
  ASSERT_TRUE(view->OnVFCursorToCursor);
  EXPECT_EQ(view->OnVFCursorToCursor(34).shape(), Qt::SizeVerCursor);
  ASSERT_TRUE(view->OnInputValue);
  // No labels: nothing is asked and nothing goes back.
  EXPECT_FALSE(view->OnInputValue(u"Title"_s, u"Message"_s, {}, {}, 0));
}

TEST_F(ChartsDashboardDesigner, PageThumbnailsFollowPagesAddedDeletedAndTheHiddenPane)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  ASSERT_EQ(PageCount(), 2);
  ExpectThumbnailsFollowPages();

  designer.NewPage();
  ASSERT_EQ(PageCount(), 3);
  ExpectThumbnailsFollowPages();
  EXPECT_EQ(designer.CurrentPageIndex(), 1);

  designer.PageList()->clearSelection();
  designer.PageList()->item(0)->setSelected(true);
  designer.DeletePage();
  ASSERT_EQ(PageCount(), 2);
  ExpectThumbnailsFollowPages();

  // Dragging thumbnail 0 to position 2 (below the second) moves its page to index 1.
  const TDeverirHandle first = Page(0);
  designer.PageList()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return Page(1) == first; }));
  EXPECT_EQ(designer.CurrentPageIndex(), 1);
  ExpectThumbnailsFollowPages();

  // With the pane hidden the thumbnails stop drawing, and start again when it comes back.
  designer.SetShowLeftPanel(false);
  for (TPageContainer* container : designer.PageContainers())
    EXPECT_FALSE(container->IsPreviewing());
  designer.SetShowLeftPanel(true);
  ExpectThumbnailsFollowPages();
}

TEST_F(ChartsDashboardDesigner, TheChartListOffersTheWorkspacesChartsAndAddsTheChosenOneToThePage)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  EXPECT_FALSE(designer.ChartListVisible());
  designer.AddChartButton()->click();
  ASSERT_TRUE(designer.ChartListVisible());

  std::set<QString> expected;
  const int32_t charts = CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FService);
  for (int32_t index = 0; index < charts; ++index)
    expected.insert(CCDeverir->chartsWorkspaceFormObtainChartName(
      FService, CCDeverir->chartsWorkspaceFormObtainChart(FService, index)));
  TDashboardChartListView* list = designer.ChartList();
  ASSERT_EQ(list->model()->rowCount(), charts);
  const QStringList names = ChartListNames(list);
  EXPECT_EQ(std::set<QString>(names.begin(), names.end()), expected);

  // The sample's second page is empty: a chart added there lands on it and is ticked as used.
  designer.SetCurrentPage(1);
  const size_t before = ObjectsOfKind(Page(1), TDashboardItemKind::Chart).size();
  const QString name = ChartListRow(list, 0).data().toString();
  const TDeverirHandle chart = ChartOfRow(ChartListRow(list, 0));
  SelectOnlyRow(list, ChartListRow(list, 0));
  designer.AddSelectedChartsToDashboard();
  const auto after = ObjectsOfKind(Page(1), TDashboardItemKind::Chart);
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().Chart, chart);
  ASSERT_TRUE(ChartListRow(list, name).isValid());
  EXPECT_TRUE(TickedRow(ChartListRow(list, name)));

  // A chart dragged from the list lands where it is dropped.
  SelectOnlyRow(list, ChartListRow(list, 1));
  const TDeverirHandle second = ChartOfRow(ChartListRow(list, 1));
  ASSERT_TRUE(designer.DropChartsOnDiagram(QPoint(200, 300)));
  const auto dropped = ObjectsOfKind(Page(1), TDashboardItemKind::Chart);
  ASSERT_EQ(dropped.size(), before + 2);
  EXPECT_EQ(dropped.back().Chart, second);
  list->clearSelection();
  EXPECT_FALSE(designer.DropChartsOnDiagram(QPoint(200, 300)));

  // A chart added, renamed or deleted elsewhere reaches the open list (the notification comes
  // on another thread; the list is read again on the main thread).
  designer.ChartListPane()->Model()->SetEntries({});
  struct {
    TDeverirHandle Object;
    int32_t Kind;
  } added{chart, 1};
  std::thread poster([&] { designer.OnChartsObjectAdded(nullptr, u"ChartsObjectAdded"_s, 0, &added, nullptr); });
  poster.join();
  EXPECT_TRUE(ServeMainThreadUntil([&] { return list->model()->rowCount() == charts; }));

  // Another tool closes the list.
  designer.AddLabelButton()->click();
  EXPECT_FALSE(designer.ChartListVisible());
}

// The entries of a filter button's menu as the user sees it opened by a click, and the one chosen
// there; an empty caption closes the menu with Escape.
struct TMenuSeen {
  QStringList Captions;
  QString Checked;
};
TMenuSeen ChooseFromFilterMenu(QToolButton* button, const QString& caption)
{
  TMenuSeen seen;
  QTimer::singleShot(0, button, [&seen, button, caption] {
    QMenu* menu = button->menu();
    for (QAction* action : menu->actions()) {
      seen.Captions << action->text();
      if (action->isChecked())
        seen.Checked = action->text();
    }
    if (QAction* chosen = caption.isEmpty() ? nullptr : MenuItem(*menu, caption)) {
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
  });
  QTest::mouseClick(button, Qt::LeftButton);
  return seen;
}

// The filter bar over the chart list: which charts (all, used, unused), their data source, their
// chart type and the order, each chosen from its menu; the order is kept as a program option, and
// choosing the order already chosen writes nothing.
TEST_F(ChartsDashboardDesigner, TheChartListsFiltersAndOrderAreChosenFromTheirMenus)
{
  const int32_t storedSort = DeverirOptions.DashboardChartListSortType;
  const auto restore = qScopeGuard([storedSort] { DeverirOptions.DashboardChartListSortType = storedSort; });
  DeverirOptions.DashboardChartListSortType = ChartsDashboardSortTypeByModifiedDate;
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TDashboardChartListPane* pane = OpenChartList(designer);
  TDashboardChartListView* list = designer.ChartList();
  const QStringList all = ChartListNames(list);
  ASSERT_GE(all.size(), 3);
  // Every chart shows a picture: its snapshot, its type's placeholder or the error picture.
  for (int row = 0; row < all.size(); ++row)
    EXPECT_FALSE(ChartListRow(list, row).data(Qt::DecorationRole).value<QImage>().isNull()) << all[row].toStdString();
  std::set<QString> used, unused;
  for (int row = 0; row < all.size(); ++row)
    (TickedRow(ChartListRow(list, row)) ? used : unused).insert(all[row]);
  ASSERT_FALSE(used.empty());
  ASSERT_FALSE(unused.empty());
  const auto listed = [list] {
    const QStringList names = ChartListNames(list);
    return std::set<QString>(names.begin(), names.end());
  };

  // Which charts.
  TMenuSeen seen = ChooseFromFilterMenu(pane->ChartKindButton(), u"Used Charts"_s);
  EXPECT_EQ(seen.Captions, (QStringList{u"All Charts"_s, u"Used Charts"_s, u"Unused Charts"_s}));
  EXPECT_EQ(seen.Checked, u"All Charts"_s);
  EXPECT_EQ(listed(), used);
  EXPECT_EQ(pane->ChartKindButton()->text(), u"Used Charts"_s);
  EXPECT_EQ(ChooseFromFilterMenu(pane->ChartKindButton(), u"Unused Charts"_s).Checked, u"Used Charts"_s);
  EXPECT_EQ(listed(), unused);
  ChooseFromFilterMenu(pane->ChartKindButton(), u"All Charts"_s);
  EXPECT_EQ(ChartListNames(list).size(), all.size());

  // Their data source: the workspace's data sources by name.
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false);
  const QString sourceName = CCDeverir->chartsWorkspaceFormObtainDataSourceName(FService, source);
  seen = ChooseFromFilterMenu(pane->DataSourceButton(), sourceName);
  EXPECT_EQ(seen.Captions.first(), u"All Data Sources"_s);
  EXPECT_EQ(seen.Captions.size(), CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(FService, false) + 1);
  EXPECT_EQ(seen.Checked, u"All Data Sources"_s);
  ASSERT_GT(list->model()->rowCount(), 0);
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    TCMChartsChart chart;
    chart.setCCHandle(ChartOfRow(ChartListRow(list, row)));
    const TCMReadAccess access(chart);
    EXPECT_EQ(chart.DataSource(), source) << ChartListNames(list)[row].toStdString();
  }
  EXPECT_EQ(pane->DataSourceButton()->text(), sourceName);
  ChooseFromFilterMenu(pane->DataSourceButton(), u"All Data Sources"_s);

  // Their chart type: the types on this dashboard.
  // The types of the charts ticked as used, each once.
  std::set<TCMChartsChartType> usedTypes;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    if (TickedRow(ChartListRow(list, row))) {
      TCMChartsChart chart;
      chart.setCCHandle(ChartOfRow(ChartListRow(list, row)));
      const TCMReadAccess access(chart);
      usedTypes.insert(chart.ChartType());
    }
  const QList<TCMChartsChartType> types(usedTypes.begin(), usedTypes.end());
  ASSERT_FALSE(types.isEmpty());
  seen = ChooseFromFilterMenu(pane->ChartTypeButton(), ObtainChartTypeDisplayName(types.first()));
  EXPECT_EQ(seen.Captions.size(), types.size() + 1);
  EXPECT_EQ(seen.Captions.first(), u"All Chart Types"_s);
  ASSERT_GT(list->model()->rowCount(), 0);
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    TCMChartsChart chart;
    chart.setCCHandle(ChartOfRow(ChartListRow(list, row)));
    const TCMReadAccess access(chart);
    EXPECT_EQ(chart.ChartType(), types.first());
  }
  ChooseFromFilterMenu(pane->ChartTypeButton(), u"All Chart Types"_s);
  EXPECT_EQ(ChartListNames(list).size(), all.size());

  // The order, kept for the next start.
  seen = ChooseFromFilterMenu(pane->SortTypeButton(), u"Sort by Name"_s);
  EXPECT_EQ(seen.Captions, (QStringList{u"Sort by Modified Date"_s, u"Sort by Name"_s, u"Sort by Chart Type"_s}));
  EXPECT_EQ(seen.Checked, u"Sort by Modified Date"_s);
  QStringList byName = all;
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(byName.begin(), byName.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  EXPECT_EQ(ChartListNames(list), byName);
  EXPECT_EQ(DeverirOptions.DashboardChartListSortType, ChartsDashboardSortTypeByName);
  const auto storedText = [] {
    TDeverirRegistry reg;
    return reg.OpenKeyReadOnly(ProductKey) ? reg.ReadString(u"DashboardChartListSortType"_s).value_or(QString())
                                           : QString();
  };
  EXPECT_EQ(storedText(), u"SortByName"_s);
  {
    TDeverirRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductKey, true));
    reg.WriteString(u"DashboardChartListSortType"_s, u"SortByChartType"_s);
  }
  EXPECT_EQ(ChooseFromFilterMenu(pane->SortTypeButton(), u"Sort by Name"_s).Checked, u"Sort by Name"_s);
  EXPECT_EQ(storedText(), u"SortByChartType"_s) << "the order already chosen is not written again";
}

// The search box hides, 300 ms after the last key, the charts whose names lack the text in any
// letter case; its right button ("Clear" while it holds text) empties it at once and then
// ("Close") folds it away; Escape does the same. An empty strip says why.
TEST_F(ChartsDashboardDesigner, TheChartListsSearchHidesChartsWhoseNamesLackTheText)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TDashboardChartListPane* pane = OpenChartList(designer);
  TDashboardChartListView* list = designer.ChartList();
  const QStringList all = ChartListNames(list);
  // Three letters of the first chart's name, which some other chart's name lacks.
  ASSERT_GE(all.size(), 2);
  const QString letters = all.first().left(3).toLower();
  QStringList withBar;
  for (const QString& name : all)
    if (name.contains(letters, Qt::CaseInsensitive))
      withBar << name;
  ASSERT_LT(withBar.size(), all.size()) << letters.toStdString();

  EXPECT_TRUE(pane->SearchBox()->isHidden());
  QTest::mouseClick(pane->SearchButton(), Qt::LeftButton);
  ASSERT_TRUE(pane->SearchBox()->isVisible());
  EXPECT_TRUE(pane->SearchButton()->isHidden());
  EXPECT_TRUE(ServeMainThreadUntil([pane] { return pane->SearchBox()->hasFocus(); }));
  EXPECT_EQ(pane->SearchRightButton()->toolTip(), u"Close"_s);
  for (const QString& typed : {letters, letters.toUpper()}) {
    SCOPED_TRACE(typed.toStdString());
    QTest::keyClicks(pane->SearchBox(), typed);
    EXPECT_EQ(pane->SearchRightButton()->toolTip(), u"Clear"_s);
    EXPECT_EQ(ChartListNames(list), all) << "the list waits for the typing to pause";
    EXPECT_TRUE(ServeMainThreadUntil([&] { return ChartListNames(list) == withBar; }))
      << ChartListNames(list).join(u", "_s).toStdString();
    // Escape empties the box, and the list shows every chart again at once.
    QTest::keyClick(pane->SearchBox(), Qt::Key_Escape);
    EXPECT_TRUE(pane->SearchBox()->text().isEmpty());
    EXPECT_EQ(ChartListNames(list), all);
    EXPECT_EQ(pane->SearchRightButton()->toolTip(), u"Close"_s);
  }

  QTest::keyClicks(pane->SearchBox(), u"no such chart"_s);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return list->model()->rowCount() == 0; }));
  EXPECT_EQ(list->EmptyText(), u"No matches were found"_s);
  pane->SearchRightButton()->trigger();
  EXPECT_EQ(ChartListNames(list), all);
  EXPECT_TRUE(list->EmptyText().isEmpty());
  pane->SearchRightButton()->trigger();
  EXPECT_TRUE(pane->SearchBox()->isHidden());
  EXPECT_TRUE(pane->SearchButton()->isVisible());

  // A workspace without charts.
  TDashboardChartListPane none;
  none.SetDashboard(0, 0);
  none.Refresh();
  EXPECT_EQ(none.View()->EmptyText(),
            u"You haven't created any charts yet\nClick \"New Chart\" in the toolbar to get started"_s);
}

// Charts dropped on one spot of a page land side by side in free space of the page, draw their
// data, and leave the workspace modified, so that closing asks.
TEST_F(ChartsDashboardDesigner, DroppedChartsLandInFreeSpaceDrawTheirDataAndModifyTheWorkspace)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  bool needSave = false, canClose = true;
  CCDeverir->chartsWorkspaceFormPrepareClose(FService, needSave, canClose);
  ASSERT_FALSE(needSave);
  designer.NewPage();
  const TDeverirHandle page = designer.CurrentPage();
  ASSERT_TRUE(ObjectsOfKind(page, TDashboardItemKind::Chart).empty());
  designer.AddChartButton()->click();
  TDashboardChartListView* list = designer.ChartList();
  const QPoint spot = designer.VFView()->rect().center();
  for (int row : {0, 1}) {
    SelectOnlyRow(list, ChartListRow(list, row));
    ASSERT_TRUE(designer.DropChartsOnDiagram(spot)) << row;
  }

  const auto charts = ObjectsOfKind(page, TDashboardItemKind::Chart);
  ASSERT_EQ(charts.size(), 2u);
  const QRect pageRect(QPoint(0, 0), Engine::DVPageState(page)->Size);
  for (const Engine::TDVObject& chart : charts)
    EXPECT_TRUE(pageRect.contains(chart.Rect)) << chart.Rect.x() << "," << chart.Rect.y();
  EXPECT_FALSE(charts[0].Rect.intersects(charts[1].Rect));
  // The first lies under the spot it was dropped on.
  const QPointF spotOnPage = Engine::PagePointOfView(page, QPointF(spot)).value_or(QPointF(-1, -1));
  EXPECT_TRUE(QRectF(charts[0].Rect).adjusted(-10, -10, 10, 10).contains(spotOnPage));

  const auto service = Engine::FindChartsWorkspaceService(FService);
  for (const Engine::TDVObject& chart : charts)
    EXPECT_TRUE(ServeMainThreadUntil([&] { return service->ChartScene(chart.Chart).Drawable; }));
  CCDeverir->chartsWorkspaceFormPrepareClose(FService, needSave, canClose);
  EXPECT_TRUE(needSave);
}

TEST_F(ChartsDashboardDesigner, TheShapePickerAndTheToolsSetTheModeAndPressOneToggle)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TSelectItemForm* picker = designer.ShowShapePicker();
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->Items().size(), 17);
  QToolButton* server = nullptr;
  for (QToolButton* item : picker->Items())
    if (item->toolTip() == u"New Server"_s)
      server = item;
  ASSERT_TRUE(server);
  server->click();
  const auto page = Engine::DVPageState(designer.CurrentPage());
  EXPECT_EQ(page->Mode, 41);
  EXPECT_EQ(designer.LastMode(), 41);
  EXPECT_TRUE(designer.AddShapeButton()->isChecked());

  const struct {
    QToolButton* Tool;
    int32_t Mode;
  } tools[] = {{designer.AddLabelButton(), 32}, {designer.AddTileLayerButton(), 52}};
  for (const auto& tool : tools) {
    tool.Tool->click();
    EXPECT_EQ(designer.LastMode(), tool.Mode);
    EXPECT_TRUE(tool.Tool->isChecked());
    EXPECT_FALSE(designer.AddShapeButton()->isChecked());
  }
  // Escape returns to selection and releases every toggle.
  QTest::keyClick(&designer, Qt::Key_Escape);
  EXPECT_EQ(designer.LastMode(), 0);
  EXPECT_EQ(Engine::DVPageState(designer.CurrentPage())->Mode, 0);
  for (QToolButton* toggle :
       {designer.AddLabelButton(), designer.AddImageButton(), designer.AddShapeButton(), designer.AddTileLayerButton()})
    EXPECT_FALSE(toggle->isChecked());
  EXPECT_TRUE(designer.isVisible());

  // The image tool asks for files once and places what is chosen.
  int asked = 0;
  const QString image = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../samples/logo.svg"_s);
  designer.AskImageFiles = [&](QWidget*) {
    ++asked;
    return QStringList{image};
  };
  const size_t images = ObjectsOfKind(designer.CurrentPage(), TDashboardItemKind::Image).size();
  designer.AddImage();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(designer.LastMode(), 0);
  EXPECT_EQ(ObjectsOfKind(designer.CurrentPage(), TDashboardItemKind::Image).size(),
            QFileInfo::exists(image) ? images + 1 : images);
}

// The image file dialog lists every format a page takes under "All Images", SVG among them.
TEST(ChartsDashboardImageFilter, AllImagesListsEveryFormatAPageTakes)
{
  const QString filter = DashboardImageFileFilter();
  const QString all = filter.section(u";;"_s, 0, 0);
  ASSERT_TRUE(all.startsWith(u"All Images ("_s)) << filter.toStdString();
  const QStringList listed = all.mid(12).chopped(1).split(u' ');
  for (const char* suffix : {"*.bmp", "*.jpg", "*.jpeg", "*.png", "*.gif", "*.svg"})
    EXPECT_TRUE(listed.contains(QLatin1String(suffix))) << suffix << " in " << all.toStdString();
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    EXPECT_TRUE(listed.contains(u"*."_s + QString::fromLatin1(format).toLower())) << format.constData();
  EXPECT_TRUE(filter.contains(u";;SVG - Scalable Vector Graphics (*.svg);;"_s)) << filter.toStdString();
}

// The shape picker shows each shape's picture, not letters, drawn for the item's size at the
// screen's device pixel ratio.
TEST_F(ChartsDashboardDesigner, TheShapePickerShowsPicturesAtTheScreensScale)
{
  const bool ownImages = !ImageCollection32x32;
  if (ownImages)
    InitializeImageCollections();
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TSelectItemForm* picker = designer.ShowShapePicker();
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->Items().size(), 17);
  const qreal ratio = designer.devicePixelRatioF();
  for (QToolButton* item : picker->Items()) {
    EXPECT_TRUE(item->text().isEmpty()) << item->toolTip().toStdString();
    ASSERT_FALSE(item->icon().isNull()) << item->toolTip().toStdString();
    EXPECT_EQ(item->iconSize(), QSize(picker->ItemImageSize(), picker->ItemImageSize()));
    const QPixmap picture = item->icon().pixmap(item->iconSize(), ratio);
    EXPECT_EQ(picture.width(), qRound(picker->ItemImageSize() * ratio)) << item->toolTip().toStdString();
    EXPECT_TRUE(HasPaintedPixel(picture.toImage())) << item->toolTip().toStdString();
  }
  picker->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (ownImages)
    FinalizeImageCollections();
}

// Each picture of the shape picker reads against the menu of either theme: at least a third of
// the pixels it paints, as the picker shows them, reach 3:1 against the picker's background (the
// person, cloud, server and device pictures are drawn for each theme).
TEST_F(ChartsDashboardDesigner, TheShapePickersPicturesReadAgainstTheMenuInBothThemes)
{
  const bool ownImages = !ImageCollection32x32;
  if (ownImages)
    InitializeImageCollections();
  TChartsDashboardDesignForm& designer = OpenDesigner();
  DrawInBothThemes([&](bool dark) -> QImage {
    TSelectItemForm* picker = designer.ShowShapePicker();
    QCoreApplication::processEvents();
    const QImage shown = picker->grab().toImage().convertToFormat(QImage::Format_RGB32);
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor background = picker->palette().color(picker->backgroundRole());
    const qreal ratio = shown.width() / qreal(picker->width());
    for (QToolButton* item : picker->Items()) {
      const QRect area = QRectF(QPointF(item->geometry().topLeft()) * ratio, QSizeF(item->size()) * ratio).toAlignedRect();
      int painted = 0;
      int legible = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          if (const QColor pixel = shown.pixelColor(x, y); pixel != background) {
            ++painted;
            legible += ContrastRatio(pixel, background) >= 3.0;
          }
      EXPECT_GT(painted, 0) << item->toolTip().toStdString();
      EXPECT_GE(legible * 3, painted) << item->toolTip().toStdString() << ": " << legible
                                      << " of " << painted << " pixels reach 3:1 on "
                                      << background.name().toStdString();
    }
    picker->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown;
  });
  if (ownImages)
    FinalizeImageCollections();
}

// The tool strip never draws a tool over another: at a small window and at 2x, the tools that do
// not fit are offered by the overflow menu, which runs them. The tab opens with the strip hidden;
// shown, it lays its tools out so.
TEST_F(ChartsDashboardDesigner, TheToolStripMovesToolsThatDoNotFitIntoItsOverflowMenu)
{
  for (const float scale : {1.0f, 2.0f}) {
    TScreenScale screenScale(scale);
    TChartsDashboardDesignForm& designer = OpenDesigner();
    EXPECT_TRUE(designer.findChild<QWidget*>(u"plHeaderView"_s)->isHidden()) << "the tab shows a tool strip";
    designer.findChild<QWidget*>(u"plHeaderView"_s)->show();
    for (const QSize& size : {QSize(1400, 860), QSize(700, 450), QSize(420, 300)}) {
      designer.resize(size);
      QCoreApplication::processEvents();
      auto* strip = designer.findChild<QWidget*>(u"plHeaderView"_s);
      ASSERT_TRUE(strip);
      QList<QToolButton*> shown;
      for (QToolButton* button : strip->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisible())
          shown.append(button);
      for (qsizetype a = 0; a < shown.size(); ++a) {
        EXPECT_TRUE(strip->rect().contains(shown[a]->geometry()))
          << scale << " " << size.width() << " " << shown[a]->objectName().toStdString();
        EXPECT_GE(shown[a]->width(), shown[a]->sizeHint().width()) << shown[a]->objectName().toStdString();
        for (qsizetype b = a + 1; b < shown.size(); ++b)
          EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
            << scale << " " << size.width() << " " << shown[a]->objectName().toStdString() << " "
            << shown[b]->objectName().toStdString();
      }
      auto* overflow = strip->findChild<QToolButton*>(u"OverflowButton"_s);
      ASSERT_TRUE(overflow);
      if (size.width() == 1400) {
        EXPECT_FALSE(overflow->isVisible()) << scale;
      }
    }
    // A strip too narrow for its tools offers those that left the row in the overflow menu, whose
    // entry runs the tool.
    auto* strip = designer.findChild<QWidget*>(u"plHeaderView"_s);
    strip->resize(160, strip->height());
    auto* overflow = designer.findChild<QToolButton*>(u"OverflowButton"_s);
    EXPECT_TRUE(overflow->isVisible());
    emit overflow->menu()->aboutToShow();
    QAction* label = nullptr;
    for (QAction* entry : overflow->menu()->actions())
      if (entry->text() == designer.AddLabelButton()->text())
        label = entry;
    ASSERT_TRUE(label);
    // The image command is an entry of its own; the tools that stay down while they insert show
    // whether they are down, as the strip does: an up tool its caption alone, a down one the
    // check mark.
    int tools = 0;
    for (QAction* entry : overflow->menu()->actions()) {
      if (entry->text() == designer.AddImageButton()->text()) {
        EXPECT_FALSE(entry->isCheckable()) << "Image";
        ++tools;
      }
      if (entry->text() == designer.AddShapeButton()->text()) {
        EXPECT_FALSE(entry->isChecked()) << "Shape";
        ++tools;
      }
    }
    EXPECT_EQ(tools, 2) << "the overflow menu lacks Image or Shape";
    label->trigger();
    EXPECT_EQ(designer.LastMode(), 32);
    emit overflow->menu()->aboutToShow();
    for (QAction* entry : overflow->menu()->actions())
      if (entry->text() == designer.AddLabelButton()->text())
        EXPECT_TRUE(entry->isChecked()) << "Text, while it inserts";
    FDesigner.reset();
  }
}

// The selection's fill shows as a frame around the thumbnail of the page the user clicks, which
// covers the rest of it: the frame stands out from the list as a mark must, in both themes.
TEST_F(ChartsDashboardDesigner, TheSelectedPageIsFramedInBothThemes)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QListWidget* pages = designer.PageList();
  ASSERT_GE(pages->count(), 2);
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
  ASSERT_EQ(designer.CurrentPageIndex(), 1);
  ExpectContrastInShots(pages, u"dashboard-page-list"_s, [pages] {
    const QRect item = pages->visualItemRect(pages->item(1)).translated(pages->viewport()->pos());
    // The list beside the items, left of them.
    const QRect list(pages->viewport()->pos(), QSize(pages->spacing() - 1, pages->viewport()->height()));
    return QList<TContrastPlace>{
      {"top of the selected page's frame", QRect(item.left() + item.width() / 4, item.top(), item.width() / 2, 4),
       MarkContrastMinimum, list},
      {"left of the selected page's frame", QRect(item.left(), item.top() + item.height() / 4, 4, item.height() / 2),
       MarkContrastMinimum, list}};
  });
}

TEST_F(ChartsDashboardDesigner, InPlaceTextEditingCommitsThroughTheLibraryOrIsCancelled)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  const auto texts = ObjectsOfKind(page, TDashboardItemKind::Text);
  ASSERT_FALSE(texts.empty());
  const Engine::TDVObject title = texts.front();
  const QPoint inside = ViewPoint(view, page, QRectF(title.Rect).center());

  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, inside);
  QPlainTextEdit* editor = designer.TextEditor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->toPlainText(), title.Text);
  EXPECT_EQ(editor->textCursor().selectedText(), title.Text);
  // Over the object's box (to the pixel: the library rounds the box outwards).
  const QPoint boxOrigin = view->mapTo(editor->parentWidget(), ViewPoint(view, page, title.Rect.topLeft()));
  EXPECT_LE((editor->geometry().topLeft() - boxOrigin).manhattanLength(), 2);

  // Escape discards.
  QTest::keyClicks(editor, u"Scratch"_s);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(ObjectsOfKind(page, TDashboardItemKind::Text).front().Text, title.Text);
  EXPECT_EQ(Engine::DVPageState(page)->EditingObject, 0u);

  // Enter is a line break; Ctrl+Enter commits.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, inside);
  ASSERT_TRUE(editor->isVisible());
  QTest::keyClicks(editor, u"Quarterly"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, u"Sales"_s);
  EXPECT_TRUE(editor->isVisible());
  // Growing with its lines, the editor keeps the box's place.
  EXPECT_LE((editor->geometry().topLeft() - boxOrigin).manhattanLength(), 2);
  QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(ObjectsOfKind(page, TDashboardItemKind::Text).front().Text, u"Quarterly\nSales"_s);

  // The text tool places a new text where the page is clicked and offers it for editing; the
  // tool is released when the library ends the mode.
  designer.AddLabelButton()->click();
  ASSERT_TRUE(designer.AddLabelButton()->isChecked());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {100, 800 - 20}));
  EXPECT_FALSE(designer.AddLabelButton()->isChecked());
  ASSERT_TRUE(editor->isVisible());
  editor->selectAll();
  QTest::keyClicks(editor, u"Notes"_s);
  designer.EndShowEditor();
  const auto after = ObjectsOfKind(page, TDashboardItemKind::Text);
  ASSERT_EQ(after.size(), texts.size() + 1);
  EXPECT_EQ(after.back().Text, u"Notes"_s);
  // No edit runs: ending again changes nothing, in the designer or in the library.
  designer.EndTextEdit(true);
  LibDV::dv_dashboardPageDiagramEndEditUpdateText(page, "Stray");
  EXPECT_EQ(ObjectsOfKind(page, TDashboardItemKind::Text).back().Text, u"Notes"_s);
  EXPECT_FALSE(Engine::DVTextEditRect(page));
}

// A click of the text or a shape tool in the grey room beside the page (below it, right of it)
// places the new item on the page, at its nearest edge, where the page and its thumbnail draw it.
TEST_F(ChartsDashboardDesigner, TheAddToolsPlaceTheirItemsOnThePageWhenClickedBesideIt)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  designer.SetZoomPercent(30);
  const QRect pageRect(QPoint(0, 0), Engine::DVPageState(page)->Size);
  const QRect drawn = PageToView(view, page).mapRect(QRectF(pageRect)).toAlignedRect();
  const QRect room = view->viewport()->rect();
  ASSERT_GT(room.bottom() - drawn.bottom(), 8);
  ASSERT_GT(room.right() - drawn.right(), 8);
  const QPoint below(drawn.center().x(), (drawn.bottom() + room.bottom()) / 2);
  const QPoint right((drawn.right() + room.right()) / 2, drawn.center().y());
  const std::pair<const char*, std::function<void()>> tools[] = {
    {"text", [&designer] { designer.AddLabelButton()->click(); }},
    {"rectangle", [&designer] { designer.SetDiagramMode(34); }},
  };
  for (const auto& [tool, arm] : tools)
    for (const QPoint& spot : {below, right}) {
      const size_t before = Engine::DVPageState(page)->Objects.size();
      arm();
      ASSERT_NE(Engine::DVPageState(page)->Mode, 0) << tool;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot);
      if (designer.TextEditor()->isVisible())
        designer.EndShowEditor();
      const auto objects = Engine::DVPageState(page)->Objects;
      ASSERT_EQ(objects.size(), before + 1) << tool;
      const QRect placed = objects.back().Rect;
      EXPECT_TRUE(pageRect.contains(placed)) << tool << " " << placed.x() << "," << placed.y();
      // At the edge nearest the click.
      if (spot == below)
        EXPECT_EQ(placed.bottom(), pageRect.bottom()) << tool;
      else
        EXPECT_EQ(placed.right(), pageRect.right()) << tool;
      EXPECT_EQ(Engine::DVPageState(page)->Mode, 0) << tool;
    }
}

// Images chosen together cascade down the page; a list long enough to run past its bottom edge
// still puts every image on the page.
TEST_F(ChartsDashboardDesigner, ALongListOfImagesStaysOnThePage)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const TDeverirHandle page = Page(0);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"logo.png"_s);
  QImage logo(16, 16, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  ASSERT_TRUE(logo.save(path));
  const QByteArray encoded = path.toUtf8();
  const std::vector<const char*> paths(40, encoded.constData());
  ASSERT_TRUE(LibDV::dv_createImageIntoDiagram(designer.DVDashboardHandle(), page, paths.data(),
                                               int64_t(paths.size())));
  const QRect pageRect(QPoint(0, 0), Engine::DVPageState(page)->Size);
  const auto images = ObjectsOfKind(page, TDashboardItemKind::Image);
  ASSERT_GE(images.size(), paths.size());
  for (const Engine::TDVObject& image : images)
    EXPECT_TRUE(pageRect.contains(image.Rect)) << image.Rect.x() << "," << image.Rect.y();
}

// The view library answers a page's rectangle as the file gives the page, and the thumbnails take
// its shape; nothing but a page answers one.
// What the core library posts about the dashboard reaches the designer: a new page list shows the
// page its record names (or no page when it names none), a request for a source chart opens that
// chart's designer (nothing for a handle that is no chart), a page size change rebuilds the
// thumbnails, the compatibility bar follows the compatibility state, and a validity change
// refreshes the header.
TEST_F(ChartsDashboardDesigner, TheCoreLibrarysNoticesAboutTheDashboardReachTheDesigner)
{
  // The chart request is told from other objects by the wrappers' classes.
  const auto center = UseNotificationCenter(true);
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QList<QObject*> changes;
  QObject::connect(&designer, &TChartsDashboardDesignForm::ControlChange, &designer,
          [&](QObject* sender) { changes.append(sender); });
  const auto post = [&](const QString& name, TDeverirHandle subject, void* info) {
    CONotificationCenter->postNotification(name, subject, info);
    QCoreApplication::processEvents();
  };
  const int before = PageCount();
  ASSERT_GE(before, 2);

  // A page added behind the designer's back, announced with the page to show.
  ASSERT_TRUE(LibDV::dv_addNewDashboardPageDiagram(designer.DVDashboardHandle(), Page(0), 1));
  void* record[2] = {nullptr, reinterpret_cast<void*>(uintptr_t(Page(1)))};
  post(u"ChartsDashboardPageDiagramListChanged"_s, FDashboard, record);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return designer.PageList()->count() == before + 1; }));
  EXPECT_EQ(designer.CurrentPageIndex(), 1);
  EXPECT_EQ(designer.PageList()->currentRow(), 1);
  EXPECT_FALSE(designer.VFView()->isHidden());
  EXPECT_EQ(changes, QList<QObject*>{&designer});

  // No page named: nothing shown, nothing selected; showing a page brings the view back.
  post(u"ChartsDashboardPageDiagramListChanged"_s, FDashboard, nullptr);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return designer.VFView()->isHidden(); }));
  EXPECT_TRUE(designer.PageList()->selectedItems().isEmpty());
  designer.SetCurrentPage(0);
  EXPECT_FALSE(designer.VFView()->isHidden());

  // The source chart of a chart object: only a chart opens, in a chart designer.
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(FService, 0);
  ASSERT_NE(chart, 0u);
  post(u"ChartsDashboardEditSourceChart"_s, FDashboard, reinterpret_cast<void*>(uintptr_t(FDashboard)));
  post(u"ChartsDashboardEditSourceChart"_s, FDashboard, reinterpret_cast<void*>(uintptr_t(chart)));
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FHost.FOpened.isEmpty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(FHost.FOpened, (QList<QPair<TChartsDesignKind, TDeverirHandle>>{{TChartsDesignKind::Chart, chart}}));

  // A page size change: the thumbnails are made anew, on the page shown.
  const QList<TPageContainer*> thumbnails = designer.PageContainers();
  designer.SetCurrentPage(1);
  post(u"ChartsDashboardPaperSizeChanged"_s, FDashboard, nullptr);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return designer.PageContainers().front() != thumbnails.front(); }));
  EXPECT_EQ(designer.PageContainers().size(), PageCount());
  EXPECT_EQ(designer.CurrentPageIndex(), 1);

  // The compatibility bar shows only while the dashboard is partly incompatible.
  const std::pair<int, bool> states[] = {{1, true}, {2, false}, {1, true}, {0, false}, {3, false}};
  for (const auto& [state, shown] : states) {
    post(u"ChartsDashboardCompatibleStateChanged"_s, FDashboard, reinterpret_cast<void*>(intptr_t(state)));
    EXPECT_TRUE(ServeMainThreadUntil([&] { return designer.CompatibleBarPanel()->isVisible() == shown; })) << state;
  }

  // A validity change reads the dashboard's header again.
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboard);
  {
    const TCMReadWriteAccess access(dashboard);
    dashboard.SetName(u"Renamed by user"_s);
  }
  post(u"ChartsObjectValidityChanged"_s, FDashboard, nullptr);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return designer.HeaderInfoText().startsWith(u"Renamed by user"_s); }));
}

// The status bar's data refresh time is the dashboard's own: the time its charts' data was read.
// A data source designer reading one of the same data sources later leaves it as it was; the
// dashboard's Refresh Data brings it up to that refresh.
TEST_F(ChartsDashboardDesigner, TheStatusBarShowsTheDashboardsOwnRefreshTime)
{
  const auto center = UseNotificationCenter(false);
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const auto kept = [this] {
    return Engine::ReadPlain<int64_t>(FDashboard, Engine::DashboardProp::DataSourcesEarliestUpdateTime).value_or(0);
  };
  // Shown, the dashboard's charts are read.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return kept() > 0; })) << "the dashboard's charts were read";
  const int64_t opened = kept();
  ASSERT_TRUE(
    ServeMainThreadUntil([&] { return designer.RefreshTimeText() == u"Data Refresh Time: "_s + UnixTimeText(opened); }))
    << designer.RefreshTimeText().toStdString();

  TDeverirHandle chart = 0;
  const std::optional<Engine::TDVPage> page = Engine::DVPageState(Page(0));
  ASSERT_TRUE(page.has_value());
  for (const Engine::TDVObject& object : page->Objects)
    if (object.Kind == TDashboardItemKind::Chart && !chart)
      chart = object.Chart;
  ASSERT_NE(chart, 0u);
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainChartDataSource(FService, chart);
  ASSERT_NE(source, 0u);
  // The clock passes the second of the dashboard's read, so that a later read tells apart.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return QDateTime::currentSecsSinceEpoch() > opened; }));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormOpenDataSourceDesign(FService, source));
  const auto service = Engine::FindChartsWorkspaceService(FService);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return service->LastUpdateTime(source) > opened; }))
    << "the data source was read";
  DeverirThreadCenter->ServeSynchronize();
  QCoreApplication::processEvents();
  EXPECT_EQ(kept(), opened) << "a data source designer's read is not the dashboard's";
  EXPECT_EQ(designer.RefreshTimeText(), u"Data Refresh Time: "_s + UnixTimeText(opened));

  // The dashboard's own refresh, as the user asks for it.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return QDateTime::currentSecsSinceEpoch() > opened + 1; }));
  QToolButton* refresh = designer.findChild<TOrvantaGeneralInfoFrame*>()->GeneralRefreshDataButton();
  ASSERT_TRUE(refresh && refresh->isVisible());
  QTest::mouseClick(refresh, Qt::LeftButton, {}, QPoint(4, refresh->height() / 2));
  ASSERT_TRUE(ServeMainThreadUntil([&] { return kept() > opened; })) << "the refresh reads the charts anew";
  const int64_t refreshed = kept();
  EXPECT_TRUE(ServeMainThreadUntil(
    [&] { return designer.RefreshTimeText() == u"Data Refresh Time: "_s + UnixTimeText(refreshed); }))
    << designer.RefreshTimeText().toStdString();
}

TEST_F(ChartsDashboardDesigner, APagesRectangleIsTheFilesAndTheThumbnailsTakeItsShape)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const QJsonArray pages = SamplePages();
  ASSERT_EQ(pages.size(), PageCount());
  for (int index = 0; index < PageCount(); ++index) {
    const TDeverirHandle accessor = LibVF::vf_getPropertyAccessor(Page(index));
    ASSERT_NE(accessor, 0u) << index;
    int32_t x = -1, y = -1, width = -1, height = -1;
    ASSERT_TRUE(LibVF::vf_propertyAccessorObtainVFRect(accessor, "m_rect", &x, &y, &width, &height)) << index;
    EXPECT_EQ(QRect(x, y, width, height),
              QRect(0, 0, pages[index][u"width"_s].toInt(), pages[index][u"height"_s].toInt()))
      << index;
  }
  const QSize thumbnail = designer.PageContainers().front()->size();
  EXPECT_NEAR(thumbnail.height(), thumbnail.width() * pages[0][u"height"_s].toInt() / pages[0][u"width"_s].toInt(), 1);

  EXPECT_EQ(LibVF::vf_getPropertyAccessor(designer.DVDashboardHandle()), 0u) << "a dashboard is no diagram";
  EXPECT_EQ(LibVF::vf_getPropertyAccessor(0), 0u);
  for (const char* name : {"m_size", "", static_cast<const char*>(nullptr)}) {
    int32_t width = -1;
    EXPECT_FALSE(LibVF::vf_propertyAccessorObtainVFRect(LibVF::vf_getPropertyAccessor(Page(0)), name, nullptr, nullptr,
                                                        &width, nullptr))
      << (name ? name : "no name");
    EXPECT_EQ(width, -1);
  }
}

// While a text object is edited in place the library answers the box the view draws the object
// in, as the file places it on the page, whatever the text grows to; the answer ends with the edit.
TEST_F(ChartsDashboardDesigner, TheEditedTextsBoxIsWhereTheViewDrawsTheFilesObject)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TVFView* view = designer.VFView();
  const TDeverirHandle page = Page(0);
  QJsonObject heading;
  for (const QJsonValue item : SamplePages()[0][u"items"_s].toArray())
    if (heading.isEmpty() && item[u"kind"_s].toString() == u"text"_s)
      heading = item.toObject();
  ASSERT_FALSE(heading.isEmpty());
  const QRect onPage(heading[u"x"_s].toInt(), heading[u"y"_s].toInt(), heading[u"width"_s].toInt(),
                     heading[u"height"_s].toInt());
  // The view's pixels the object covers, its far edges included.
  const QRect drawn(ViewPoint(view, page, onPage.topLeft()),
                    ViewPoint(view, page, onPage.topLeft() + QPoint(onPage.width(), onPage.height())) - QPoint(1, 1));
  const auto answer = [page](const char* text) -> std::optional<QRect> {
    TVFControlRect rect{};
    if (!LibDV::dv_dashboardPageDiagramEditObtainControlRect(page, text, &rect))
      return std::nullopt;
    return QRect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  };
  EXPECT_FALSE(answer("Sales")) << "no edit runs";

  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, drawn.center());
  ASSERT_TRUE(designer.TextEditor()->isVisible());
  for (const char* text : {"Sales 2023 to 2025", "", "Sales\nby\nregion\nand\nmonth"}) {
    const std::optional<QRect> box = answer(text);
    ASSERT_TRUE(box) << text;
    for (const auto& [edge, wanted] :
         {std::pair{box->left(), drawn.left()}, std::pair{box->top(), drawn.top()},
          std::pair{box->right(), drawn.right()}, std::pair{box->bottom(), drawn.bottom()}})
      EXPECT_NEAR(edge, wanted, 1) << text;
  }
  QTest::keyClick(designer.TextEditor(), Qt::Key_Escape);
  EXPECT_FALSE(answer("Sales"));
  EXPECT_FALSE(LibDV::dv_dashboardPageDiagramEditObtainControlRect(page, "Sales", nullptr));
}

// Hiding the page list ends the thumbnails' previews: their views show no page any more, while the
// page view keeps the page it showed and the designer its current page; shown again, each
// thumbnail previews its page.
TEST_F(ChartsDashboardDesigner, EndingThePreviewsLeavesThePageViewAsItWas)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  designer.SetCurrentPage(1);
  const TDeverirHandle context = CCDeverir->chartsWorkspaceObtainDVContext(FService);
  const TDeverirHandle pageView = designer.VFView()->VFControlHandle();
  ASSERT_EQ(LibVF::vf_contextGetActiveDiagram(context, pageView), Page(1));
  const auto thumbnailsShow = [&](bool pages) {
    const QList<TPageContainer*> containers = designer.PageContainers();
    for (int index = 0; index < containers.size(); ++index) {
      ASSERT_TRUE(containers[index]->View()) << index;
      EXPECT_EQ(LibVF::vf_contextGetActiveDiagram(context, containers[index]->View()->VFControlHandle()),
                pages ? Page(index) : 0u)
        << index;
    }
  };
  thumbnailsShow(true);

  designer.SetShowLeftPanel(false);
  thumbnailsShow(false);
  EXPECT_EQ(LibVF::vf_contextGetActiveDiagram(context, pageView), Page(1));
  EXPECT_EQ(designer.CurrentPageIndex(), 1);
  // Without a dashboard there is no preview to end.
  LibDV::dv_dashboardEndPreview(0, pageView);
  EXPECT_EQ(LibVF::vf_contextGetActiveDiagram(context, pageView), Page(1));

  designer.SetShowLeftPanel(true);
  thumbnailsShow(true);
  EXPECT_EQ(LibVF::vf_contextGetActiveDiagram(context, pageView), Page(1));
}

// The refresh button's menu: the core library's interval types, read once the designer opened,
// with the one in force checked. An entry sets the core library's timer; choosing the checked
// entry again changes nothing; Custom opens the popup with the core library's units.
TEST_F(ChartsDashboardDesigner, TheAutoRefreshMenuOffersTheCoreLibrarysIntervalsAndChecksTheOneInForce)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QToolButton* button = designer.findChild<TOrvantaGeneralInfoFrame*>()->GeneralRefreshDataButton();
  ASSERT_TRUE(button && button->isVisible() && button->menu());
  QMenu& menu = *button->menu();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !menu.actions().isEmpty(); }));
  const auto entries = [&menu] {
    QStringList shown;
    for (const QAction* action : menu.actions())
      shown << (action->isChecked() ? u"[x] "_s : u"[ ] "_s) + action->text();
    return shown;
  };
  EXPECT_EQ(entries(), (QStringList{u"[x] None"_s, u"[ ] Every 1 Minute"_s, u"[ ] Every 5 Minutes"_s,
                                    u"[ ] Every 15 Minutes"_s, u"[ ] Every 30 Minutes"_s, u"[ ] Every 1 Hour"_s,
                                    u"[ ] Custom..."_s}));

  struct TCase {
    QString Entry;
    std::optional<std::chrono::seconds> Timer;
    QString Caption;
  };
  const TCase cases[] = {
    {u"Every 15 Minutes"_s, std::chrono::seconds(900), u"Refresh Data (Every 15 Minutes)"_s},
    {u"Every 1 Hour"_s, std::chrono::seconds(3600), u"Refresh Data (Every 1 Hour)"_s},
    {u"Every 1 Hour"_s, std::chrono::seconds(3600), u"Refresh Data (Every 1 Hour)"_s},
    {u"None"_s, std::nullopt, u"Refresh Data"_s},
  };
  for (const TCase& step : cases) {
    SCOPED_TRACE(step.Entry.toStdString());
    QAction* entry = MenuItem(menu, step.Entry);
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_EQ(Engine::IntervalRefreshOf(FService, FDashboard), step.Timer);
    EXPECT_EQ(designer.RefreshButtonCaption(), step.Caption);
    for (const QAction* action : menu.actions())
      EXPECT_EQ(action->isChecked(), action == entry) << action->text().toStdString();
  }

  MenuItem(menu, u"Custom..."_s)->trigger();
  TCustomIntervalRefreshPopupEditForm* popup = designer.CustomIntervalPopup();
  ASSERT_TRUE(popup);
  QStringList units;
  for (int index = 0; index < popup->cbCustomIntervalUnit->count(); ++index)
    units << popup->cbCustomIntervalUnit->itemText(index) + u'=' +
               QString::number(popup->cbCustomIntervalUnit->itemData(index).toInt());
  EXPECT_EQ(units, (QStringList{u"Hours=0"_s, u"Minutes=1"_s, u"Seconds=2"_s}));
  popup->close();
}

TEST_F(ChartsDashboardDesigner, TheCustomIntervalPopupSetsTheCoreTimer)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QToolButton* button = designer.findChild<TOrvantaGeneralInfoFrame*>()->GeneralRefreshDataButton();
  ASSERT_TRUE(button && button->isVisible() && button->menu());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return MenuItem(*button->menu(), u"Custom..."_s) != nullptr; }));
  MenuItem(*button->menu(), u"Custom..."_s)->trigger();
  TCustomIntervalRefreshPopupEditForm* popup = designer.CustomIntervalPopup();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(popup->isVisible());

  popup->seCustomIntervalValue->findChild<QLineEdit*>()->setText(u"2"_s);
  popup->cbCustomIntervalUnit->setCurrentIndex(
    popup->cbCustomIntervalUnit->findData(int(ChartsIntervalRefreshTimeUnitSecond)));
  popup->btOKClick();
  EXPECT_EQ(Engine::IntervalRefreshOf(FService, FDashboard), std::chrono::seconds(2));
  EXPECT_EQ(designer.IntervalType(), ChartsIntervalRefreshTypeCustom);
  EXPECT_EQ(designer.CustomIntervalValue(), 2);
  EXPECT_EQ(designer.RefreshButtonCaption(), u"Refresh Data (Every 2 Seconds)"_s);
  EXPECT_TRUE(ServeMainThreadUntil([&] { return !designer.CustomIntervalPopup(); }));

  // Letters send the previous value; a refused value keeps the popup open.
  designer.ApplyIntervalRefreshChoice(ChartsIntervalRefreshTypeCustom);
  popup = designer.CustomIntervalPopup();
  ASSERT_TRUE(popup);
  popup->seCustomIntervalValue->findChild<QLineEdit*>()->setText(u"soon"_s);
  popup->cbCustomIntervalUnit->setCurrentIndex(
    popup->cbCustomIntervalUnit->findData(int(ChartsIntervalRefreshTimeUnitMinute)));
  popup->btOKClick();
  EXPECT_EQ(Engine::IntervalRefreshOf(FService, FDashboard), std::chrono::seconds(120));
  EXPECT_EQ(designer.RefreshButtonCaption(), u"Refresh Data (Every 2 Minutes)"_s);

  designer.ApplyIntervalRefreshChoice(ChartsIntervalRefreshTypeCustom);
  popup = designer.CustomIntervalPopup();
  ASSERT_TRUE(popup);
  popup->seCustomIntervalValue->findChild<QLineEdit*>()->setText(u"0"_s);
  popup->btOKClick();
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(Engine::IntervalRefreshOf(FService, FDashboard), std::chrono::seconds(120));
  popup->close();
}

// The status bar shows the whole refresh time apart from the read-only note, in a wide window and
// in the narrower ones a full-HD screen at twice the density leaves a tab (960 logical pixels and
// less): the bar asks no more room than its items' texts.
TEST_F(ChartsDashboardDesigner, TheRefreshTimeShowsWholeBesideTheReadOnlyNote)
{
  const auto center = UseNotificationCenter(false);
  TChartsDashboardDesignForm& designer = OpenDesigner();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return designer.RefreshTimeText().startsWith(u"Data Refresh Time: "_s); }));
  auto* bar = designer.findChild<QStatusBar*>(u"TntStatusBar1"_s);
  ASSERT_TRUE(bar);
  QLabel* time = nullptr;
  for (QLabel* label : bar->findChildren<QLabel*>())
    if (label->text() == designer.RefreshTimeText())
      time = label;
  const auto* note = bar->findChild<TReadOnlyNote*>();
  ASSERT_TRUE(time && note);
  for (const int width : {1400, 960, 900, 840}) {
    designer.resize(width, 700);
    EXPECT_EQ(designer.width(), width) << "the tab takes the window's width";
    const int needed = time->fontMetrics().boundingRect(time->text()).width() + 2 * time->margin();
    EXPECT_TRUE(QTest::qWaitFor([&] { return time->isVisible() && time->contentsRect().width() >= needed; }))
        << width << ": " << time->contentsRect().width() << " of " << needed;
    EXPECT_FALSE(time->geometry().intersects(note->geometry())) << width;
    EXPECT_LE(time->geometry().right(), note->geometry().left()) << width;
  }
}

TEST_F(ChartsDashboardDesigner, StatusBarInformationPaneAndViewSettings)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  EXPECT_EQ(designer.PageInfoText(), u"Page 1 of 2"_s);
  EXPECT_TRUE(designer.HeaderInfoText().endsWith(u"\nDashboard"_s));
  const QStringList lines = designer.GeneralInfoLines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].startsWith(u"Page Size="_s));
  EXPECT_TRUE(lines[4].startsWith(u"Page Note="_s));
  // The property pane shows them under the dashboard's name.
  auto* general = designer.findChild<TOrvantaGeneralInfoFrame*>();
  ASSERT_TRUE(general);
  EXPECT_EQ(general->TitleText(), u"Sales Overview"_s);
  EXPECT_EQ(general->InfoFrame()->Captions(),
            (QStringList{u"Page Size"_s, u"Created Date"_s, u"Modified Date"_s, u"Remarks"_s, u"Page Note"_s}));

  // The error bar: one button per action in list order, replaced by the next call; hidden for an
  // empty message.
  const QList<TChartsDashboardDesignForm::TErrorBarAction> three = {{u"Retry"_s, 0}, {u"Edit"_s, 0}, {u"Skip"_s, 0}};
  designer.UpdateNotificationBarError(u"The data source failed."_s, {}, {}, &three);
  EXPECT_TRUE(designer.ErrorBarPanel()->isVisible());
  ASSERT_EQ(designer.NotificationBarError()->Buttons().size(), 3);
  const QList<TChartsDashboardDesignForm::TErrorBarAction> one = {{u"Retry"_s, 0}};
  designer.UpdateNotificationBarError(u"Again."_s, {}, {}, &one);
  EXPECT_EQ(designer.NotificationBarError()->Buttons().size(), 1);
  designer.UpdateNotificationBarError({}, {}, {}, nullptr);
  EXPECT_FALSE(designer.ErrorBarPanel()->isVisible());
  EXPECT_TRUE(designer.NotificationBarError()->Buttons().isEmpty());

  // A refresh runs on a worker with the design controls disabled until it ends.
  designer.RefreshData();
  EXPECT_FALSE(designer.DesignControlsEnabled());
  EXPECT_TRUE(ServeMainThreadUntil([&] { return designer.DesignControlsEnabled(); }));

  // Each setting is kept and handed to the library's workspace (its flags in the library's order:
  // snap, grid, guide, edges, center, size, distribute).
  const TDeverirHandle workspace = FWorkspace->VFContextHandle();
  const std::pair<QString, int> settings[] = {{u"SnapToGrid"_s, 0},
                                              {u"ShowGrid"_s, 1},
                                              {u"ShowAlignmentGuide"_s, 2},
                                              {u"ShowAlignmentEdges"_s, 3},
                                              {u"ShowAlignmentCenter"_s, 4},
                                              {u"ShowAlignmentSize"_s, 5},
                                              {u"ShowAlignmentDistribute"_s, 6}};
  for (const auto& [name, flag] : settings)
    for (const bool on : {true, false}) {
      designer.SetViewSetting(name, on);
      EXPECT_EQ(designer.ViewSetting(name), on) << name.toStdString();
      EXPECT_EQ(Engine::DashboardWorkspaceFlag(workspace, flag), on) << name.toStdString();
    }
}

// The grid and its snapping start checked but, until the user chooses, leave the library's own
// setting alone; the guides reach the library from their start.
TEST_F(ChartsDashboardDesigner, ViewSettingsStartWithTheGridAndTheGuidesButTheEdgeGuidesOnAndAreKeptBetweenDesigners)
{
  struct TCase {
    QString Name;
    QString Caption;
    bool Start;
    int Flag; // the library's workspace flag
    bool StartReachesTheLibrary;
  };
  const TCase cases[] = {{u"ShowGrid"_s, u"Show Grid"_s, true, 1, false},
                         {u"SnapToGrid"_s, u"Snap to Grid"_s, true, 0, false},
                         {u"ShowAlignmentCenter"_s, u"Show Guides at Object Center"_s, true, 4, true},
                         {u"ShowAlignmentEdges"_s, u"Show Guides at Object Edges"_s, false, 3, true},
                         {u"ShowAlignmentSize"_s, u"Show Guides for Relative Sizing"_s, true, 5, true},
                         {u"ShowAlignmentDistribute"_s, u"Show Guides for Relative Spacing"_s, true, 6, true},
                         // Last: the guide kinds are chosen while the guide is shown.
                         {u"ShowAlignmentGuide"_s, u"Show Alignment Guide"_s, true, 2, true}};
  const auto stored = [](const QString& name) {
    TDeverirRegistry registry;
    const auto value = registry.OpenKeyReadOnly(DashboardSettingsKey) ? registry.ReadDword(name) : std::nullopt;
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
  };
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(DashboardSettingsKey, true));
    for (const TCase& each : cases)
      registry.DeleteValue(each.Name);
  }
  const TDeverirHandle workspace = FWorkspace->VFContextHandle();
  // The library's own setting, opposite to every start.
  for (const TCase& each : cases)
    Engine::SetDashboardWorkspaceFlag(workspace, each.Flag, !each.Start);
  TChartsDashboardDesignForm* designer = &OpenDesigner();
  for (const TCase& each : cases) {
    QAction* action = designer->ViewSettingAction(each.Name);
    ASSERT_TRUE(action) << each.Name.toStdString();
    EXPECT_EQ(action->text(), each.Caption);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isVisible()) << each.Name.toStdString();
    EXPECT_EQ(action->isChecked(), each.Start) << each.Name.toStdString();
    EXPECT_EQ(designer->ViewSetting(each.Name), each.Start) << each.Name.toStdString();
    // Nothing is written until the user changes a setting; the start of each guide is handed to
    // the library all the same, the grid's and the snapping's are not.
    EXPECT_EQ(stored(each.Name), std::nullopt) << each.Name.toStdString();
    EXPECT_EQ(Engine::DashboardWorkspaceFlag(workspace, each.Flag),
              each.StartReachesTheLibrary ? each.Start : !each.Start)
      << each.Name.toStdString();
  }

  // Each toggle flips the check, stores the value and hands it to the library at once.
  for (const TCase& each : cases) {
    designer->ViewSettingAction(each.Name)->trigger();
    EXPECT_EQ(designer->ViewSettingAction(each.Name)->isChecked(), !each.Start) << each.Name.toStdString();
    EXPECT_EQ(stored(each.Name), !each.Start) << each.Name.toStdString();
    EXPECT_EQ(Engine::DashboardWorkspaceFlag(workspace, each.Flag), !each.Start) << each.Name.toStdString();
  }

  // A new designer starts from what was stored.
  FDesigner.reset();
  designer = &OpenDesigner();
  for (const TCase& each : cases) {
    EXPECT_EQ(designer->ViewSettingAction(each.Name)->isChecked(), !each.Start) << each.Name.toStdString();
    EXPECT_EQ(Engine::DashboardWorkspaceFlag(workspace, each.Flag), !each.Start) << each.Name.toStdString();
  }

  // The guide kinds can be chosen only while the guide is shown (here off, then on again), and keep
  // their checks while it is off.
  QAction* guide = designer->ViewSettingAction(u"ShowAlignmentGuide"_s);
  ASSERT_FALSE(guide->isChecked());
  for (const bool shown : {false, true}) {
    for (const TCase& each : cases) {
      if (each.Flag > 2) {
        QAction* kind = designer->ViewSettingAction(each.Name);
        EXPECT_EQ(kind->isChecked(), !each.Start) << each.Name.toStdString();
        kind->trigger();
        EXPECT_EQ(kind->isChecked(), shown ? each.Start : !each.Start) << each.Name.toStdString();
      }
    }
    guide->trigger();
  }
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(DashboardSettingsKey, true));
    for (const TCase& each : cases)
      registry.DeleteValue(each.Name);
  }
}

// Stored view settings reach the library when the preparation ends, not while the tab is still
// being prepared.
TEST_F(ChartsDashboardDesigner, StoredViewSettingsReachTheLibraryWhenThePreparationEnds)
{
  const std::pair<QString, int> stored[] = {{u"ShowGrid"_s, 1}, {u"SnapToGrid"_s, 0}, {u"ShowAlignmentEdges"_s, 3}};
  const auto store = [&](bool keep) {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(DashboardSettingsKey, true));
    for (const auto& [name, flag] : stored)
      keep ? registry.WriteDword(name, 1) : registry.DeleteValue(name);
  };
  ASSERT_NO_FATAL_FAILURE(store(true));
  const TDeverirHandle workspace = FWorkspace->VFContextHandle();
  FDesigner = std::make_unique<TChartsDashboardDesignForm>(nullptr, FHost);
  FDesigner->PrepareShow(FWorkspace.get(), FService, FDashboard);
  FDesigner->show();
  ASSERT_TRUE(FDesigner->IsPreparing());
  for (const auto& [name, flag] : stored) {
    EXPECT_EQ(Engine::DashboardWorkspaceFlag(workspace, flag), std::nullopt) << name.toStdString();
    EXPECT_FALSE(FDesigner->ViewSettingAction(name)->isChecked()) << name.toStdString();
  }
  EXPECT_TRUE(ServeMainThreadUntil([this] { return !FDesigner->IsPreparing(); }));
  for (const auto& [name, flag] : stored) {
    EXPECT_EQ(Engine::DashboardWorkspaceFlag(workspace, flag), true) << name.toStdString();
    EXPECT_TRUE(FDesigner->ViewSettingAction(name)->isChecked()) << name.toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(store(false));
}

// The side panes open at the widths kept in the settings (the milli-point width deciding over the
// pixel width, the page pane never wider than 500) and keep the width the user drags them to.
TEST_F(ChartsDashboardDesigner, TheSidePanesOpenAtTheKeptWidthsAndKeepTheDraggedOnes)
{
  const QStringList names = {u"DashboardLeftPaneSize"_s, u"DashboardLeftPaneSizeMilliPt"_s,
                             u"DashboardRightPaneSize"_s, u"DashboardRightPaneSizeMilliPt"_s};
  const auto clear = [&names] {
    TDeverirRegistry registry;
    if (registry.OpenKey(DashboardSettingsKey, true))
      for (const QString& name : names)
        registry.DeleteValue(name);
  };
  const auto store = [&clear](const QList<QPair<QString, int>>& values) {
    clear();
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(DashboardSettingsKey, true));
    for (const auto& [name, value] : values)
      registry.WriteDword(name, uint32_t(value));
  };
  const auto stored = [](const QString& name) {
    TDeverirRegistry registry;
    return registry.OpenKeyReadOnly(DashboardSettingsKey) ? registry.ReadDword(name) : std::nullopt;
  };
  const auto guard = qScopeGuard(clear);
  const float scale = GeometryScale(QGuiApplication::primaryScreen());
  struct TCase {
    const char* Name;
    QList<QPair<QString, int>> Stored;
    int Left, Right;
  };
  const TCase cases[] = {
    {"pixel widths alone", {{u"DashboardLeftPaneSize"_s, 300}, {u"DashboardRightPaneSize"_s, 280}}, 300, 280},
    {"milli-points decide",
     {{u"DashboardLeftPaneSize"_s, 400},
      {u"DashboardLeftPaneSizeMilliPt"_s, PixelToMilliPtByScale(220, scale)},
      {u"DashboardRightPaneSizeMilliPt"_s, PixelToMilliPtByScale(330, scale)}},
     220, 330},
    {"the page pane stops at 500", {{u"DashboardLeftPaneSize"_s, 900}}, 500, 260},
  };
  for (const TCase& item : cases) {
    store(item.Stored);
    FDesigner.reset();
    TChartsDashboardDesignForm& designer = OpenDesigner();
    EXPECT_EQ(designer.findChild<QWidget*>(u"plLeft"_s)->width(), item.Left) << item.Name;
    EXPECT_EQ(designer.findChild<QWidget*>(u"plRight"_s)->width(), item.Right) << item.Name;
  }

  // Dragging the handle beside the page pane by 40 pixels widens it and keeps both widths.
  clear();
  FDesigner.reset();
  TChartsDashboardDesignForm& designer = OpenDesigner();
  auto* splitter = designer.findChild<QSplitter*>(u"PaneSplitter"_s);
  ASSERT_TRUE(splitter);
  QWidget* left = designer.findChild<QWidget*>(u"plLeft"_s);
  const int before = left->width();
  QSplitterHandle* handle = splitter->handle(1);
  const QPoint from = handle->rect().center();
  const auto send = [handle](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, from + QPoint(40, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::NoButton);
  QCoreApplication::processEvents();
  // The handle follows the pointer to within its own width.
  const int dragged = left->width();
  EXPECT_NEAR(dragged, before + 40, splitter->handleWidth());
  EXPECT_EQ(stored(u"DashboardLeftPaneSize"_s), std::optional<uint32_t>(uint32_t(dragged)));
  EXPECT_EQ(stored(u"DashboardLeftPaneSizeMilliPt"_s),
            std::optional<uint32_t>(uint32_t(PixelToMilliPtByScale(dragged, scale))));
  EXPECT_EQ(stored(u"DashboardRightPaneSize"_s),
            std::optional<uint32_t>(uint32_t(designer.findChild<QWidget*>(u"plRight"_s)->width())));
  // The next designer opens at the dragged width.
  FDesigner.reset();
  EXPECT_EQ(OpenDesigner().findChild<QWidget*>(u"plLeft"_s)->width(), dragged);
}

// Side pane widths stored in points open as wide in a session at one or at two device pixels per
// logical pixel: the designer's logical pixels already carry the screen's density.
TEST_F(ChartsDashboardDesigner, StoredPaneWidthsOpenAsWideAtEitherDensity)
{
  const QStringList names = {u"DashboardLeftPaneSizeMilliPt"_s, u"DashboardRightPaneSizeMilliPt"_s};
  const auto forget = qScopeGuard([&names] {
    TDeverirRegistry registry;
    if (registry.OpenKey(DashboardSettingsKey, false))
      for (const QString& name : names)
        registry.DeleteValue(name);
  });
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(DashboardSettingsKey, true));
    registry.WriteDword(names[0], 240000);
    registry.WriteDword(names[1], 300000);
  }
  TChartsDashboardDesignForm& designer = OpenDesigner();
  EXPECT_EQ(designer.findChild<QWidget*>(u"plLeft"_s)->width(), 240)
    << "at a device pixel ratio of " << designer.devicePixelRatioF();
  EXPECT_EQ(designer.findChild<QWidget*>(u"plRight"_s)->width(), 300)
    << "at a device pixel ratio of " << designer.devicePixelRatioF();
}

TEST_F(ChartsDashboardDesigner, ThePageMenuNeverOffersToDeleteEveryPage)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const auto action = [](QMenu* menu, const QString& text) -> QAction* {
    for (QAction* each : menu->actions())
      if (each->text() == text)
        return each;
    return nullptr;
  };
  QMenu* blank = designer.PageListMenu(-1);
  EXPECT_TRUE(action(blank, u"New Page"_s));
  EXPECT_FALSE(action(blank, u"Delete Page"_s));
  QMenu* one = designer.PageListMenu(1);
  ASSERT_TRUE(action(one, u"Delete Page"_s));
  EXPECT_TRUE(action(one, u"Delete Page"_s)->isEnabled());
  designer.PageList()->selectAll();
  QMenu* all = designer.PageListMenu(0);
  EXPECT_FALSE(action(all, u"Delete Page"_s)->isEnabled());
}

// F5 presents from the first page and Shift+F5 from the page shown; either way the designer keeps
// its page while the presentation runs and after Escape ends it. The presenter waits for the
// key's release before it reacts to F5 itself.
TEST_F(ChartsDashboardDesigner, F5PresentsFromTheFirstPageAndTheDesignerKeepsItsPage)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const TDeverirHandle dashboard = designer.DVDashboardHandle();
  const std::pair<Qt::KeyboardModifiers, int> cases[] = {{Qt::NoModifier, 0}, {Qt::ShiftModifier, 1}};
  for (const auto& [modifiers, start] : cases) {
    designer.SetCurrentPage(1);
    QTest::keyPress(&designer, Qt::Key_F5, modifiers);
    TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
    ASSERT_TRUE(present) << int(modifiers);
    EXPECT_EQ(present->windowTitle(), u"Sales Overview"_s);
    EXPECT_FALSE(present->FShouldHandleKeyF5);
    QTest::keyRelease(&designer, Qt::Key_F5, modifiers);
    EXPECT_TRUE(present->FShouldHandleKeyF5);
    ASSERT_TRUE(ServeMainThreadUntil([present] { return present->VFView() != nullptr; })) << int(modifiers);
    EXPECT_EQ(LibDV::dv_obtainPresentPageIndex(dashboard), start) << int(modifiers);
    EXPECT_EQ(designer.CurrentPageIndex(), 1) << int(modifiers);

    QTest::keyClick(present, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ChartsDashboardPresentForm, nullptr) << int(modifiers);
    // The core library's copy ends on a worker; none is left for the next presentation.
    EXPECT_TRUE(ServeMainThreadUntil([] { return Engine::PresentationCopies() == 0; })) << int(modifiers);
    EXPECT_EQ(designer.CurrentPageIndex(), 1) << int(modifiers);
    EXPECT_EQ(designer.CurrentPage(), Page(1)) << int(modifiers);
    EXPECT_EQ(designer.PageList()->currentRow(), 1) << int(modifiers);
  }
}

// Every entry that presents other than F5 starts on the page shown, as Shift+F5 does: the View
// menu's Present, the information pane's Present button and the tool strip's and status bar's
// present buttons. Each is used on the second page and ends with Escape.
TEST_F(ChartsDashboardDesigner, ThePresentEntriesStartOnThePageShown)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  const TDeverirHandle dashboard = designer.DVDashboardHandle();
  auto* pane = designer.findChild<TOrvantaGeneralInfoFrame*>();
  ASSERT_TRUE(pane);
  const std::pair<const char*, std::function<void()>> entries[] = {
    {"View menu",
     [&designer] {
       for (QAction* entry : designer.ObtainViewActionClients())
         if (entry->text() == u"Present"_s)
           entry->trigger();
     }},
    {"information pane", [pane] { QTest::mouseClick(pane->PresentButton(), Qt::LeftButton); }},
    {"status bar", [&designer] { designer.findChild<QToolButton*>(u"btStatusBarPresent"_s)->click(); }},
  };
  for (const auto& [entry, use] : entries) {
    designer.SetCurrentPage(1);
    use();
    TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
    ASSERT_TRUE(present) << entry;
    ASSERT_TRUE(ServeMainThreadUntil([present] { return present->VFView() != nullptr; })) << entry;
    EXPECT_EQ(LibDV::dv_obtainPresentPageIndex(dashboard), 1) << entry;
    QTest::keyClick(present, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ChartsDashboardPresentForm, nullptr) << entry;
    EXPECT_TRUE(ServeMainThreadUntil([] { return Engine::PresentationCopies() == 0; })) << entry;
  }
}

TEST(ChartsDashboardRefreshHint, TellsHowLongAgoTheDataWasRead)
{
  const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(15, 30, 0), Qt::UTC);
  const int64_t at = now.toSecsSinceEpoch();
  const QDateTime twoHours = now.addSecs(-7200).toLocalTime();
  const std::pair<int64_t, QString> cases[] = {
    {0, u"--"_s},
    {at - 3, u"Now"_s},
    {at - 30, u"<1m"_s},
    {at - 125, u"2m"_s},
    {at - 3599, u"59m"_s},
    {at - 7200, twoHours.toString(u"yyyy-MM-dd"_s) +
                  (twoHours.time() == QTime(0, 0) ? QString() : u" "_s + twoHours.toString(u"HH:mm:ss"_s))}};
  for (const auto& [time, text] : cases)
    EXPECT_EQ(TChartsDashboardDesignForm::RefreshTimeHint(time, now), u"Data Refresh Time: "_s + text) << time;
}

// --- Smooth wheel scrolling --------------------------------------------------------------------

QWheelEvent Wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = {})
{
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  return QWheelEvent(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                     Qt::NoScrollPhase, false);
}

class ChartsSmoothScrollTest : public testing::Test {
protected:
  void SetUp() override
  {
    FList.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int row = 0; row < 300; ++row)
      FList.addItem(u"Row %1"_s.arg(row));
    FList.resize(200, 200);
    FList.show();
    QCoreApplication::processEvents();
    FBar = FList.verticalScrollBar();
    FBar->setSingleStep(20);
  }

  QListWidget FList;
  QScrollBar* FBar = nullptr;
};

TEST_F(ChartsSmoothScrollTest, TheWheelGlidesToItsTargetAndFurtherNotchesMoveIt)
{
  ASSERT_GT(FBar->maximum(), 1000);
  TChartsVTreeSmoothScroll scroll(&FList);
  std::set<int> seen;
  QObject::connect(FBar, &QScrollBar::valueChanged, [&](int value) { seen.insert(value); });
  const int notch = QApplication::wheelScrollLines() * 20;

  // Two notches towards the user, the second while gliding: one glide of two notches.
  QWheelEvent down = Wheel(FList.viewport(), -120);
  QApplication::sendEvent(FList.viewport(), &down);
  ASSERT_TRUE(scroll.IsAnimating());
  QApplication::sendEvent(FList.viewport(), &down);
  EXPECT_EQ(scroll.Target(), 2 * notch);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !scroll.IsAnimating(); }, 5000));
  EXPECT_EQ(FBar->value(), 2 * notch);
  // It glided: positions between start and target were shown.
  EXPECT_GT(seen.size(), 2u);

  // A high-resolution quarter notch moves a quarter of the increment.
  QWheelEvent quarter = Wheel(FList.viewport(), 30);
  QApplication::sendEvent(FList.viewport(), &quarter);
  EXPECT_EQ(scroll.Target(), 2 * notch - notch / 4.0);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !scroll.IsAnimating(); }, 5000));

  // With Ctrl a notch moves one page.
  const int start = FBar->value();
  QWheelEvent page = Wheel(FList.viewport(), -120, Qt::ControlModifier);
  QApplication::sendEvent(FList.viewport(), &page);
  EXPECT_EQ(scroll.Target(), start + FList.viewport()->height());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !scroll.IsAnimating(); }, 5000));
}

TEST_F(ChartsSmoothScrollTest, AtTheEndOrWithNothingToScrollTheWheelIsConsumedAndNothingMoves)
{
  TChartsVTreeSmoothScroll scroll(&FList);
  FBar->setValue(0);
  QWheelEvent up = Wheel(FList.viewport(), 120);
  EXPECT_TRUE(QApplication::sendEvent(FList.viewport(), &up));
  EXPECT_TRUE(up.isAccepted());
  EXPECT_FALSE(scroll.IsAnimating());
  EXPECT_EQ(FBar->value(), 0);

  QListWidget small;
  small.addItem(u"Only"_s);
  small.resize(200, 200);
  small.show();
  TChartsVTreeSmoothScroll fits(&small);
  QWheelEvent down = Wheel(small.viewport(), -120);
  QApplication::sendEvent(small.viewport(), &down);
  EXPECT_FALSE(fits.IsAnimating());
}

TEST_F(ChartsSmoothScrollTest, ALateStepCountsAsSixteenMillisecondsAndTheLastStepLandsExactly)
{
  TChartsVTreeSmoothScroll scroll(&FList);
  QWheelEvent down = Wheel(FList.viewport(), -120);
  QApplication::sendEvent(FList.viewport(), &down);
  const double target = scroll.Target();
  scroll.AnimationStep(5.0); // a stall: eased as one 16 ms step, not a jump to the end
  EXPECT_GT(scroll.Current(), 0);
  EXPECT_LT(scroll.Current(), target);
  for (int step = 0; step < 100 && scroll.IsAnimating(); ++step)
    scroll.AnimationStep(0.012);
  EXPECT_FALSE(scroll.IsAnimating());
  EXPECT_EQ(scroll.Current(), target);
  EXPECT_EQ(FBar->value(), int(target));
}

// --- Parameter list and completion -----------------------------------------------------------

class ChartsParameterTreeTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    DeverirThreadCenter = FThreads.get();
    FService = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(FService, SamplePath(), 0);
    CCDeverir->openFormService(FService);
    ASSERT_TRUE(CCDeverir->designFormFetch(FService));
  }
  void TearDown() override
  {
    CCDeverir->deleteFormService(FService);
    FThreads.reset();
    DeverirThreadCenter = nullptr;
  }

  // Runs work on a worker, serving its synchronized steps until it ends.
  void OnWorker(const std::function<void()>& work)
  {
    std::atomic<bool> done = false;
    std::thread worker([&] {
      work();
      done = true;
    });
    EXPECT_TRUE(ServeMainThreadUntil([&] { return done.load(); }));
    worker.join();
  }

  QStringList ParameterNames()
  {
    QStringList names;
    for (const TDeverirHandle handle :
         CCDeverir->chartsWorkspaceFormObtainParameters(FService, true, true).value_or(QList<TDeverirHandle>{})) {
      TCMChartsParameter parameter;
      parameter.setCCHandle(handle);
      const TCMReadAccess access(parameter);
      names << parameter.GetName();
    }
    return names;
  }

  // A SQLite script editor with completion on, in the form.
  static TEEAutoCompleteMemo* NewEditor(QWidget& form)
  {
    auto* host = new QWidget(&form);
    host->resize(form.size());
    auto* memo = new TEEAutoCompleteMemo;
    memo->InitEditor(host);
    memo->SetLanguageWithConnType(ccSQLITE);
    memo->SetUseAutoComplete(true);
    return memo;
  }

  TFacadeContext FContext;
  std::unique_ptr<TDeverirThreadCenter> FThreads = std::make_unique<TDeverirThreadCenter>();
  TDeverirHandle FService = 0;
};

TEST_F(ChartsParameterTreeTest, TheEditorOffersTheParametersHighlightsTheirNamesAndInsertsTheirIdentifiers)
{
  ASSERT_TRUE(ParameterNames().contains(u"Region"_s));
  TBaseForm form;
  form.resize(500, 300);
  TEEAutoCompleteMemo* memo = NewEditor(form);
  memo->SetText("SELECT region FROM sales WHERE ");
  EXPECT_NE(memo->ColorTypeAt(7), SyntaxColorTypeKeyword);
  OnWorker([&] { SetupAutoCompleteForParameterInThread(FService, memo, form.FormID(), true, true, true); });

  EXPECT_EQ(memo->DynamicKeywordCount(EEParameterList), ParameterNames().size());
  // The names are keywords of the lexer now, in any letter case; other words are not.
  EXPECT_EQ(memo->ColorTypeAt(7), SyntaxColorTypeKeyword);
  EXPECT_NE(memo->ColorTypeAt(19), SyntaxColorTypeKeyword);
  // A new language keeps them.
  memo->SetLanguageWithConnType(ccPGSQL);
  EXPECT_EQ(memo->ColorTypeAt(7), SyntaxColorTypeKeyword);

  form.show();
  memo->EditorWidget()->setFocus();
  memo->SetCurrentPosition(memo->GetTextLength());
  for (const QChar character : u"Regi"_s)
    QTest::sendKeyEvent(QTest::Click, memo->EditorWidget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
  ASSERT_TRUE(memo->IsAutoCompleteWindowShowing());
  const QAbstractItemModel* offered = memo->AutoCompleteBox()->model();
  ASSERT_GT(offered->rowCount(), 0);
  EXPECT_EQ(offered->index(0, 0).data().toString(), u"Region"_s);
  // The typed word gives way to the identifier (the name when the core library forms none).
  QTest::keyClick(memo->EditorWidget(), Qt::Key_Return);
  const QString identifier = CCDeverir->chartsWorkspaceFormObtainParameterIdentifier(FService, u"Region"_s);
  EXPECT_EQ(QString::fromUtf8(memo->GetText()),
            u"SELECT region FROM sales WHERE "_s + (identifier.isEmpty() ? u"Region"_s : identifier));

  // A form gone while the worker ran leaves the editor alone.
  TEEAutoCompleteMemo* fresh = NewEditor(form);
  const uint32_t gone = form.FormID();
  form.RenewFormID();
  OnWorker([&] { SetupAutoCompleteForParameterInThread(FService, fresh, gone, true, true, false); });
  EXPECT_EQ(fresh->DynamicKeywordCount(EEParameterList), -1);
}

TEST_F(ChartsParameterTreeTest, TheTreeShowsEveryParameterFiltersByNameAndInsertsOnDoubleClick)
{
  TBaseForm form;
  auto* frame = new TVTFilterFrame(&form);
  TEEAutoCompleteMemo* memo = NewEditor(form);
  SetupParameterTreeFilterFrame(frame);
  ASSERT_TRUE(AttachParameterTreeEvents(frame, memo));
  EXPECT_FALSE(AttachParameterTreeEvents(frame, memo));
  std::optional<bool> empty;
  OnWorker([&] {
    SetupTreeForParameterInThread(FService, frame->VTree, form.FormID(), true, true,
                                  [&](bool value) { empty = value; });
  });
  ASSERT_EQ(empty, false);
  QAbstractItemModel* model = frame->VTree->model();
  const QStringList names = ParameterNames();
  ASSERT_EQ(model->rowCount(), names.size());
  EXPECT_EQ(ParameterTreeEmptyText(frame->VTree), u"No parameters"_s);
  for (int row = 0; row < model->rowCount(); ++row) {
    const auto node = ParameterNodeOf(model->index(row, 0));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Name, names[row]);
    EXPECT_EQ(node->ImageIndex, 58);
    EXPECT_EQ(node->DragValue, CCDeverir->chartsWorkspaceFormObtainParameterIdentifier(FService, node->Name));
    // Rows drag out as the identifier.
    std::unique_ptr<QMimeData> mime(model->mimeData({model->index(row, 0)}));
    EXPECT_EQ(mime->text(), node->DragValue);
  }

  // The filter keeps names containing the text in any letter case.
  form.show();
  frame->beTextFilter->setText(u"REGI"_s);
  frame->beTextFilterChange();
  for (int row = 0; row < model->rowCount(); ++row)
    EXPECT_EQ(frame->VTree->isRowHidden(row, {}), !names[row].contains(u"regi"_s, Qt::CaseInsensitive)) << row;

  // A double-click inserts only a selected row's identifier.
  const int region = int(names.indexOf(u"Region"_s));
  const QModelIndex index = model->index(region, 0);
  memo->SetText("a = ;");
  memo->SetCurrentPosition(4);
  emit frame->VTree->doubleClicked(index);
  EXPECT_EQ(memo->GetText(), "a = ;");
  frame->VTree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  emit frame->VTree->doubleClicked(index);
  const QByteArray dragged = ParameterNodeOf(index)->DragValue.toUtf8();
  EXPECT_EQ(memo->GetText(), "a = " + dragged + ";") << "inserted at the caret";
  EXPECT_EQ(memo->GetCurrentPosition(), 4 + dragged.size()) << "the caret follows the identifier";

  // No list from the core library (a service that is gone): the tree keeps its rows.
  bool called = false;
  OnWorker(
    [&] { SetupTreeForParameterInThread(0, frame->VTree, form.FormID(), true, true, [&](bool) { called = true; }); });
  EXPECT_FALSE(called);
  EXPECT_EQ(model->rowCount(), names.size());
  DetachParameterTreeEvents(frame);
  DetachParameterTreeEvents(frame);
}

TEST(ChartsParameterKeywords, WordTypesAndMerging)
{
  const std::pair<TCMChartsFieldType, int32_t> types[] = {{ChartsFieldTypeInt, EEWordTypeNumber},
                                                          {ChartsFieldTypeFloat, EEWordTypeNumber},
                                                          {ChartsFieldTypeBit, EEWordTypeNumber},
                                                          {ChartsFieldTypeInterval, EEWordTypeNumber},
                                                          {ChartsFieldTypeIntervalDay, EEWordTypeNumber},
                                                          {ChartsFieldTypeString, EEWordTypeText},
                                                          {ChartsFieldTypeGUID, EEWordTypeText},
                                                          {ChartsFieldTypeJson, EEWordTypeText},
                                                          {ChartsFieldTypeDefault, EEWordTypeText},
                                                          {ChartsFieldTypeDate, EEWordTypeDateTime},
                                                          {ChartsFieldTypeDateTimeWithTimeZone, EEWordTypeDateTime}};
  for (const auto& [type, word] : types)
    EXPECT_EQ(WordTypeOfFieldType(type), word) << int(type);

  QList<TEEAutoCompleteKeyword> target(2);
  {
    QList<TEEAutoCompleteKeyword> source(3);
    source[1].Name = "b";
    source[1].Placeholders = {{1, 2}, {5, 3}};
    MergeAutoCompleteKeywords(source, target);
  }
  ASSERT_EQ(target.size(), 5);
  EXPECT_EQ(target[3].Name, "b");
  ASSERT_EQ(target[3].Placeholders.size(), 2);
  EXPECT_EQ(target[3].Placeholders[1].StartPos, 5);
}

} // namespace

// The workspace window shows a page of the designer (after an undo on another page): the page is
// shown and selected, no page hides the view, a page of no dashboard here changes nothing shown,
// and each call tells the host that the designer changed.
TEST_F(ChartsDashboardDesigner, SetActivePageShowsThePageAndTellsTheHost)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  ASSERT_GE(PageCount(), 2);
  QList<QObject*> changes;
  QObject::connect(&designer, &TChartsDashboardDesignForm::ControlChange, &designer,
                   [&](QObject* sender) { changes.append(sender); });
  const struct {
    const char* Name;
    int Page; // -1: no page; -2: a handle of no page
    int ShownIndex;
    bool ViewShown;
  } cases[] = {{"second page", 1, 1, true},
               {"no page", -1, 1, false},
               {"first page", 0, 0, true},
               {"a handle of no page", -2, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const qsizetype before = changes.size();
    designer.SetActivePage(c.Page >= 0 ? Page(c.Page) : c.Page == -1 ? 0 : FDashboard);
    EXPECT_EQ(designer.CurrentPageIndex(), c.ShownIndex);
    EXPECT_EQ(!designer.VFView()->isHidden(), c.ViewShown);
    if (c.ViewShown)
      EXPECT_EQ(designer.PageList()->currentRow(), c.ShownIndex);
    else
      EXPECT_TRUE(designer.PageList()->selectedItems().isEmpty());
    EXPECT_EQ(changes.mid(before), QList<QObject*>{&designer});
  }
}

// The object list's three order commands are offered by no menu; the one of the order given
// is the only one checked, and a command the user runs checks itself alone and tells the host.
TEST_F(ChartsDashboardDesigner, TheObjectListsOrderCommandsKeepOneCheckAndTellTheHost)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  struct TCase {
    TDVDashboardObjectListSortBy SortBy;
    QString Caption;
  };
  const TCase cases[] = {{dvDashboardObjectListSortByZOrder, u"Sort by Z-Order"_s},
                         {dvDashboardObjectListSortByName, u"Sort by Name"_s},
                         {dvDashboardObjectListSortByType, u"Sort by Type"_s}};
  const auto checked = [&designer, &cases] {
    QList<TDVDashboardObjectListSortBy> on;
    for (const TCase& each : cases)
      if (designer.ObjectListSortAction(each.SortBy)->isChecked())
        on.append(each.SortBy);
    return on;
  };
  for (const TCase& each : cases) {
    QAction* action = designer.ObjectListSortAction(each.SortBy);
    ASSERT_TRUE(action) << each.SortBy;
    EXPECT_EQ(action->text(), each.Caption);
    EXPECT_FALSE(action->isVisible()) << each.SortBy;
  }
  EXPECT_EQ(checked(), QList{dvDashboardObjectListSortByZOrder});
  designer.UpdateObjectListSortBy(dvDashboardObjectListSortByName);
  EXPECT_EQ(checked(), QList{dvDashboardObjectListSortByName});
  EXPECT_TRUE(FHost.FSortChoices.isEmpty());
  for (const TCase& each : {cases[2], cases[2], cases[0]}) {
    designer.ObjectListSortAction(each.SortBy)->trigger();
    EXPECT_EQ(checked(), QList{each.SortBy});
  }
  EXPECT_EQ(FHost.FSortChoices, (QList{dvDashboardObjectListSortByType, dvDashboardObjectListSortByType,
                                       dvDashboardObjectListSortByZOrder}));
}

namespace {

// The captions of a menu's entries, "-" for a separator and " (off)" after a disabled entry,
// " (on)" after a checked one.
QStringList MenuCaptions(const QMenu& menu)
{
  QStringList captions;
  for (const QAction* action : menu.actions())
    captions << (action->isSeparator() ? u"-"_s
                                       : action->text() + (action->isEnabled() ? QString() : u" (off)"_s) +
                                           (action->isChecked() ? u" (on)"_s : QString()));
  return captions;
}

// Each row of the tree, depth first: its name, indented by two spaces a level.
QStringList TreeRows(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0)
{
  QStringList rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    rows << QString(depth * 2, u' ') + index.data().toString();
    rows << TreeRows(model, index, depth + 1);
  }
  return rows;
}

} // namespace

// The pane on the right is an information page control with the general page alone: no tab row,
// no title while the general page is active; its header names the dashboard with its picture and
// shows that name only while another page is active.
TEST_F(ChartsDashboardDesigner, TheInformationPaneIsAPageControlWhoseHeaderNamesTheDashboard)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  TInfoPageControlFrame* pages = designer.InfoPageControl();
  ASSERT_TRUE(pages);
  EXPECT_TRUE(pages->isVisible());
  EXPECT_EQ(pages->getPageCount(), 1);
  EXPECT_EQ(pages->ActivePage(), designer.GeneralInfoPane());
  EXPECT_FALSE(pages->IsTabRowShown());
  EXPECT_FALSE(pages->IsTitlePanelShown());
  EXPECT_TRUE(designer.findChild<TOrvantaGeneralInfoFrame*>()->isVisible());
  TChartsHeaderInfoPanel* header = designer.HeaderInfoPane();
  ASSERT_TRUE(header);
  ASSERT_EQ(header->InfoPanes().size(), 3);
  EXPECT_EQ(header->InfoPanes()[0]->Name(), u"Sales Overview"_s);
  EXPECT_EQ(header->InfoPanes()[0]->Hint(), u"Dashboard"_s);
  EXPECT_EQ(designer.HeaderInfoText(), u"Sales Overview\nDashboard"_s);

  // A second page (as a later pane would add): the header shows the name row alone on it, and
  // hides it again back on the general page.
  auto* other = new QLabel(u"other"_s);
  TInfoPage* page = pages->addPage(other, u"Other"_s, u"INFO_USING"_s, u"INFO_USING_SELECTED"_s, true, false);
  pages->setActivePage(page);
  EXPECT_FALSE(header->InfoPanes()[0]->isHidden());
  EXPECT_TRUE(header->InfoPanes()[1]->isHidden());
  EXPECT_TRUE(header->InfoPanes()[2]->isHidden());
  pages->setActivePage(designer.GeneralInfoPane());
  for (const TChartsObjectHeaderInfoPanel* slot : header->InfoPanes())
    EXPECT_TRUE(slot->isHidden());
}

// The Using tree, kept out of sight, fills from the relations the core library reports for this
// dashboard: flat, every object once, data sources before charts, each kind in natural order of
// names; nested, each chart with its data source under it. Its menu designs the data source or
// chart of the row and flips the host's flatten choice; a double click designs too.
TEST_F(ChartsDashboardDesigner, TheUsingTreeListsWhatTheDashboardUsesAndDesignsItsRows)
{
  // The relations come through the program's notification centre; the rows are told apart by
  // the wrappers' classes.
  const auto center = UseNotificationCenter(true);
  const TImageCollectionsInUse images;
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QTreeView* tree = designer.UsingTree();
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->isHidden()) << "no relations yet";
  EXPECT_FALSE(tree->isVisible());
  // No page shows the tree: its panel is opened directly.
  tree->parentWidget()->show();
  CONotificationCenter->addObserver(&designer, &designer, u"OnChartsObjectRelationFetched"_s,
                                    u"ChartsObjectRelationFetched"_s, 0, nullptr);
  // Another object's relations leave the tree alone.
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(FService, 0);
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(FService, chart, false);
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(FService, FDashboard, false);
  QAbstractItemModel* model = tree->model();
  ASSERT_TRUE(ServeMainThreadUntil([model] { return model->rowCount() > 0; }));
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
  EXPECT_TRUE(tree->isVisible());

  // Flat (the host's first choice): one level, each object once, data sources first.
  ASSERT_TRUE(FHost.IsFlattenTree());
  const QStringList flat = TreeRows(*model);
  EXPECT_EQ(QSet<QString>(flat.begin(), flat.end()).size(), flat.size()) << flat.join(u", "_s).toStdString();
  QStringList sources, charts;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    EXPECT_EQ(model->rowCount(index), 0);
    EXPECT_FALSE(index.data(Qt::DecorationRole).isNull()) << index.data().toString().toStdString();
    const auto type = TCMObjectType(static_cast<TChartsRelationTreeModel*>(model)->Info(index)->FObjectType);
    ASSERT_TRUE(type == TCMObjectType::ChartsDataSource || type == TCMObjectType::ChartsChart);
    EXPECT_TRUE(type == TCMObjectType::ChartsChart || charts.isEmpty()) << "a data source after a chart";
    (type == TCMObjectType::ChartsDataSource ? sources : charts) << index.data().toString();
  }
  ASSERT_FALSE(sources.isEmpty());
  ASSERT_GE(charts.size(), 2);
  QCollator natural;
  natural.setNumericMode(true);
  natural.setCaseSensitivity(Qt::CaseInsensitive);
  for (QStringList names : {sources, charts}) {
    const QStringList shown = names;
    std::sort(names.begin(), names.end(), [&natural](const QString& a, const QString& b) { return natural(a, b); });
    EXPECT_EQ(shown, names);
  }

  // The menu on a data source's row, then on a chart's; Expand and Collapse wait for the nested tree.
  const auto rowOf = [model](const QString& name) {
    return model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
  };
  const auto handleOf = [model](const QModelIndex& index) {
    return static_cast<TChartsRelationTreeModel*>(model)->Info(index)->FCMBase;
  };
  const struct {
    QString Name;
    QString Design;
    TChartsDesignKind Kind;
  } rows[] = {{sources.first(), u"Design Data Source"_s, TChartsDesignKind::DataSource},
              {charts.first(), u"Design Chart"_s, TChartsDesignKind::Chart}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name.toStdString());
    tree->setCurrentIndex(rowOf(row.Name));
    QMenu* menu = designer.UsingTreeMenu();
    EXPECT_EQ(MenuCaptions(*menu), (QStringList{row.Design, u"-"_s, u"Expand All (off)"_s, u"Collapse All (off)"_s,
                                                u"Flatten Object List (on)"_s}));
    FHost.FOpened.clear();
    MenuItem(*menu, row.Design)->trigger();
    ASSERT_EQ(FHost.FOpened.size(), 1);
    EXPECT_EQ(FHost.FOpened[0].first, row.Kind);
    EXPECT_EQ(FHost.FOpened[0].second, handleOf(rowOf(row.Name)));
    FHost.FOpened.clear();
    emit tree->doubleClicked(tree->currentIndex());
    EXPECT_EQ(FHost.FOpened.size(), 1);
  }

  // Flatten off: the charts at the top, each with its data source below; a data source that
  // several charts read shows under each of them.
  MenuItem(*designer.UsingTreeMenu(), u"Flatten Object List"_s)->trigger();
  EXPECT_FALSE(FHost.IsFlattenTree());
  const QStringList nested = TreeRows(*model);
  int topLevel = 0;
  for (const QString& row : nested)
    topLevel += row.startsWith(u' ') ? 0 : 1;
  EXPECT_EQ(topLevel, charts.size()) << nested.join(u", "_s).toStdString();
  EXPECT_GT(nested.count(u"  "_s + sources.first()), 1) << nested.join(u", "_s).toStdString();
  tree->setCurrentIndex(QModelIndex());
  EXPECT_EQ(MenuCaptions(*designer.UsingTreeMenu()),
            (QStringList{u"Expand All"_s, u"Collapse All"_s, u"Flatten Object List"_s}));
  MenuItem(*designer.UsingTreeMenu(), u"Expand All"_s)->trigger();
  EXPECT_TRUE(tree->isExpanded(model->index(0, 0)));
  MenuItem(*designer.UsingTreeMenu(), u"Collapse All"_s)->trigger();
  EXPECT_FALSE(tree->isExpanded(model->index(0, 0)));
}

// Out of sight the Using tree takes the relations but fetches no row for them, not even when the
// designer is shown again; once in sight its rows are those of the relations, and they follow a
// flatten choice made elsewhere while it was hidden.
TEST_F(ChartsDashboardDesigner, TheUsingTreeFetchesItsRowsOnlyInSightAndOnlyWhenTheyChanged)
{
  TCONotificationCenter center(FContext.Handle());
  CONotificationCenter = &center;
  RegisterChartsObjectTypeRows();
  const auto forget = qScopeGuard([this] {
    FDesigner.reset();
    CONotificationCenter = nullptr;
    UnregisterChartsObjectTypeRows();
  });
  const TImageCollectionsInUse images;
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QTreeView* tree = designer.UsingTree();
  QAbstractItemModel* model = tree->model();
  QSignalSpy fetched(model, &QAbstractItemModel::modelReset);
  CONotificationCenter->addObserver(&designer, &designer, u"OnChartsObjectRelationFetched"_s,
                                    u"ChartsObjectRelationFetched"_s, 0, nullptr);
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(FService, FDashboard, false);
  ASSERT_TRUE(ServeMainThreadUntil([tree] { return !tree->isHidden(); }));
  EXPECT_FALSE(tree->isVisible());
  EXPECT_EQ(model->rowCount(), 0);
  fetched.clear();
  designer.hide();
  designer.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(fetched.count(), 0);
  EXPECT_EQ(model->rowCount(), 0);

  // In sight: every used object once, at the top level, while the host asks for a flat list.
  ASSERT_TRUE(FHost.IsFlattenTree());
  tree->parentWidget()->show();
  const QStringList flat = TreeRows(*model);
  ASSERT_FALSE(flat.isEmpty());
  EXPECT_EQ(QSet<QString>(flat.begin(), flat.end()).size(), flat.size()) << flat.join(u", "_s).toStdString();
  for (const QString& row : flat)
    EXPECT_FALSE(row.startsWith(u' ')) << row.toStdString();
  // Shown again unchanged: nothing is fetched.
  fetched.clear();
  designer.hide();
  designer.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(fetched.count(), 0);
  EXPECT_EQ(TreeRows(*model), flat);

  // Another tab turned flattening off while the tree was out of sight: shown, it nests.
  tree->parentWidget()->hide();
  FHost.SetIsFlattenTree(false);
  tree->parentWidget()->show();
  const QStringList nested = TreeRows(*model);
  EXPECT_TRUE(std::any_of(nested.begin(), nested.end(), [](const QString& row) { return row.startsWith(u' '); }))
    << nested.join(u", "_s).toStdString();
  EXPECT_GT(nested.size(), flat.size()) << "a data source read by several charts shows under each";
}

// A dashboard that uses nothing leaves its Using tree empty and hidden.
TEST_F(ChartsDashboardDesigner, TheUsingTreeOfADashboardThatUsesNothingStaysEmptyAndHidden)
{
  // The relations come through the program's notification centre.
  const auto center = UseNotificationCenter(false);
  TDeverirHandle empty = 0, diagram = 0;
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormAddDashboard(FService, u"Empty Board"_s, empty, diagram));
  FDashboard = empty;
  TChartsDashboardDesignForm& designer = OpenDesigner();
  CONotificationCenter->addObserver(&designer, &designer, u"OnChartsObjectRelationFetched"_s,
                                    u"ChartsObjectRelationFetched"_s, 0, nullptr);
  QSignalSpy refilled(designer.UsingTree()->model(), &QAbstractItemModel::modelReset);
  CCDeverir->chartsWorkspaceFormFetchObjectRelation(FService, empty, false);
  ASSERT_TRUE(ServeMainThreadUntil([&refilled] { return refilled.count() > 0; }));
  EXPECT_EQ(designer.UsingTree()->model()->rowCount(), 0);
  EXPECT_TRUE(designer.UsingTree()->isHidden());
}

// The switch list, on a panel kept hidden, holds the host's dashboards and stands on this one;
// choosing another asks the host for that dashboard's tab and the list stays on this one;
// choosing this one asks nothing.
TEST_F(ChartsDashboardDesigner, TheSwitchListOpensTheChosenDashboardAndStaysOnItsOwn)
{
  FHost.FDashboards = {{u"Board 2"_s, 77}, {u"Sales Overview"_s, FDashboard}, {u"Board 10"_s, 78}};
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QComboBox* list = designer.SwitchDashboardList();
  ASSERT_TRUE(list);
  EXPECT_TRUE(designer.SwitchDashboardPanel()->isHidden());
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentText(), u"Sales Overview"_s);
  list->setCurrentIndex(1);
  EXPECT_TRUE(FHost.FOpened.isEmpty());
  list->setCurrentIndex(2);
  ASSERT_EQ(FHost.FOpened.size(), 1);
  EXPECT_EQ(FHost.FOpened[0].first, TChartsDesignKind::Dashboard);
  EXPECT_EQ(FHost.FOpened[0].second, 78u);
  EXPECT_EQ(list->currentText(), u"Sales Overview"_s);
}

// The older general pane stays hidden; opened directly, its "Refresh Data" link is blue, points
// with a hand, is underlined only while the pointer is over it, and refreshes the dashboard when
// clicked.
TEST_F(ChartsDashboardDesigner, TheOlderGeneralPanesLinkUnderlinesUnderThePointerAndRefreshes)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  QWidget* pane = designer.DashboardGeneralPanel();
  ASSERT_TRUE(pane);
  EXPECT_TRUE(pane->isHidden());
  static std::atomic<int> refreshes = 0;
  static decltype(LibCC::chartsWorkspaceFormRefreshData) refresh = nullptr;
  refresh = LibCC::chartsWorkspaceFormRefreshData;
  refreshes = 0;
  const TScopedEntry counted(LibCC::chartsWorkspaceFormRefreshData,
                             +[](TDeverirHandle context, TDeverirHandle service, TDeverirHandle object) {
                               ++refreshes;
                               return refresh(context, service, object);
                             });
  designer.findChild<QWidget*>(u"plInfoPageControl"_s)->hide();
  pane->show();
  QLabel* link = designer.DashboardGeneralRefreshDataLabel();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return link->isVisible() && link->width() > 0; }));
  EXPECT_EQ(link->text(), u"Refresh Data"_s);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  // The lowest pixel row that holds the link's blue; -1 for none.
  const auto lowestInk = [](const QImage& image) {
    for (int y = image.height() - 1; y >= 0; --y)
      if (PixelsNear(image, QRect(0, y, image.width(), 1), QColor(0x3A, 0xAD, 0xDA)) > 0)
        return y;
    return -1;
  };
  const int plain = lowestInk(link->grab().toImage());
  EXPECT_GE(plain, 0) << "the link is drawn in its blue";

  QTest::mouseMove(link, QPoint(4, link->height() / 2));
  ASSERT_TRUE(ServeMainThreadUntil([&] { return link->font().underline(); }));
  EXPECT_GT(lowestInk(link->grab().toImage()), plain) << "the underline shows below the letters";
  QTest::mouseMove(pane, QPoint(pane->width() / 2, pane->height() - 4));
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !link->font().underline(); }));

  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
  EXPECT_TRUE(ServeMainThreadUntil([&] { return refreshes == 1; }));
}

// The designer's tour type is the dashboard's, yet it never shows a tour itself; on a screen of
// another density the chart list draws its pictures again.
TEST_F(ChartsDashboardDesigner, TheDesignerNamesTheDashboardTourAndRedrawsTheChartListOnAnotherScreen)
{
  TChartsDashboardDesignForm& designer = OpenDesigner();
  EXPECT_EQ(designer.FeatureTourType(), FeatureTourTypeBIDashboard);
  designer.ShowFeatureTour(true, true);
  EXPECT_FALSE(designer.FeatureTour());

  designer.ShowChartList();
  ASSERT_TRUE(designer.ChartListVisible());
  // Each drawing of the list reads the dashboard's chart list anew.
  static decltype(LibCC::chartsWorkspaceFormObtainDashboardChartList) read = nullptr;
  static int reads = 0;
  read = LibCC::chartsWorkspaceFormObtainDashboardChartList;
  reads = 0;
  const TScopedEntry counted(LibCC::chartsWorkspaceFormObtainDashboardChartList,
                             +[](TDeverirHandle context, TDeverirHandle service, TDeverirHandle dashboard,
                                 const STChartsDashboardChartListFilterInfo* filter, TDeverirHandle charts,
                                 TDeverirHandle used) {
                               ++reads;
                               read(context, service, dashboard, filter, charts, used);
                             });
  TScreenScale scale(2.0f);
  QEvent moved(QEvent::ScreenChangeInternal);
  QApplication::sendEvent(&designer, &moved);
  EXPECT_EQ(designer.CurrentPPI(), 192);
  EXPECT_EQ(reads, 1);
}
