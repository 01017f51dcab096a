// The workspace window's answers to the core library's notices that reach other windows' parts: a
// data source's query to apply, a presentation asking for a parameter's current value, and an
// undone dashboard edit turning to its page. The notices are posted through the program's
// notification center, as the core library posts them, so the window's own registrations are
// what is tested.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "core/DeverirOptions.h"
#include "dataeditor/DataEditFrame.h"
#include "editor/SnippetManagerFrame.h"
#include "engine/CCDeverirFetchObjects.h"
#include "model/CMObjectType.h"
#include "model/CMProject.h"
#include "model/CMSnippet.h"
#include "model/GroupObjectLists.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "widgets/InfoPage.h"
#include "datasource/ChartsDataSourceQueryForm.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "forms/Dock2Form.h"
#include "forms/WDialogForm.h"
#include "theme/ProgramTabStrip.h"
#include "widgets/QueryTextEditor.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsParameter.h"

#include "model/EngineChartsWorkspace.h"
#include "services/EngineChartsFormService.h"
#include "sql/EngineSnippets.h"
#include "store/EngineObjectStore.h"
#include "WorkspaceWindowFixture.h"
#include "support/EditorLibrarySuite.h"
#include "support/ModalDialogs.h"

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Counts the parameter dialogs shown and closes each at once, keeping their captions.
class TParameterDialogCounter : public QObject {
public:
  TParameterDialogCounter() { qApp->installEventFilter(this); }
  ~TParameterDialogCounter() override { qApp->removeEventFilter(this); }
  QStringList Captions;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (auto* dialog = qobject_cast<TChartsParameterForm*>(watched); dialog && event->type() == QEvent::Show) {
      Captions << dialog->windowTitle();
      QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    }
    return false;
  }
};

class WorkspaceNotificationHandlers : public TWorkspaceWindowFixture {
protected:
  static TChartsDataSourceDesignForm* DataSourceDesignerOf(TChartsWorkspaceDesignForm* window, TDeverirHandle source)
  {
    const int index = window->FindTabIndexOfObject(source);
    auto* tab = index > 0 ? qobject_cast<TChartsDesignTabForm*>(window->Tabs()->Model().TabObject(index)) : nullptr;
    return tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
  }

  // The sample open in a new window with its first data source (source) in a tab: that tab's
  // designer once its preview has read its rows, null when it does not come.
  TChartsDataSourceDesignForm* OpenFirstDataSourcesDesigner(TChartsWorkspaceDesignForm*& window,
                                                             TDeverirHandle* source = nullptr)
  {
    TDeverirHandle opened = 0;
    window = OpenSampleFirstDataSource(opened);
    if (source)
      *source = opened;
    TChartsDataSourceDesignForm* designer = DataSourceDesignerOf(window, opened);
    return designer && WaitUntil([designer] { return designer->DataEditFrame()->CCDatasetForDisplay() != nullptr; })
             ? designer
             : nullptr;
  }

  // The sample's parameter of that name.
  TDeverirHandle ParameterNamed(TChartsWorkspaceDesignForm* window, const QString& name)
  {
    const auto parameters = CCDeverir->chartsWorkspaceFormObtainParameters(window->CSFormHandle(), true, true);
    for (TDeverirHandle parameter : parameters.value_or(QList<TDeverirHandle>()))
      if (Engine::ReadText(parameter, Engine::ParameterProp::Name) == name)
        return parameter;
    return 0;
  }
};

TEST_F(WorkspaceNotificationHandlers, AQueryToApplyBringsItsDataSourceTabForwardAndAppliesTheEditorsText)
{
  TDeverirHandle source = 0;
  TChartsWorkspaceDesignForm* window = OpenSampleFirstDataSource(source);
  TChartsDataSourceDesignForm* designer = DataSourceDesignerOf(window, source);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return designer->DataEditFrame()->CCDatasetForDisplay() != nullptr; }));
  ASSERT_TRUE(designer->OpenQueryEditor({}));
  auto* box = qobject_cast<QPlainTextEdit*>(designer->QueryForm()->Editor()->Widget());
  ASSERT_TRUE(box);
  box->setFocus();
  QTest::keyClicks(box, u"SELECT 1"_s);
  // Another tab in front.
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0);
  window->OpenChartObject(chart);
  ASSERT_EQ(window->Tabs()->ActiveTab(), window->FindTabIndexOfObject(chart));

  // A notice about an object without a data source tab changes nothing.
  CONotificationCenter->postNotification(u"ChartsDataSourceQueryApplyRequired"_s, chart, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Tabs()->ActiveTab(), window->FindTabIndexOfObject(chart));

  // Applying a new query first asks its name, as the editor's Apply does; declined, the text stays.
  QString asked;
  OnModalDialog<TWDialogForm>([&asked](TWDialogForm& dialog) {
    asked = dialog.windowTitle();
    dialog.reject();
  });
  CONotificationCenter->postNotification(u"ChartsDataSourceQueryApplyRequired"_s, source, nullptr);
  ASSERT_TRUE(WaitUntil([&asked] { return !asked.isEmpty(); }));
  EXPECT_EQ(window->Tabs()->ActiveTab(), window->FindTabIndexOfObject(source));
  ASSERT_TRUE(designer->QueryForm());
  EXPECT_EQ(designer->QueryForm()->Editor()->Text(), u"SELECT 1"_s);
}

TEST_F(WorkspaceNotificationHandlers, APresentationsParameterRequestOpensTheParameterDialogOnceAfterEveryOpening)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  TParameterDialogCounter dialogs;
  const TDeverirHandle region = ParameterNamed(window, u"Region"_s);
  ASSERT_TRUE(region);
  const auto ask = [window](TDeverirHandle parameter) {
    CONotificationCenter->postNotification(u"ChartsEditParameterCurrentValue"_s, window->Opening()->ChartsHandle(),
                                           reinterpret_cast<void*>(quintptr(parameter)));
  };
  ask(region);
  ASSERT_TRUE(WaitUntil([&dialogs] { return !dialogs.Captions.isEmpty(); }));
  QCoreApplication::processEvents();
  // In a presentation the dialog is captioned with the parameter's name.
  EXPECT_EQ(dialogs.Captions, QStringList{u"Region"_s});

  // Closed, the workspace asks nothing; opened again, one dialog per request, not one per opening.
  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  ask(region);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Captions.size(), 1);
  OpenAndWait(window, SamplePath());
  ask(ParameterNamed(window, u"Region"_s));
  ASSERT_TRUE(WaitUntil([&dialogs] { return dialogs.Captions.size() > 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Captions.size(), 2);
}

TEST_F(WorkspaceNotificationHandlers, AnUndoneDashboardEditTurnsToItsPageWhileANewContentOnlyShowsTheTab)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  ASSERT_GE(LibDV::dv_obtainPageDiagramsCount(designer->DVDashboardHandle()), 2);
  const TDeverirHandle second = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 1);
  designer->SetCurrentPage(0);
  // The list's tab in front.
  window->Tabs()->SetActiveTab(0);

  // The core library's record: the object, its kind at byte 8, the page at byte 16.
  struct {
    TDeverirHandle Object;
    int32_t Kind;
    int32_t Padding;
    TDeverirHandle Page;
  } record{designer->DashboardHandle(), 2, 0, second};
  // Posted as the core library does, on the window's charts.
  const auto postOnCharts = [&record, window](const QString& name) {
    CONotificationCenter->postNotification(name, window->Opening()->ChartsHandle(), &record);
  };
  postOnCharts(u"ChartsObjectNewContentUpdated"_s);
  ASSERT_TRUE(WaitUntil([&] { return window->Tabs()->ActiveTab() == window->FindTabIndexOfObject(record.Object); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(designer->CurrentPageIndex(), 0);

  window->Tabs()->SetActiveTab(0);
  postOnCharts(u"ChartsObjectUndoContentUpdated"_s);
  ASSERT_TRUE(WaitUntil([designer] { return designer->CurrentPageIndex() == 1; }));
  EXPECT_EQ(window->Tabs()->ActiveTab(), window->FindTabIndexOfObject(record.Object));
  EXPECT_EQ(designer->CurrentPage(), second);
}

// The core library's undo information: counts and the modified flag at byte 8.
struct TUndoInfo {
  int32_t UndoCount;
  int32_t RedoCount;
  uint8_t Modified;
};

// An undo step locks the window's menus and tabs and says "Processing" in the caption; the counts
// that the core library reports meanwhile take effect only when the step ends.
TEST_F(WorkspaceNotificationHandlers, AnUndoStepLocksTheWindowAndItsCountsTakeEffectAtItsEnd)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  QAction* undo = window->Action(TWindowAction::acUndo);
  QAction* redo = window->Action(TWindowAction::acRedo);
  const auto post = [window](const QString& name, void* info) {
    CONotificationCenter->postNotification(name, window->Opening()->ChartsHandle(), info);
  };
  TUndoInfo info{1, 0, 1};
  post(u"UndoInfoChanged"_s, &info);
  ASSERT_TRUE(WaitUntil([undo] { return undo->isEnabled(); }));
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(window->windowTitle(), u"* Sales - Deverir Dravent"_s);

  post(u"UndoBegin"_s, nullptr);
  ASSERT_TRUE(WaitUntil([window] { return !window->MainMenuBar()->isEnabled(); }));
  EXPECT_EQ(window->windowTitle(), u"* Processing - Sales - Deverir Dravent"_s);
  EXPECT_FALSE(window->Tabs()->isEnabled());
  info = {0, 2, 0};
  post(u"UndoInfoChanged"_s, &info);
  // The counts are stored once the close permission follows their flag.
  ASSERT_TRUE(WaitUntil([window] { return window->CanClose(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_FALSE(window->MainMenuBar()->isEnabled());

  post(u"UndoEnd"_s, nullptr);
  ASSERT_TRUE(WaitUntil([window] { return window->MainMenuBar()->isEnabled(); }));
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_TRUE(window->Tabs()->isEnabled());
  EXPECT_EQ(window->windowTitle(), u"Sales - Deverir Dravent"_s);
}

// Content updates: an object open in a secondary window only as its second tab gets a tab of its
// own here (no window comes forward), the first tab's window comes forward; an object of no kind
// with a designer, or none at all, only ends the notice's action in the core library.
TEST_F(WorkspaceNotificationHandlers, AContentUpdateOpensATabHereUnlessASecondaryWindowShowsItFirst)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  window->resize(1400, 900);
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle first = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  const TDeverirHandle second = CCDeverir->chartsWorkspaceFormObtainChart(service, 1);
  const TDeverirHandle third = CCDeverir->chartsWorkspaceFormObtainChart(service, 2);
  ASSERT_TRUE(first && second && third);
  // Both charts' tabs out into one secondary window, the first chart's as its first tab.
  const auto takeOut = [window](TDeverirHandle chart) {
    window->OpenChartObject(chart);
    const int index = window->FindTabIndexOfObject(chart);
    auto* tab = qobject_cast<TChartsDesignTabForm*>(window->Tabs()->Model().TabObject(index));
    window->Tabs()->DeleteTab(index);
    return tab;
  };
  TChartsDesignTabForm* firstTab = takeOut(first);
  ASSERT_TRUE(firstTab);
  firstTab->FloatForm(window, std::nullopt);
  QPointer<TDock2Form> secondary = Dock2FormOf(firstTab);
  ASSERT_TRUE(secondary);
  TChartsDesignTabForm* secondTab = takeOut(second);
  ASSERT_TRUE(secondTab);
  secondTab->DockForm(secondary->PanelDockHost, false);
  secondary->DeverirRkSmartTabs->AddObject(secondTab->windowTitle(), secondTab, TSmartTabsModel::NoColor);
  ASSERT_EQ(secondary->DeverirRkSmartTabs->Count(), 2);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); }));

  const auto workspaceService =
    std::dynamic_pointer_cast<Engine::TChartsWorkspaceService>(Engine::FindFormService(service));
  ASSERT_TRUE(workspaceService);
  struct {
    TDeverirHandle Object;
    int32_t Kind;
  } record{second, 1};
  const auto post = [window, &record](void* info) {
    CONotificationCenter->postNotification(u"ChartsObjectNewContentUpdated"_s, window->Opening()->ChartsHandle(),
                                           info);
  };
  post(&record);
  post(&record);
  ASSERT_TRUE(WaitUntil([&] { return window->FindTabIndexOfObject(second) > 0; }));
  QCoreApplication::processEvents();
  const int index = window->FindTabIndexOfObject(second);
  EXPECT_EQ(window->Tabs()->ActiveTab(), index);
  const int tabs = window->Tabs()->Count();
  EXPECT_TRUE(window->isActiveWindow());
  EXPECT_EQ(secondary->DeverirRkSmartTabs->Count(), 2);

  // Of no kind with a designer, of no object, or without the record: only the action ends.
  window->Tabs()->SetActiveTab(0);
  const int32_t pending = workspaceService->PendingActions();
  for (const auto& [object, kind] : {std::pair{third, 3}, std::pair{third, -1}, std::pair{TDeverirHandle(0), 1}}) {
    record = {object, kind};
    post(&record);
  }
  post(nullptr);
  EXPECT_EQ(workspaceService->PendingActions(), pending + 4);
  ASSERT_TRUE(WaitUntil([&] { return workspaceService->PendingActions() == pending; }));
  EXPECT_EQ(window->Tabs()->Count(), tabs);
  EXPECT_EQ(window->Tabs()->ActiveTab(), 0);
  EXPECT_EQ(window->FindTabIndexOfObject(third), -1);

  // The first tab of the secondary window: that window comes forward, no tab opens here.
  record = {first, 1};
  post(&record);
  EXPECT_TRUE(WaitUntil([&secondary] { return secondary->isActiveWindow(); }));
  EXPECT_EQ(window->FindTabIndexOfObject(first), -1);
  EXPECT_EQ(window->Tabs()->Count(), tabs);
}

class WorkspaceSnippetLists : public TEditorLibrarySuiteOf<WorkspaceNotificationHandlers> {};

// The query editor of a data source tab offers the snippets of the workspace's project; when the
// project's snippet list is cached anew, the editor's list follows.
TEST_F(WorkspaceSnippetLists, ADataSourceTabsQueryEditorFollowsTheProjectsSnippetList)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDataSourceDesignForm* designer = OpenFirstDataSourcesDesigner(window);
  ASSERT_TRUE(designer);
  const bool completion = std::exchange(DeverirOptions.UseCodeCompletion, true);
  const bool opened = designer->OpenQueryEditor({});
  DeverirOptions.UseCodeCompletion = completion;
  ASSERT_TRUE(opened);
  // The editor's list, lent to the designer's snippet page.
  auto* pane = qobject_cast<TSnippetManagerFrame*>(designer->QueryForm()->SnippetManagerFrame());
  ASSERT_TRUE(pane);
  EXPECT_TRUE(designer->SnippetPage()->isAncestorOf(pane));
  const auto listed = [pane] {
    QStringList names;
    for (const TCMSnippet* snippet : pane->VisibleSnippets())
      names << snippet->FName_Cache;
    return names;
  };
  const QStringList before = listed();
  ASSERT_FALSE(before.contains(u"Latest orders"_s));

  // A snippet saved for the editor's language after the tab opened.
  const QString folder = Engine::SnippetFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  const Engine::TSnippetValues snippet{u"Latest orders"_s, int32_t(pane->ConnType()), {}, {}, u"ORDER BY 1 DESC"_s,
                                      {},                 false};
  QFile file(folder + u"/Latest orders.json"_s);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Engine::SnippetFileText(snippet));
  file.close();
  const TDeverirHandle project = CCDeverir->chartsWorkspaceFormObtainWorkspaceOwner(window->CSFormHandle());
  auto* wrapper = dynamic_cast<TCMProject*>(ObtainCMBase(project, true));
  ASSERT_TRUE(wrapper);
  TCCDeverirFetchObjects fetch;
  fetch.FCCHandle = CCDeverir->FCCHandle;
  ASSERT_TRUE(fetch.fetchSnippets(project));
  UpdateGroupObjectLists(wrapper, gnSnippet);

  // Another kind of list changes nothing; the snippets' list reaches the editor.
  CONotificationCenter->postNotification(u"ProjectObjectListCached"_s, project,
                                         reinterpret_cast<void*>(intptr_t(TCMObjectType::Sort)));
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), before);
  CONotificationCenter->postNotification(u"ProjectObjectListCached"_s, project,
                                         reinterpret_cast<void*>(intptr_t(TCMObjectType::Snippet)));
  EXPECT_TRUE(WaitUntil([&] { return listed().contains(u"Latest orders"_s) && listed().size() == before.size() + 1; }))
    << listed().join(u", "_s).toStdString();
}

} // namespace
