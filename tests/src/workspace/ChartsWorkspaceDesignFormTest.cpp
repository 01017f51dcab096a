// The workspace window against the real core-library stand-in and the sample workspace: the first
// window, opening a file on a worker, the object list, the routing of a second open, the close
// negotiation with its discard question, the active tab kept across runs, the caption, a
// screenshot of the window in both themes, and New Data Source end to end: the wizard, the kind,
// the real connection dialog, Test Connection and OK give the workspace a data source over the
// new connection, in memory, and its designer reads the connection's tables with the password
// given in the dialog (the PostgreSQL rows need scripts/with-test-servers.sh).
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "chart/ChartsChartDesign.h"
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceTabs.h"

#include "core/DeverirOptions.h"
#include "engine/CCDeverir.h"
#include "forms/AskPasswordDialogForm.h"
#include "forms/FormPlacement.h"
#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsObject.h"
#include "platform/DeverirRegistry.h"
#include "platform/DeverirRegistryStore.h"
#include "platform/InstanceChannel.h"
#include "shell/AddDataSourceConnectionForm.h"
#include "shell/CheckableConnectionsModel.h"
#include "shell/ShellWorkspaceRequests.h"
#include "shell/StartupScreenFrame.h"
#include "shell/VexmoreMainForm.h"
#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/OrvantaGeneralInfoFrame.h"
#include "widgets/ChartsObjectImages.h"

#include "services/EngineChartsFormService.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "WorkspaceWindowFixture.h"
#include "support/ConnectionDialogDriver.h"
#include "support/LinkCatcher.h"
#include "support/MenuItems.h"
#include "support/MessageBoxShots.h"
#include "support/ModalDialogs.h"
#include "support/SmallScreen.h"
#include "support/WorkspaceDataSources.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QJsonObject>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

TEST(ChartsWorkspaceDesignForm, StartupWindowShowsWithTheApplicationTitleAndGoesWhenClosed)
{
  const QString savedTitle = QGuiApplication::applicationDisplayName();
  const bool savedQuit = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setApplicationDisplayName(u"Deverir Dravent"_s);
  // Closing the last window would otherwise ask this test program to quit.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QList<TChartsWorkspaceDesignForm*> before = WorkspaceWindows();

  OpenStartupWorkspaceForm();
  // The start window installs the process's handler of workspace requests; later tests of this
  // process expect none, as at start.
  const auto removeHandler = qScopeGuard([] { SetWorkspaceRequestHandler({}); });

  QList<TChartsWorkspaceDesignForm*> opened = WorkspaceWindows();
  for (TChartsWorkspaceDesignForm* window : before)
    opened.removeOne(window);
  ASSERT_EQ(opened.size(), 1);
  QPointer<TChartsWorkspaceDesignForm> window = opened.first();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), u"Deverir Dravent"_s);
  EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()), u"TChartsWorkspaceDesignForm"_s);

  EXPECT_TRUE(window->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());

  QGuiApplication::setQuitOnLastWindowClosed(savedQuit);
  QGuiApplication::setApplicationDisplayName(savedTitle);
}

// A window of its own over the facade, the program's notification center and thread center, with
// the core library's error boxes captured.
class WorkspaceWindow : public TWorkspaceWindowFixture {
protected:
  // Answers the next box with its OK (accept) or its Cancel, and notes that it did.
  static void AnswerBox(bool accept, bool& answered)
  {
    answered = false;
    OnModalDialog<TWDialogForm>([accept, &answered](TWDialogForm& box) {
      QPushButton* button = accept ? box.btOK : box.btCancel;
      ASSERT_TRUE(button && button->isVisible());
      answered = true;
      button->click();
    });
  }

  // The entry of the window's menu that clears the cached passwords, the menu prepared as it opens.
  static QAction* ClearAllPasswordsEntry(TChartsWorkspaceDesignForm* window)
  {
    QAction* entry = window->Action(TWindowAction::acClearAllPasswords);
    window->ActionMainMenuBarEnterMenuLoop();
    return entry;
  }
  // Triggers the entry, answering the box it asks with OK (accept) or Cancel; whether it asked.
  static bool TriggerAnswering(QAction* entry, bool accept)
  {
    bool answered = false;
    AnswerBox(accept, answered);
    entry->trigger();
    return answered;
  }

  static void RenameFirstChart(TChartsWorkspaceDesignForm* window, const QString& name)
  {
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0);
    ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(window->CSFormHandle(), chart, name));
  }

  // A new window at size, shown, with a copy of the sample named name in folder open in it.
  TChartsWorkspaceDesignForm* OpenShownCopy(const QTemporaryDir& folder, const QString& name, QSize size)
  {
    TChartsWorkspaceDesignForm* window = NewWindow();
    window->resize(size);
    window->show();
    OpenAndWait(window, WriteSampleCopy(folder, name, {}, false));
    return window;
  }

  // Drags the splitter's handle to the left through each distance in turn and lets it go there.
  static void DragHandleLeft(QSplitterHandle* handle, std::initializer_list<int> distances)
  {
    const QPoint grip = handle->rect().center();
    const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    for (const int distance : distances)
      send(QEvent::MouseMove, grip - QPoint(distance, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip - QPoint(*std::prev(distances.end()), 0), Qt::LeftButton, Qt::NoButton);
  }

  // What shows where a maximise is not carried out: the window as it is when not maximised, with
  // its frame.
  static QRect ShownUnmaximised(const TChartsWorkspaceDesignForm* window)
  {
    const QRect geometry = window->geometry(), framed = window->frameGeometry();
    const QMargins frame(geometry.left() - framed.left(), geometry.top() - framed.top(),
                         framed.right() - geometry.right(), framed.bottom() - geometry.bottom());
    const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    return normal.marginsAdded(frame);
  }

  // A first window (none is active before it) over a position that another start stored
  // maximised over the normal geometry; the position is forgotten when the test ends.
  TChartsWorkspaceDesignForm* FirstWindowStoredMaximised(const QRect& normal)
  {
    {
      TDeverirRegistry registry;
      EXPECT_TRUE(registry.OpenKey(ProductKey + u"\\Pos"_s, true));
      for (const auto& [name, value] : {std::pair{u"Maximize"_s, 1},
                                        {u"Left"_s, normal.left()},
                                        {u"Top"_s, normal.top()},
                                        {u"Width"_s, normal.width()},
                                        {u"Height"_s, normal.height()}})
        registry.WriteDword(name, uint32_t(value));
    }
    FStoredPosition = true;
    EXPECT_FALSE(QApplication::activeWindow());
    return NewWindow();
  }
  // A copy of the sample opened in a new window, with the main form that keeps the recent list.
  struct TRecentCopy {
    QTemporaryDir Folder;
    QString Path;
    std::optional<TVexmoreMainForm> MainForm;
    TChartsWorkspaceDesignForm* Window = nullptr;
  };
  std::unique_ptr<TRecentCopy> OpenRecentCopy(const QString& name)
  {
    auto copy = std::make_unique<TRecentCopy>();
    copy->Path = WriteSampleCopy(copy->Folder, name, {}, true);
    copy->MainForm.emplace();
    copy->Window = NewWindow();
    OpenAndWait(copy->Window, copy->Path);
    return copy;
  }

  void TearDown() override
  {
    TWorkspaceWindowFixture::TearDown();
    if (FStoredPosition)
      TDeverirRegistry().DeleteKey(ProductKey + u"\\Pos"_s);
  }

private:
  bool FStoredPosition = false;
};

TEST_F(WorkspaceWindow, OpeningTheSampleListsEveryChartAndDashboardWithItsNameAndImage)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  QAbstractItemModelTester tester(window->ObjectListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  OpenAndWait(window, SamplePath());
  ASSERT_FALSE(window->IsStartPageShown());
  EXPECT_EQ(window->ExternalFilePath(), SamplePath());

  // What the core library holds: charts first, then dashboards, each by name; no data sources.
  const TDeverirHandle service = window->CSFormHandle();
  struct TExpected {
    QString Name;
    int Image;
  };
  QList<TExpected> charts, dashboards;
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(service); ++i) {
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, i);
    TCMChartsChart wrapper;
    wrapper.setCCHandle(chart);
    int type = -1;
    {
      TCMReadAccess access(wrapper);
      type = wrapper.ChartType();
    }
    charts.append({CCDeverir->chartsWorkspaceFormObtainChartName(service, chart), ChartTypeImageIndex(type, 0)});
  }
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(service); ++i)
    dashboards.append({CCDeverir->chartsWorkspaceFormObtainDashboardName(
                         service, CCDeverir->chartsWorkspaceFormObtainDashboard(service, i)),
                       ImageIndex16x16::OV_Dashboard});
  ASSERT_EQ(charts.size(), 12);
  ASSERT_EQ(dashboards.size(), 1);
  const auto byName = [](const TExpected& a, const TExpected& b) {
    return QString::localeAwareCompare(a.Name, b.Name) < 0;
  };
  std::sort(charts.begin(), charts.end(), byName);
  const QList<TExpected> expected = charts + dashboards;

  const TChartsObjectListModel* model = window->ObjectListModel();
  ASSERT_EQ(model->rowCount(), expected.size());
  QStringList listed, wanted;
  for (int row = 0; row < model->rowCount(); ++row) {
    listed << model->index(row, 0).data().toString() + u" "_s +
                QString::number(model->index(row, 0).data(TChartsObjectListModel::ImageIndexRole).toInt());
    wanted << expected[row].Name + u" "_s + QString::number(expected[row].Image);
    EXPECT_FALSE(model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull()) << row;
  }
  EXPECT_EQ(listed, wanted);
  EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString(), u"Sales Overview"_s);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(WorkspaceWindow, FilterSearchAndSortChangeOnlyTheView)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  QAbstractItemModelTester tester(window->ObjectListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  OpenAndWait(window, SamplePath());
  TChartsObjectListModel* model = window->ObjectListModel();
  const int all = model->rowCount();

  auto* dashboardsOnly = window->findChild<QToolButton*>(u"FWorkspaceShowDashboardButton"_s);
  dashboardsOnly->click();
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->SectionOf(lcCategory), -1);
  dashboardsOnly->click();
  EXPECT_EQ(model->rowCount(), all);
  EXPECT_NE(model->SectionOf(lcCategory), -1);

  // The search ignores the case of a to z only, and waits for the typing to stop.
  window->SetSearchText(u"sALES"_s);
  ASSERT_TRUE(WaitUntil([model] { return model->rowCount() == 1; }));
  window->SetSearchText(QString());
  ASSERT_TRUE(WaitUntil([model, all] { return model->rowCount() == all; }));

  window->ColumnClicked(lcName);
  const QString firstByName = model->index(0, 0).data().toString();
  const QString lastByName = model->index(all - 1, 0).data().toString();
  window->ColumnClicked(lcName);
  EXPECT_EQ(window->SortOrder(), sortOrderDescending);
  EXPECT_EQ(model->index(0, 0).data().toString(), lastByName);
  EXPECT_EQ(model->index(all - 1, 0).data().toString(), firstByName);
  window->ColumnClicked(lcName);
  EXPECT_EQ(window->SortColumn(), lcNone);
  EXPECT_EQ(model->index(all - 1, 0).data().toString(), u"Sales Overview"_s);
}

// A listing on a worker that a filter click overtakes: the click's rows stay, and the worker still
// tells that the list is done, so an open waiting on it ends.
TEST_F(WorkspaceWindow, AFilterClickWhileTheWorkerListsKeepsItsRows)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  QAbstractItemModelTester tester(window->ObjectListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  OpenAndWait(window, SamplePath());
  TChartsObjectListModel* model = window->ObjectListModel();
  ASSERT_GT(model->rowCount(), 1);

  int listed = 0;
  window->Objects()->RefreshOnWorker([&listed] { ++listed; });
  window->findChild<QToolButton*>(u"FWorkspaceShowDashboardButton"_s)->click();
  ASSERT_EQ(model->rowCount(), 1);
  ASSERT_TRUE(WaitUntil([&listed] { return listed > 0; }));
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 0).data().toString(), u"Sales Overview"_s);
  EXPECT_EQ(window->ObjectList().size(), 1);
}

// The sort is written for every workspace, and never read back: each opening lists in the core
// library's order, charts first.
TEST_F(WorkspaceWindow, TheChosenSortIsStoredButEveryOpeningListsUnsorted)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  const TChartsObjectListModel* model = window->ObjectListModel();
  const auto last = [model] { return model->index(model->rowCount() - 1, 0).data().toString(); };
  ASSERT_EQ(last(), u"Sales Overview"_s);
  window->ColumnClicked(lcName);
  window->ColumnClicked(lcName);
  ASSERT_EQ(window->SortOrder(), sortOrderDescending);
  ASSERT_NE(last(), u"Sales Overview"_s);
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(WorkspaceFormShared::ChartsWorkspaceKey));
  EXPECT_EQ(registry.ReadString(u"SortColumn"_s).value_or(QString()), u"Name"_s);
  EXPECT_EQ(registry.ReadString(u"SortOrder"_s).value_or(QString()), u"Descending"_s);

  // Opened again, here or in another window: unsorted.
  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  OpenAndWait(window, SamplePath());
  EXPECT_EQ(window->SortColumn(), lcNone);
  EXPECT_EQ(window->SortOrder(), sortOrderNone);
  EXPECT_EQ(last(), u"Sales Overview"_s);
  TChartsWorkspaceDesignForm* other = NewWindow();
  const QTemporaryDir folder;
  OpenAndWait(other, WriteSampleCopy(folder, u"Copy.qbi"_s, {}, false));
  EXPECT_EQ(other->SortColumn(), lcNone);
  EXPECT_EQ(other->ObjectListModel()->index(other->ObjectListModel()->rowCount() - 1, 0).data().toString(),
            u"Sales Overview"_s);
}

// The right pane's width, dragged by its splitter, is kept when the window closes and given to
// the next workspace; a stored width in milli-points wins over the one in pixels, and a width
// below the pane's least is raised to it.
TEST_F(WorkspaceWindow, TheRightPanesWidthIsKeptAtClosingAndGivenToTheNextWorkspace)
{
  // Each window on a file of its own: a file that a window shows only brings that window forward.
  const QTemporaryDir folder;
  int opened = 0;
  const auto openShown = [&] { return OpenShownCopy(folder, u"Copy%1.qbi"_s.arg(++opened), {1600, 1000}); };
  QPointer<TChartsWorkspaceDesignForm> window = openShown();
  auto* splitter = window->findChild<QSplitter*>(u"spRight"_s);
  ASSERT_TRUE(splitter);
  EXPECT_TRUE(splitter->inherits("TChartsNarrowSplitter"));
  QWidget* pane = window->RightPane();
  ASSERT_TRUE(WaitUntil([pane] { return pane->isVisible() && pane->width() > 0; }));
  const int before = pane->width();
  DragHandleLeft(splitter->handle(1), {50, 100});
  ASSERT_TRUE(WaitUntil([pane, before] { return pane->width() > before; })) << pane->width();
  const int dragged = pane->width();
  window->close();
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(WorkspaceFormShared::ChartsWorkspaceKey, true));
  EXPECT_EQ(registry.ReadDword(u"WorkspaceRightPaneSize"_s).value_or(0), uint32_t(dragged));
  EXPECT_TRUE(registry.ReadDword(u"WorkspaceRightPaneSizeMilliPt"_s).has_value());

  TChartsWorkspaceDesignForm* next = openShown();
  EXPECT_TRUE(WaitUntil([next, dragged] { return next->RightPane()->width() == dragged; }))
    << next->RightPane()->width();

  const struct {
    int Pixels;
    int MilliPtPixels;
    int Expected; // 0: the pane's least width
  } cases[] = {{400, 250, 250}, {400, 5, 0}};
  for (const auto& item : cases) {
    registry.WriteDword(u"WorkspaceRightPaneSize"_s, uint32_t(item.Pixels));
    registry.WriteDword(u"WorkspaceRightPaneSizeMilliPt"_s, uint32_t(next->PixelToMilliPt(item.MilliPtPixels)));
    TChartsWorkspaceDesignForm* window = openShown();
    const int expected = item.Expected ? item.Expected : window->RightPane()->minimumWidth();
    EXPECT_TRUE(WaitUntil([window, expected] { return window->RightPane()->width() == expected; }))
      << window->RightPane()->width() << " for " << item.MilliPtPixels;
  }
}

// The right pane opens readable and inside the window, also at twice the density: a stored width
// of none is raised to the pane's least, and a window closed with the pane hidden ("Show
// Properties" off) keeps the width the pane last had instead of the hidden pane's.
TEST_F(WorkspaceWindow, TheRightPaneOpensInsideTheWindowAtLeastItsLeastWidthAndKeepsItsWidthWhileHidden)
{
  const QTemporaryDir folder;
  int opened = 0;
  const auto openShown = [&] { return OpenShownCopy(folder, u"Pane%1.qbi"_s.arg(++opened), {900, 500}); };
  // The pane shows whole: its width at least its least, its right edge inside the window.
  const auto inside = [](TChartsWorkspaceDesignForm* window) {
    QWidget* pane = window->RightPane();
    const QRect shown(pane->mapTo(window, QPoint(0, 0)), pane->size());
    return pane->isVisible() && pane->width() >= pane->minimumWidth() && window->rect().contains(shown);
  };
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(WorkspaceFormShared::ChartsWorkspaceKey, true));
  registry.WriteDword(u"WorkspaceRightPaneSize"_s, 0);
  registry.WriteDword(u"WorkspaceRightPaneSizeMilliPt"_s, 0);
  QPointer<TChartsWorkspaceDesignForm> window = openShown();
  ASSERT_TRUE(WaitUntil([&] { return inside(window); })) << window->RightPane()->width();
  // Room for the icon, name and type of what is selected.
  EXPECT_GE(window->RightPane()->width(), 160);

  // Widened, hidden by its button, then the window closed.
  auto* splitter = window->findChild<QSplitter*>(u"spRight"_s);
  ASSERT_TRUE(splitter);
  DragHandleLeft(splitter->handle(1), {60});
  const int dragged = window->RightPane()->width();
  QAbstractButton* toggle = nullptr;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text() == u"Show Properties"_s)
      toggle = button;
  ASSERT_TRUE(toggle);
  QTest::mouseClick(toggle, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !window->RightPane()->isVisible(); }));
  window->close();
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
  EXPECT_EQ(registry.ReadDword(u"WorkspaceRightPaneSize"_s).value_or(0), uint32_t(dragged));

  TChartsWorkspaceDesignForm* next = openShown();
  EXPECT_TRUE(WaitUntil([&] { return inside(next) && next->RightPane()->width() == dragged; }))
    << next->RightPane()->width() << " for " << dragged;
}

// A width stored in points opens the right pane as wide in Qt's device-independent pixels at
// twice the density as at one: it takes no more of the window than it did.
TEST_F(WorkspaceWindow, TheStoredRightPaneWidthOpensAsWideAtEitherDensity)
{
  const QTemporaryDir folder;
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(WorkspaceFormShared::ChartsWorkspaceKey, true));
  registry.WriteDword(u"WorkspaceRightPaneSize"_s, 250);
  registry.WriteDword(u"WorkspaceRightPaneSizeMilliPt"_s, 250000);
  const auto forget = qScopeGuard([&registry] {
    registry.DeleteValue(u"WorkspaceRightPaneSize"_s);
    registry.DeleteValue(u"WorkspaceRightPaneSizeMilliPt"_s);
  });
  TChartsWorkspaceDesignForm* window = OpenShownCopy(folder, u"Wide.qbi"_s, {900, 500});
  EXPECT_TRUE(WaitUntil([window] { return window->RightPane()->isVisible() && window->RightPane()->width() == 250; }))
    << window->RightPane()->width() << " at a device pixel ratio of " << window->devicePixelRatioF();
}

// On a full-HD screen at twice the density (960 x 540 logical pixels) a first window is taller
// than the screen's free area, whether it keeps the size it was made with (no window in front)
// or asks to be maximised (one in front, a size the screen has no default for): once active, it
// fills that area's height with its real frame, with no strip left below it where no window
// manager frames it or carries out a maximise (the FullHdScreen runs).
TEST_F(WorkspaceWindow, AFirstWindowTallerThanTheScreenFillsItsFreeHeightWithItsRealFrame)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() * screen->devicePixelRatio() != QSize(1920, 1080) || screen->devicePixelRatio() < 1.5)
    GTEST_SKIP() << "runs on the full-HD screen at 2x of the FullHdScreenDialogs2x run";
  const QRect work = screen->availableGeometry();
  ASSERT_FALSE(QApplication::activeWindow());
  for (const bool inFront : {false, true}) {
    SCOPED_TRACE(inFront ? "a window in front" : "no window in front");
    TChartsWorkspaceDesignForm* window = NewWindow();
    ASSERT_EQ(window->MaximizeNeeded(), inFront);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QRect shown = ShownUnmaximised(window);
    EXPECT_LE(std::abs(shown.height() - work.height()), 2) << shown.height() << " of " << work.height();
    EXPECT_TRUE(work.contains(shown)) << shown.top() << "+" << shown.height();
  }
}

// A window stored maximised by another start (the normal size of a start at twice the density,
// 960 x 540) opens filling the screen's free area, frame included, also where no window manager
// carries out the maximise; not the stored normal size in a corner.
TEST_F(WorkspaceWindow, AWindowStoredMaximisedByAnotherStartFillsTheScreensFreeArea)
{
  TChartsWorkspaceDesignForm* window = FirstWindowStoredMaximised({8, 8, 960, 540});
  EXPECT_TRUE(window->MaximizeNeeded());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const QRect work = window->screen()->availableGeometry();
  const QRect shown = ShownUnmaximised(window);
  EXPECT_LE(std::abs(shown.width() - work.width()), 2) << shown.width() << " of " << work.width();
  EXPECT_LE(std::abs(shown.height() - work.height()), 2) << shown.height() << " of " << work.height();
  EXPECT_TRUE(work.contains(shown)) << shown.left() << "," << shown.top() << " " << shown.width() << "x"
                                    << shown.height();
}

// A window stored maximised is maximised and covers the screen's free area exactly as it first
// shows, before anything activates it: where no window manager runs, none ever does, and a window
// waiting for that showed the screen round and below it and was stored unmaximised on exit.
TEST_F(WorkspaceWindow, AWindowStoredMaximisedCoversTheFreeAreaBeforeItIsActivated)
{
  TChartsWorkspaceDesignForm* window = FirstWindowStoredMaximised({0, 0, 640, 400});
  ASSERT_FALSE(window->isActiveWindow());
  const QRect work = window->screen()->availableGeometry();
  EXPECT_TRUE(window->isMaximized());
  const QRect shown = window->frameGeometry();
  EXPECT_EQ(shown, work) << shown.left() << "," << shown.top() << " " << shown.width() << "x" << shown.height();
  ASSERT_TRUE(SaveFormPosition(ProductKey + u"\\Pos"_s, window));
  TDeverirRegistry stored;
  ASSERT_TRUE(stored.OpenKeyReadOnly(ProductKey + u"\\Pos"_s));
  EXPECT_EQ(stored.ReadDword(u"Maximize"_s).value_or(0), 1u) << "stored unmaximised";
}

// A window with no stored position takes its size from the monitor of the window before it, or
// keeps its size centred when there is none; with one, it takes the stored size; a window that
// follows another opens 20 pixels right of and below it.
TEST_F(WorkspaceWindow, AWindowsFirstSizeFollowsItsMonitorAndTheNextOneComesBelowRightOfThePrevious)
{
  const struct {
    QSize Monitor;
    std::optional<QSize> Window; // none: maximised
  } cases[] = {
    {{1920, 1080}, QSize(1600, 900)}, {{2560, 1440}, QSize(1600, 900)}, {{1440, 900}, std::nullopt},
    {{1600, 860}, std::nullopt},      {{1680, 1050}, QSize(1366, 768)}, {{1600, 900}, QSize(1366, 768)},
    {{1920, 1000}, QSize(1366, 768)},
  };
  for (const auto& item : cases)
    EXPECT_EQ(TChartsWorkspaceDesignForm::DefaultWindowSize(item.Monitor), item.Window)
      << item.Monitor.width() << "x" << item.Monitor.height();

  // Nothing stored and no window before it nor in front: the size it was made with, centred on
  // the screen.
  ASSERT_FALSE(QApplication::activeWindow());
  TChartsWorkspaceDesignForm* first = NewWindow();
  const QRect area = first->screen()->availableGeometry();
  EXPECT_FALSE(first->MaximizeNeeded());
  // Each side as made, or as much of it as the screen leaves beside the window's frame.
  EXPECT_TRUE(first->width() == 960 || (first->width() < 960 && first->width() >= area.width() - 40))
    << first->width();
  EXPECT_TRUE(first->height() == 640 || (first->height() < 640 && first->height() >= area.height() - 60))
    << first->height();
  EXPECT_LE((first->frameGeometry().center() - area.center()).manhattanLength(), 40);

  // Nothing stored, a window before it: the size for that window's screen, below right of it.
  first->move(area.topLeft() + QPoint(10, 10));
  TChartsWorkspaceDesignForm* second = NewWindow();
  // One to be maximised covers the screen's free area instead.
  if (const std::optional<QSize> size = TChartsWorkspaceDesignForm::DefaultWindowSize(first->screen()->size())) {
    EXPECT_EQ(second->size(), size->boundedTo(area.size()));
    EXPECT_EQ(second->pos(), first->pos() + QPoint(20, 20));
  } else {
    EXPECT_TRUE(second->MaximizeNeeded());
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(second->frameGeometry(), area);
  }

  // Stored: the next window follows the one before.
  second->setGeometry(40, 30, 500, 400);
  SaveFormPosition(ProductKey + u"\\Pos"_s, second);
  TChartsWorkspaceDesignForm* third = NewWindow();
  EXPECT_EQ(third->size(), QSize(500, 400));
  EXPECT_EQ(third->pos(), second->pos() + QPoint(20, 20));
}

// The search box opens from its button or Ctrl+F; its right button clears the text at once, or,
// empty, closes the box, as Escape does; Up and Down with nothing selected go to the list's last
// or first row.
TEST_F(WorkspaceWindow, TheSearchBoxOpensClearsClosesAndHandsTheKeysToTheList)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->resize(1400, 900);
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  OpenAndWait(window, SamplePath());
  TChartsWorkspaceObjectList* list = window->Objects();
  QLineEdit* box = list->SearchBox();
  QToolButton* button = list->SearchButton();
  QAction* right = list->SearchBoxButton();
  const TChartsObjectListModel* model = window->ObjectListModel();
  const int all = model->rowCount();
  ASSERT_GT(all, 2);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->toolTip(), u"Search"_s);

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(button->isVisible());
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(right->toolTip(), u"Close"_s);
  QTest::keyClicks(box, u"overview"_s);
  EXPECT_EQ(right->toolTip(), u"Clear"_s);
  ASSERT_TRUE(WaitUntil([model] { return model->rowCount() == 1; }));

  // The right button with text: the whole list at once, the box stays.
  right->trigger();
  EXPECT_EQ(model->rowCount(), all);
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(right->toolTip(), u"Close"_s);

  // Escape on the empty box closes it; the list takes the keys.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(window->ListView()->hasFocus());

  const struct {
    Qt::Key Key;
    int Row;
  } cases[] = {{Qt::Key_Up, all - 1}, {Qt::Key_Down, 0}};
  for (const auto& item : cases) {
    window->ListView()->selectionModel()->clear();
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, item.Key);
    EXPECT_TRUE(window->ListView()->hasFocus());
    const QModelIndexList rows = window->ListView()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), item.Row);
  }
  // With a row selected, the selection stays.
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(window->ListView()->selectionModel()->selectedRows().value(0).row(), 0);
}

// The kind buttons' captions follow the validity of the kind's objects: in the sample each caption
// has the theme's text colour; once the data source of the charts is deleted, the charts are no
// longer valid, and the chart button and the all button show their captions in the error colour.
TEST_F(WorkspaceWindow, AKindWithAnInvalidObjectShowsItsButtonCaptionInTheErrorColour)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  const auto caption = [window](const QString& name) {
    return window->findChild<QToolButton*>(name)->palette().color(QPalette::ButtonText);
  };
  const QColor text = ThemeQColor(TThemeColor::Text);
  const QColor error = ThemeQColor(TThemeColor::ControlErrorText);
  ASSERT_NE(text, error);
  for (const QString& name : {u"FWorkspaceShowAllButton"_s, u"FWorkspaceShowChartButton"_s,
                              u"FWorkspaceShowDashboardButton"_s})
    EXPECT_EQ(caption(name), text) << name.toStdString();

  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormDeleteDataSources(
    service, {CCDeverir->chartsWorkspaceFormObtainChartDataSource(service, chart)}));
  ASSERT_FALSE(CCDeverir->chartsWorkspaceFormObtainIsValid(service, chart));
  // The core library tells of the changed validity.
  CONotificationCenter->postNotification(u"ChartsObjectValidityChanged"_s, window->Opening()->ChartsHandle(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return caption(u"FWorkspaceShowChartButton"_s) == error; }));
  EXPECT_EQ(caption(u"FWorkspaceShowAllButton"_s), error);
}

// The box of a file that is no workspace says, in words a user follows, which file it is and
// where and why its text goes wrong; it stands out in both themes at one and two device pixels
// per logical pixel.
TEST_F(WorkspaceWindow, AnUnreadableFileLeavesTheStartPageWithTheWindowEnabledAndShowsTheError)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(u"Broken.qbi"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{ not a workspace");
  file.close();

  TChartsWorkspaceDesignForm* window = NewWindow();
  QString told;
  {
    const TShownMessageBoxes boxes;
    OnModalDialog<TWDialogForm>([&told](TWDialogForm& box) {
      told = box.laMessage->text();
      ExpectContrastInShots(&box, u"workspace-unreadable"_s, [&box] { return MessageBoxPlaces(box); });
      box.btOK->click();
    });
    OpenAndWaitUntilPrepared(window, path);
    ASSERT_TRUE(WaitUntil([&told] { return !told.isEmpty(); }));
  }
  EXPECT_TRUE(window->IsStartPageShown());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), u"Deverir Dravent"_s);
  EXPECT_EQ(window->CSFormHandle(), 0u);
  EXPECT_EQ(told, u"Broken.qbi: line 1, near column 4: a member's name is not in double quotes"_s);

  // The same file asked for in a new window closes that window.
  QPointer<TChartsWorkspaceDesignForm> other = OpenNewWorkspaceForm(false, path, false);
  ASSERT_TRUE(WaitUntil([&other] { return other.isNull(); }));
}

TEST_F(WorkspaceWindow, ASecondOpenOfTheSameFileBringsItsWindowToTheFront)
{
  TChartsWorkspaceDesignForm* first = NewWindow();
  OpenAndWait(first, SamplePath());
  TChartsWorkspaceDesignForm* second = NewWindow();
  second->activateWindow();
  ASSERT_TRUE(WaitUntil([second] { return second->isActiveWindow(); }));

  ASSERT_EQ(first->ExternalFilePath(), SamplePath());
  second->OpenWorkspaceFile(SamplePath(), 0, false);
  EXPECT_TRUE(WaitUntil([first] { return first->isActiveWindow(); }));
  EXPECT_EQ(WorkspaceWindows().size(), 2);
  EXPECT_TRUE(second->IsStartPageShown());
  EXPECT_FALSE(second->IsPreparingWorkspace());
}

// The shown file is found by its path as written: the same file named with other letters (here
// through a link whose name differs only in case, as a file system that ignores case names it)
// opens in a window of its own, while the path as written again brings its window forward.
TEST_F(WorkspaceWindow, TheSameFileNamedWithOtherLetterCaseOpensASecondWindow)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Sales.qbi"_s, nullptr, true);
  ASSERT_FALSE(path.isEmpty());
  const QString otherCase = folder.filePath(u"SALES.qbi"_s);
  ASSERT_TRUE(QFile::link(path, otherCase));
  TChartsWorkspaceDesignForm* first = NewWindow();
  OpenAndWait(first, path);
  TChartsWorkspaceDesignForm* second = NewWindow();

  second->OpenWorkspaceFile(otherCase, 0, false);
  ASSERT_TRUE(WaitUntil([second] { return !second->IsStartPageShown() && !second->IsPreparingWorkspace(); }));
  EXPECT_EQ(second->ExternalFilePath(), otherCase);
  EXPECT_EQ(first->ExternalFilePath(), path);
  EXPECT_EQ(second->windowTitle(), u"SALES - Deverir Dravent"_s);

  second->activateWindow();
  ASSERT_TRUE(WaitUntil([second] { return second->isActiveWindow(); }));
  second->OpenWorkspaceFile(path, 0, false);
  EXPECT_TRUE(WaitUntil([first] { return first->isActiveWindow(); }));
  EXPECT_EQ(WorkspaceWindows().size(), 2);
}

TEST_F(WorkspaceWindow, ARequestOfTheShellOpensInTheCurrentWindow)
{
  OpenStartupWorkspaceForm();
  TChartsWorkspaceDesignForm* window = CurrentWorkspaceForm();
  ASSERT_TRUE(window);
  RequestWorkspace({SamplePath(), 0, 0});
  ASSERT_TRUE(WaitUntil([window] { return !window->IsStartPageShown() && !window->IsPreparingWorkspace(); }));
  EXPECT_EQ(window->windowTitle(), u"Sales - Deverir Dravent"_s);
  delete window;
  // A request after the current window has gone opens in a new window.
  RequestWorkspace({SamplePath(), 0, 0});
  QPointer<TChartsWorkspaceDesignForm> opened = CurrentWorkspaceForm();
  ASSERT_TRUE(opened);
  ASSERT_TRUE(
    WaitUntil([opened] { return !opened || (!opened->IsStartPageShown() && !opened->IsPreparingWorkspace()); }));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->ExternalFilePath(), SamplePath());
  delete opened.data();
}

TEST_F(WorkspaceWindow, AWorkspaceFileHandedOverByASecondStartOpensInTheCurrentWindow)
{
  OpenStartupWorkspaceForm();
  TChartsWorkspaceDesignForm* window = CurrentWorkspaceForm();
  ASSERT_TRUE(window);
  TVexmoreMainForm mainForm;
  mainForm.WMCopyData(BuildCopyDataPayload({SamplePath()}));
  ASSERT_TRUE(WaitUntil([window] { return !window->IsStartPageShown() && !window->IsPreparingWorkspace(); }))
    << FBoxes.join(u'\n').toStdString() << window->windowTitle().toStdString();
  EXPECT_EQ(window->ExternalFilePath(), SamplePath());
  EXPECT_EQ(WorkspaceWindows().size(), 1);
}

// Settings that cannot be saved are told once, in the window that is there when it is found.
TEST_F(WorkspaceWindow, SettingsThatCannotBeSavedAreToldOnceInTheWindow)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  EXPECT_FALSE(window->IsSettingsBarShown());
  const QTemporaryDir folder;
  const QString file = folder.filePath(u"settings.json"_s);
  TSettingsSaveFailures::Instance().Report(file);
  EXPECT_TRUE(window->IsSettingsBarShown());
  EXPECT_TRUE(window->NotificationBarSettings()->Message().contains(file))
    << window->NotificationBarSettings()->Message().toStdString();

  TChartsWorkspaceDesignForm* second = NewWindow();
  TSettingsSaveFailures::Instance().Report(file);
  EXPECT_FALSE(second->IsSettingsBarShown());
}

TEST_F(WorkspaceWindow, ClosingAndReopeningRestoresTheActiveTab)
{
  // A copy of its own: the tabs are kept per workspace file, and other tests open the sample.
  const QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Sales.qbi"_s, {}, true);
  ASSERT_FALSE(path.isEmpty());
  QPointer<TChartsWorkspaceDesignForm> window = NewWindow();
  OpenAndWait(window, path);
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 3);
  const QString chartName = CCDeverir->chartsWorkspaceFormObtainChartName(window->CSFormHandle(), chart);
  window->SelectObjectByHandle(chart);
  window->OpenSelectedObject();
  ASSERT_EQ(window->Tabs()->Count(), 2);
  EXPECT_EQ(window->Tabs()->GetTabName(1), chartName);
  // Opening it again only activates its tab.
  window->Tabs()->SetActiveTab(0);
  window->OpenChartObject(chart);
  EXPECT_EQ(window->Tabs()->Count(), 2);
  EXPECT_EQ(window->Tabs()->ActiveTab(), 1);

  window->close();
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));

  TChartsWorkspaceDesignForm* reopened = NewWindow();
  OpenAndWait(reopened, path);
  ASSERT_EQ(reopened->Tabs()->Count(), 2);
  EXPECT_EQ(reopened->Tabs()->GetTabName(1), chartName);
  EXPECT_EQ(reopened->Tabs()->ActiveTab(), 1);
}

// Eleven saved tabs with the last active: the record of tab 11 names the chart to show, not the
// record that a text order of the names ("1", "10", "11", "2", …) would put eleventh.
TEST_F(WorkspaceWindow, TheActiveTabOfElevenComesBack)
{
  QPointer<TChartsWorkspaceDesignForm> window = NewWindow();
  OpenAndWait(window, SamplePath());
  QString key;
  ASSERT_TRUE(window->ObtainWorkspaceRegistryKey(key));
  QStringList charts;
  for (int index = 0; index < 10; ++index)
    charts.append(CCDeverir->chartsWorkspaceFormObtainChartName(
      window->CSFormHandle(), CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), index)));
  window->close();
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));

  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(key + u"\\OpenedTabs"_s, true));
  registry.WriteDword(u"ActiveTabIndex"_s, 11);
  for (int index = 1; index <= 11; ++index) {
    TDeverirRegistry tab;
    ASSERT_TRUE(tab.OpenKey(key + u"\\OpenedTabs\\"_s + QString::number(index), true));
    tab.WriteString(u"Name"_s, charts[(index - 1) % charts.size()]);
    tab.WriteString(u"Type"_s, u"chart"_s);
  }

  TChartsWorkspaceDesignForm* reopened = NewWindow();
  OpenAndWait(reopened, SamplePath());
  ASSERT_EQ(reopened->Tabs()->Count(), 2);
  EXPECT_EQ(reopened->Tabs()->GetTabName(1), charts[0]);
}

// A workspace opened in this run is offered again at once: in Open Recent and, after Close
// Workspace, on the start page.
TEST_F(WorkspaceWindow, AWorkspaceOpenedInThisRunIsRecentAtOnce)
{
  const auto copy = OpenRecentCopy(u"Opened Today.qbi"_s);
  TChartsWorkspaceDesignForm* window = copy->Window;

  const auto recentEntries = [window] {
    window->ActionMainMenuBarEnterMenuLoop();
    QStringList texts;
    for (QAction* entry : window->findChild<QMenu*>(u"OpenRecentMenu"_s)->actions())
      texts.append(entry->text());
    return texts;
  };
  ASSERT_TRUE(WaitUntil([&recentEntries] { return recentEntries().contains(u"1. Opened Today"_s); }))
    << recentEntries().join(u", "_s).toStdString();

  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  auto* startPage = window->findChild<TStartupScreenFrame*>();
  ASSERT_TRUE(startPage);
  const auto startPageNames = [startPage] {
    QStringList names;
    if (const TStartupScreenFrame::TObjectList* objects = startPage->ObjectList())
      for (TCMBase* object : *objects)
        names.append(object->FDisplayName_Cache);
    return names;
  };
  EXPECT_TRUE(WaitUntil([&startPageNames] { return startPageNames().contains(u"Opened Today"_s); }))
    << startPageNames().join(u", "_s).toStdString();
}

// Open Recent's entry of the workspace the window already shows, picked from a designer's tab,
// brings the Workspace tab forward and opens nothing anew.
TEST_F(WorkspaceWindow, OpenRecentOfTheOpenWorkspaceBringsItsWorkspaceTabForward)
{
  const auto copy = OpenRecentCopy(u"Shown Already.qbi"_s);
  TChartsWorkspaceDesignForm* window = copy->Window;
  const TDeverirHandle source = DataSourceNamed(window->CSFormHandle(), u"Orders"_s);
  ASSERT_TRUE(source);
  window->OpenDataSourceObject(source);
  ASSERT_TRUE(WaitUntil([window] { return window->DesignTabs()->ActiveTab() > 0; }));
  const int windows = WindowFormList().size();
  const QString title = window->windowTitle();
  window->ActionMainMenuBarEnterMenuLoop();
  QAction* entry = nullptr;
  for (QAction* recent : window->findChild<QMenu*>(u"OpenRecentMenu"_s)->actions())
    if (recent->text().contains(u". Shown Already"_s))
      entry = recent;
  ASSERT_TRUE(entry);
  entry->trigger();
  EXPECT_TRUE(WaitUntil([window] { return window->DesignTabs()->ActiveTab() == 0; }));
  EXPECT_FALSE(window->IsPreparingWorkspace());
  EXPECT_EQ(window->windowTitle(), title);
  EXPECT_EQ(WindowFormList().size(), windows);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// An entry of Open Recent opens its workspace in the window; one whose file is gone says so and
// leaves the window on its start page.
TEST_F(WorkspaceWindow, OpenRecentOpensTheFileOrSaysThatItIsGone)
{
  const auto copy = OpenRecentCopy(u"Recent Again.qbi"_s);
  TChartsWorkspaceDesignForm* window = copy->Window;
  const QString& path = copy->Path;
  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));

  const auto recentEntry = [window]() -> QAction* {
    window->ActionMainMenuBarEnterMenuLoop();
    for (QAction* entry : window->findChild<QMenu*>(u"OpenRecentMenu"_s)->actions())
      if (entry->text().contains(u". Recent Again"_s))
        return entry;
    return nullptr;
  };
  ASSERT_TRUE(WaitUntil([&recentEntry] { return recentEntry() != nullptr; }));
  recentEntry()->trigger();
  ASSERT_TRUE(WaitUntil([window] { return !window->IsStartPageShown() && !window->IsPreparingWorkspace(); }));
  EXPECT_TRUE(window->windowTitle().startsWith(u"Recent Again - "_s)) << window->windowTitle().toStdString();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  ASSERT_TRUE(QFile::remove(path));
  // The menu marks the entry before it is picked.
  ASSERT_TRUE(recentEntry());
  EXPECT_TRUE(recentEntry()->text().endsWith(u". Recent Again - not found"_s)) << recentEntry()->text().toStdString();
  // The box as the program shows it, in both themes at one and two device pixels per logical
  // pixel: its message, its buttons and its icon stand out. Cancel keeps the entry; the box's
  // own button takes it off the list.
  const TShownMessageBoxes boxes;
  for (const bool remove : {false, true}) {
    QString told, offered;
    OnModalDialog<TWDialogForm>([&told, &offered, remove](TWDialogForm& box) {
      told = box.laMessage->text();
      offered = box.btOK->text();
      if (remove)
        ExpectContrastInShots(&box, u"open-recent-not-found"_s, [&box] { return MessageBoxPlaces(box); });
      (remove ? box.btOK : box.btCancel)->click();
    });
    recentEntry()->trigger();
    ASSERT_TRUE(WaitUntil([&told] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
    EXPECT_TRUE(told.contains(u"was not found"_s)) << told.toStdString();
    EXPECT_EQ(offered, u"Remove from List"_s);
    EXPECT_TRUE(window->IsStartPageShown());
    EXPECT_FALSE(window->IsPreparingWorkspace());
    if (remove)
      EXPECT_TRUE(WaitUntil([&recentEntry] { return recentEntry() == nullptr; }));
    else
      EXPECT_NE(recentEntry(), nullptr);
  }
}

// Open Recent lists a file once however it was named when opened (through a link, with "..");
// files of one name in different folders show their folders, and each entry's tip is its path.
TEST_F(WorkspaceWindow, OpenRecentListsEachFileOnceAndTellsSameNamedFilesApart)
{
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"east/inner"_s) && QDir(folder.path()).mkpath(u"west"_s));
  const QString east = WriteSampleCopy(folder, u"east/Sales.qbi"_s, {}, false);
  const QString west = WriteSampleCopy(folder, u"west/Sales.qbi"_s, {}, false);
  for (const QString& copy : {east, west})
    ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s),
                            QFileInfo(copy).dir().filePath(u"Sales.sqlite"_s)));
  ASSERT_TRUE(QFile::link(east, folder.filePath(u"Linked.qbi"_s)));
  TVexmoreMainForm mainForm;
  TChartsWorkspaceDesignForm* window = NewWindow();
  for (const QString& spelling : {east, west, folder.filePath(u"east/inner/../Sales.qbi"_s), folder.filePath(u"Linked.qbi"_s)}) {
    OpenAndWaitUntilPrepared(window, spelling);
    window->Action(TWindowAction::acCloseWorkspace)->trigger();
    ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  }

  // The entries of this test's files (others of the same name may stand further down).
  const QString ours = QDir::toNativeSeparators(QFileInfo(folder.path()).canonicalFilePath()) + u'/';
  const auto salesEntries = [window, &ours] {
    window->ActionMainMenuBarEnterMenuLoop();
    QList<QPair<QString, QString>> entries;
    for (QAction* entry : window->findChild<QMenu*>(u"OpenRecentMenu"_s)->actions())
      if (entry->text().contains(u". Sales"_s) && entry->toolTip().startsWith(ours))
        entries.append({entry->text(), entry->toolTip()});
    return entries;
  };
  const QString eastFolder = QDir::toNativeSeparators(QFileInfo(east).canonicalPath());
  const QString westFolder = QDir::toNativeSeparators(QFileInfo(west).canonicalPath());
  const QList<QPair<QString, QString>> expected{
    {u"1. Sales ("_s + eastFolder + u')', eastFolder + u"/Sales.qbi"_s},
    {u"2. Sales ("_s + westFolder + u')', westFolder + u"/Sales.qbi"_s}};
  EXPECT_TRUE(WaitUntil([&] { return salesEntries() == expected; })) << [&] {
    QStringList shown;
    for (const auto& [text, tip] : salesEntries())
      shown.append(text + u" | "_s + tip);
    return shown.join(u'\n').toStdString();
  }();
  EXPECT_TRUE(window->findChild<QMenu*>(u"OpenRecentMenu"_s)->toolTipsVisible());
}

// Two files of the same name open in two windows: each window's title, and its entry in the
// Window menu, tells them apart by the file's folder; a file whose name no other window shares
// keeps its name alone.
TEST_F(WorkspaceWindow, TwoWindowsOfSameNamedFilesAreToldApartInTheirTitles)
{
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"east"_s) && QDir(folder.path()).mkpath(u"west"_s));
  const QString east = WriteSampleCopy(folder, u"east/Sales.qbi"_s, {}, false);
  const QString west = WriteSampleCopy(folder, u"west/Sales.qbi"_s, {}, false);
  const QString other = WriteSampleCopy(folder, u"west/Other.qbi"_s, {}, false);
  for (const QString& copy : {east, west})
    ASSERT_TRUE(QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s),
                            QFileInfo(copy).dir().filePath(u"Sales.sqlite"_s)));
  TVexmoreMainForm mainForm;
  TChartsWorkspaceDesignForm* first = NewWindow();
  OpenAndWaitUntilPrepared(first, east);
  TChartsWorkspaceDesignForm* second = NewWindow();
  OpenAndWaitUntilPrepared(second, west);
  TChartsWorkspaceDesignForm* third = NewWindow();
  OpenAndWaitUntilPrepared(third, other);
  const auto folderOf = [](const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absolutePath()); };
  const struct {
    TChartsWorkspaceDesignForm* Window;
    QString Title;
  } cases[] = {
    {first, u"Sales ("_s + folderOf(east) + u") - Deverir Dravent"_s},
    {second, u"Sales ("_s + folderOf(west) + u") - Deverir Dravent"_s},
    {third, u"Other - Deverir Dravent"_s},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(WaitUntil([&] { return c.Window->windowTitle().endsWith(c.Title); }))
      << c.Window->windowTitle().toStdString() << " instead of " << c.Title.toStdString();
  // The Window menu names each window by its title.
  first->ActionMainMenuBarEnterMenuLoop();
  QStringList entries;
  for (const QAction* entry : first->findChild<QMenu*>(u"WindowMenu"_s)->actions())
    if (entry->text().contains(u"Sales"_s))
      entries.append(entry->text());
  EXPECT_EQ(entries.size(), 2) << entries.join(u" | "_s).toStdString();
  EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()).size(), entries.size()) << entries.join(u" | "_s).toStdString();
}

// The right end of the window's tab strip holds no blank button: the strip has no add button, and
// with more tabs than fit, the scroll button that can scroll shows its arrow, standing out from
// the strip by 3:1 in both themes at 1x and 2x; the tabs follow a switch of theme.
TEST_F(WorkspaceWindow, TheTabStripsButtonsAreNeverBlank)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  window->resize(window->GetScaledValue(560), window->height());
  window->show();
  const TDeverirHandle service = window->CSFormHandle();
  for (int32_t index = 0; index < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(service); ++index)
    window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(service, index));
  TDeverirRkSmartTabs* strip = window->Tabs();
  EXPECT_FALSE(strip->Model().ShowButton());
  strip->repaint();
  ASSERT_TRUE(strip->Model().InScrollMode()) << strip->Count() << " tabs in " << strip->width();
  const std::vector<TMendShot> shots = ExpectContrastInShots(strip, u"workspace-tab-strip-scroll"_s, [strip] {
    const TSmartTabsModel& model = strip->Model();
    const int width = model.ScrollBtnWidth();
    const int left = model.TabOffset() + model.BmPWidth() + 1;
    const int right = model.GetTabsBandRect().left() + model.BmTWidth() - 1;
    // The arrow that can scroll is drawn in its colour; the other stands disabled.
    const bool leftScrolls = model.ScrollOff() != 0;
    return QList<TContrastPlace>{{leftScrolls ? "left scroll button" : "right scroll button",
                                  QRect(leftScrolls ? left : right, 0, width, strip->height()), MarkContrastMinimum}};
  }, [window](bool dark) { window->DesignTabs()->ApplyTheme(dark); });
  window->DesignTabs()->ApplyTheme(false);
  // The tabs opened before the switch take the theme too: the dark strip is dark, tabs and all.
  for (const TMendShot& shot : shots)
    EXPECT_EQ(DominantColor(shot.Image, shot.Image.rect()).lightnessF() < 0.5, shot.Dark) << ShotName(shot);
}

// File's "Clear All Cached Passwords/File Connection Paths for This Workspace" asks first; once
// confirmed, a file connection the user pointed at another file this session reads the
// workspace's own file again, and a box says it was done. Cancelled, nothing changes.
TEST_F(WorkspaceWindow, ClearingTheCachedPathsAsksThenPutsTheWorkspacesOwnFileBackAndSaysSo)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Relinked.qbi"_s, {}, true);
  const QString moved = QFileInfo(folder.filePath(u"Moved.sqlite"_s)).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(folder.filePath(u"Sales.sqlite"_s), moved));
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainChartDataSource(service, chart);
  const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(service, source, 0);
  const auto readFile = [service, chart] {
    return Engine::FindChartsWorkspaceService(service)->ChartDataRequest(chart).Connection.DatabasePath;
  };
  const QString ownFile = readFile();
  ASSERT_TRUE(ownFile.endsWith(u"Sales.sqlite"_s)) << ownFile.toStdString();
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormChangeLinkedFilePath(service, source, server, moved));
  ASSERT_EQ(readFile(), moved);

  QAction* clear = ClearAllPasswordsEntry(window);
  ASSERT_TRUE(clear->isEnabled());
  EXPECT_TRUE(TriggerAnswering(clear, false));
  EXPECT_EQ(readFile(), moved);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  EXPECT_TRUE(TriggerAnswering(clear, true));
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.first().startsWith(
    u"The cached passwords and file connection paths of this workspace were cleared."_s))
    << FBoxes.first().toStdString();
  EXPECT_EQ(readFile(), ownFile);
}

namespace {

// Answers every "Change File Path" dialog that comes up while it lives with Answer, counting them.
class TFilePathAnswers {
public:
  TFilePathAnswers()
  {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<TChartsDataSourceChangeLinkedFilePathForm*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || dialog == FAnswering)
        return;
      FAnswering = dialog;
      ++Asked;
      Answer(*dialog);
      FAnswering = nullptr;
    });
    FTimer.start(10);
  }
  // Names the file in the dialog and waits until the dialog took it.
  void Choose(const QString& file)
  {
    Answer = [file](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
      dialog.FilePathEdit()->selectAll();
      QTest::keyClicks(dialog.FilePathEdit(), file);
      dialog.OKButton()->click();
      EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 20000));
    };
  }
  void Decline()
  {
    Answer = [](TChartsDataSourceChangeLinkedFilePathForm& dialog) { dialog.CancelButton()->click(); };
  }

  int Asked = 0;
  std::function<void(TChartsDataSourceChangeLinkedFilePathForm&)> Answer;

private:
  QTimer FTimer;
  QPointer<TChartsDataSourceChangeLinkedFilePathForm> FAnswering;
};

} // namespace

// The user names the moved database of a workspace in "Change File Path": every later start of
// that workspace reads the named file and asks no more, and the workspace file stays as it was; a
// workspace in another folder is still asked for its own file. File's "Clear All Cached
// Passwords/File Connection Paths for This Workspace" forgets the file: the next start asks again.
TEST_F(WorkspaceWindow, AFileNamedForAMissingDatabaseIsReadAtLaterStartsUntilTheCacheIsCleared)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  QTemporaryDir otherFolder;
  const QString path = WriteSampleCopy(folder, u"Moved.qbi"_s, {}, true);
  const QString other = WriteSampleCopy(otherFolder, u"Moved.qbi"_s, {}, false);
  const QString moved = QFileInfo(folder.filePath(u"Sales-moved.sqlite"_s)).absoluteFilePath();
  ASSERT_TRUE(QFile::rename(folder.filePath(u"Sales.sqlite"_s), moved));
  const auto contents = [&path] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray written = contents();
  ASSERT_FALSE(written.isEmpty());

  TFilePathAnswers answers;
  // A start: a window on the workspace with its first chart's tab, until the chart's read ended
  // (its data came, or its bar says why not). Returns the file the chart read or looked for.
  QPointer<TChartsWorkspaceDesignForm> window;
  const auto start = [&](const QString& file) {
    window = NewWindow();
    OpenAndWait(window, file);
    const TDeverirHandle service = window->CSFormHandle();
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
    window->OpenChartObject(chart);
    TChartsChartDesignForm* design = window->DesignTabs()->ChartDesignOfTab(window->FindTabIndexOfObject(chart));
    EXPECT_TRUE(design);
    const auto engine = Engine::FindChartsWorkspaceService(service);
    EXPECT_TRUE(WaitUntil([&] {
      return engine->ChartDataTime(chart) > 0 || (design && !design->NotificationBarError()->Message().isEmpty());
    }));
    return engine->ChartDataRequest(chart).Connection.DatabasePath;
  };
  const auto end = [&window, this] {
    window->close();
    ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
  };

  answers.Choose(moved);
  EXPECT_EQ(start(path), moved);
  EXPECT_EQ(answers.Asked, 1);
  end();
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    EXPECT_EQ(start(path), moved);
    EXPECT_EQ(answers.Asked, 1);
    end();
  }
  EXPECT_EQ(contents(), written);

  answers.Decline();
  EXPECT_TRUE(start(other).endsWith(u"/Sales.sqlite"_s));
  EXPECT_EQ(answers.Asked, 2);
  end();

  EXPECT_EQ(start(path), moved);
  QAction* clear = ClearAllPasswordsEntry(window);
  ASSERT_TRUE(clear->isEnabled());
  EXPECT_TRUE(TriggerAnswering(clear, true));
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  end();
  const int before = answers.Asked;
  EXPECT_EQ(start(path), QFileInfo(folder.filePath(u"Sales.sqlite"_s)).absoluteFilePath());
  EXPECT_EQ(answers.Asked, before + 1);
  EXPECT_EQ(contents(), written);
}

// The workspace's database moved away and the user named the moved file for its chart: Refresh
// Data in the chart's properties pane reads that file again without asking. Once File's "Clear All
// Cached Passwords/File Connection Paths for This Workspace" is confirmed, its box says what was
// cleared, standing out in both themes at one and two device pixels per logical pixel, and the
// next Refresh Data asks for the file again.
TEST_F(WorkspaceWindow, AfterTheCacheIsClearedFromTheFileMenuTheNextRefreshDataAsksForTheFileAgain)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Moved.qbi"_s, {}, true);
  const QString moved = QFileInfo(folder.filePath(u"Sales-moved.sqlite"_s)).absoluteFilePath();
  ASSERT_TRUE(QFile::rename(folder.filePath(u"Sales.sqlite"_s), moved));
  TFilePathAnswers answers;
  answers.Choose(moved);
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->resize(1200, 800);
  window->show();
  OpenAndWait(window, path);
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  window->OpenChartObject(chart);
  TChartsChartDesignForm* design = window->DesignTabs()->ChartDesignOfTab(window->FindTabIndexOfObject(chart));
  ASSERT_TRUE(design);
  const auto engine = Engine::FindChartsWorkspaceService(service);
  ASSERT_TRUE(engine);
  ASSERT_TRUE(WaitUntil([&] { return engine->ChartDataTime(chart) > 0; }));
  EXPECT_EQ(answers.Asked, 1);
  QToolButton* refresh = design->findChild<TOrvantaGeneralInfoFrame*>()->GeneralRefreshDataButton();
  // Refresh Data as the user clicks it, once the chart's controls are back; until the read ends.
  const auto refreshData = [&] {
    ASSERT_TRUE(WaitUntil([&] { return design->ControlsEnabled() && refresh->isVisible() && refresh->isEnabled(); }))
      << "controls enabled " << design->ControlsEnabled() << ", Refresh Data shown " << refresh->isVisible()
      << ", enabled " << refresh->isEnabled();
    QTest::mouseClick(refresh, Qt::LeftButton, {}, QPoint(4, refresh->height() / 2));
    ASSERT_FALSE(design->ControlsEnabled()) << "the click started no read";
    ASSERT_TRUE(WaitUntil([&] { return design->ControlsEnabled(); }));
  };
  ASSERT_NO_FATAL_FAILURE(refreshData());
  EXPECT_EQ(answers.Asked, 1) << "the named file is read without asking";

  QString result;
  {
    const TShownMessageBoxes boxes;
    OnModalDialog<TWDialogForm>([&result](TWDialogForm& box) {
      box.btOK->click();
      OnModalDialog<TWDialogForm>([&result](TWDialogForm& told) {
        result = told.laMessage->text();
        ExpectContrastInShots(&told, u"clear-cached-paths-result"_s, [&told] { return MessageBoxPlaces(told); });
        told.btOK->click();
      });
    });
    // The entry clicked in the File menu, the menu prepared as the menu bar opens it.
    window->ActionMainMenuBarEnterMenuLoop();
    QMenu* file = window->MainMenuBar()->findChild<QMenu*>(u"FileMenu"_s);
    ASSERT_TRUE(file);
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(WaitUntil([file] { return file->isVisible(); }));
    QAction* clear = MenuItem(*file, u"Clear All Cached Passwords/File Connection Paths for This Workspace"_s);
    ASSERT_TRUE(clear && clear->isEnabled());
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(clear).center());
    ASSERT_TRUE(WaitUntil([&result] { return !result.isEmpty(); }));
  }
  EXPECT_TRUE(result.startsWith(u"The cached passwords and file connection paths of this workspace were cleared."_s))
    << result.toStdString();
  ASSERT_NO_FATAL_FAILURE(refreshData());
  EXPECT_EQ(answers.Asked, 2) << "the next Refresh Data asks for the file again";
  EXPECT_EQ(engine->ChartDataRequest(chart).Connection.DatabasePath, moved);
}

TEST_F(WorkspaceWindow, InMemoryEditsAskOnceToDiscardThenTheWindowCloses)
{
  QPointer<TChartsWorkspaceDesignForm> window = NewWindow();
  OpenAndWait(window, SamplePath());
  RenameFirstChart(window, u"Renamed"_s);
  ASSERT_TRUE(WaitUntil([&window] { return window->windowTitle().startsWith(u"* "_s); }));

  // Keeping the edits leaves the window open and usable.
  bool answered = false;
  AnswerBox(false, answered);
  EXPECT_FALSE(window->close());
  ASSERT_TRUE(WaitUntil([&answered] { return answered; }));
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isEnabled());

  AnswerBox(true, answered);
  EXPECT_FALSE(window->close());
  ASSERT_TRUE(WaitUntil([&window] { return window.isNull(); }));
  EXPECT_TRUE(answered);
}

TEST_F(WorkspaceWindow, CaptionTexts)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  EXPECT_EQ(window->windowTitle(), u"Deverir Dravent"_s);
  window->OpenWorkspaceFile(SamplePath(), 0, false);
  EXPECT_EQ(window->windowTitle(), u"Preparing - Untitled - Deverir Dravent"_s);
  ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace(); }));
  EXPECT_EQ(window->windowTitle(), u"Sales - Deverir Dravent"_s);
  RenameFirstChart(window, u"Renamed"_s);
  ASSERT_TRUE(WaitUntil([window] { return window->windowTitle() == u"* Sales - Deverir Dravent"_s; }));
  window->Action(TWindowAction::acUndo)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->windowTitle() == u"Sales - Deverir Dravent"_s; }));
  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  EXPECT_EQ(window->windowTitle(), u"Deverir Dravent"_s);
}

// The bar under the object list, with its view and properties buttons and its selection count,
// belongs to the workspace: the start page has its own bar, and a closed workspace leaves no count.
TEST_F(WorkspaceWindow, TheObjectListsBarShowsOnlyWithTheWorkspace)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->resize(1200, 800);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const auto listButtonsShown = [window] {
    QStringList shown;
    // The start page may not have been made yet, or be gone with the workspace opened.
    const auto* startPage = window->findChild<TStartupScreenFrame*>();
    for (QToolButton* button : window->findChildren<QToolButton*>())
      if (button->isVisible() && !(startPage && startPage->isAncestorOf(button)) &&
          QStringList{u"Detail"_s, u"Icon"_s, u"Show Properties"_s}.contains(button->text()))
        shown << button->text();
    return shown;
  };
  const auto selectionTexts = [window] {
    QStringList shown;
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains(u"selected"_s))
        shown << label->text();
    return shown;
  };
  EXPECT_EQ(listButtonsShown(), QStringList());

  OpenAndWait(window, SamplePath());
  EXPECT_EQ(listButtonsShown(), (QStringList{u"Detail"_s, u"Icon"_s, u"Show Properties"_s}));
  QTreeView* list = window->ListView();
  const QRect row = list->visualRect(list->model()->index(0, 0));
  ASSERT_FALSE(row.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_TRUE(WaitUntil([&] { return selectionTexts().join(u' ').contains(u"1 item selected"_s); }));

  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  EXPECT_EQ(listButtonsShown(), QStringList());
  EXPECT_EQ(selectionTexts(), QStringList());
}

TEST_F(WorkspaceWindow, LinksOfAWorkspaceOpenOnlyForTheWeb)
{
  TLinkCatcher catcher;
  const QStringList schemes = {u"http"_s, u"https"_s, u"file"_s, u"ftp"_s, u"deverir"_s, u"javascript"_s};
  for (const QString& scheme : schemes)
    QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
  TChartsWorkspaceDesignForm* window = NewWindow();
  struct TCase {
    QString Url;
    bool Opens;
  };
  const TCase cases[] = {
    {u"https://example.org/report"_s, true},
    {u"HTTP://example.org"_s, true},
    {u"file:///etc/passwd"_s, false},
    {u"ftp://example.org/x"_s, false},
    {u"deverir://bi@local/x"_s, false},
    {u"javascript:alert(1)"_s, false},
    {u"/usr/bin/xterm"_s, false},
    {QString(), false},
  };
  for (const TCase& c : cases) {
    catcher.Opened.clear();
    EXPECT_EQ(window->OpenURL(c.Url), c.Opens) << c.Url.toStdString();
    EXPECT_EQ(catcher.Opened.size(), c.Opens ? 1 : 0) << c.Url.toStdString();
  }
  for (const QString& scheme : schemes)
    QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(WorkspaceWindow, ScreenshotsOfTheSampleInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../workspace-screenshots"_s;
  QDir().mkpath(folder);
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    if (dark)
      ApplyDarkStyle(false);
    else
      ApplyLightStyle(false);
    TChartsWorkspaceDesignForm* window = NewWindow();
    OpenAndWait(window, SamplePath());
    window->Tabs()->SetActiveTab(0);
    window->resize(1000, 640);
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save(folder + (dark ? u"/workspace-window-dark.png"_s : u"/workspace-window-light.png"_s)));
    delete window;
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
}

class WorkspaceNewDataSource : public TWorkspaceWindowFixture {
protected:
  QString SqliteFile() { return SqliteFileWithTable(QDir(FFolder.path()), u"stock.db"_s); }

  QTemporaryDir FFolder;
};

TEST_F(WorkspaceNewDataSource, TheWizardAndTheDialogGiveTheWorkspaceADataSourceOverANewConnection)
{
  struct TCase {
    const char* Name;
    TCCConnType Type;
    Engine::TServerKind Kind;
    std::function<std::optional<TDialogEntries>()> Entries;
    // The password is typed but not saved: the workspace keeps it for the session.
    bool SavePassword = true;
  };
  // A login with a password that must be given (scripts/with-test-servers.sh); nothing without it.
  const auto passwordLogin = []() -> std::optional<TDialogEntries> {
    const QMap<QString, QString> login = TestServerValues("DEVERIR_TEST_PGSQL_LOGIN");
    if (login.isEmpty())
      return std::nullopt;
    return TDialogEntries{.Host = login.value(u"host"_s),
                          .Port = login.value(u"port"_s).toInt(),
                          .Database = login.value(u"dbname"_s),
                          .User = login.value(u"user"_s),
                          .Password = login.value(u"password"_s)};
  };
  const std::vector<TCase> cases = {
    // A trusted login saved with its empty password.
    {"PostgreSQL", ccPGSQL, Engine::TServerKind::PostgreSql, [] { return PostgreSqlTestLogin(); }},
    {"PostgreSQL password", ccPGSQL, Engine::TServerKind::PostgreSql, passwordLogin, false},
    {"SQLite", ccSQLITE, Engine::TServerKind::Sqlite, [this] { return TDialogEntries{.File = SqliteFile()}; }},
  };
  // A password box would wait for an answer no one gives: it is counted and cancelled.
  int passwordBoxes = 0;
  QTimer passwordGuard;
  passwordGuard.setInterval(50);
  QObject::connect(&passwordGuard, &QTimer::timeout, [&passwordBoxes] {
    if (auto* box = qobject_cast<TAskPasswordDialogForm*>(QApplication::activeModalWidget())) {
      ++passwordBoxes;
      box->reject();
    }
  });
  passwordGuard.start();
  // A connection saved in this machine's project, which owns a workspace read from a file.
  const TDeverirHandle project = Engine::ContextLocalProjectOf(FContext.Handle());
  ASSERT_NE(project, 0u);
  const auto saveConnection = [project](Engine::TServerKind kind, const QString& name) {
    const TDeverirHandle writer = Engine::BeginAccess(project, Engine::TAccessKind::ReadWrite);
    const TDeverirHandle server =
      Engine::InsertNewObject(writer, Engine::ProjectProp::Children, Engine::ServerTypeOf(kind), -1);
    Engine::EndAccess(writer);
    Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
    return server;
  };
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  ASSERT_TRUE(window->CanClose());
  const TDeverirHandle service = window->CSFormHandle();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<TDialogEntries> entries = c.Entries();
    if (!entries) {
      std::cout << "[ SKIPPED  ] " << c.Name << ": no test server (scripts/with-test-servers.sh)\n";
      continue;
    }
    entries->Name = u"%1 connection"_s.arg(QString::fromLatin1(c.Name));
    const QString sourceName = u"%1 data"_s.arg(QString::fromLatin1(c.Name));
    const int32_t before = CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, false);
    QSignalSpy added(window, &TChartsWorkspaceDesignForm::DataSourceAdded);
    const QString savedName = u"Saved %1"_s.arg(QString::fromLatin1(c.Name));
    const TDeverirHandle saved = saveConnection(c.Kind, savedName);
    const auto forgetSaved = qScopeGuard([saved] { Engine::DestroyObject(saved); });

    OnModalDialog<QDialog>([&](QDialog& modal) {
      auto* shown = qobject_cast<TChartsAddDataSourceConnectionForm*>(&modal);
      ASSERT_NE(shown, nullptr);
      TChartsAddDataSourceConnectionForm& wizard = *shown;
      ASSERT_TRUE(WaitUntil([&wizard] { return !wizard.IsBusy(); }));
      wizard.edDataSourceName->setText(sourceName);
      wizard.SelectCategory(TChartsAddDataSourceConnectionForm::ctDatabase);
      ASSERT_TRUE(wizard.SelectServerType(c.Type, 0));
      wizard.Next();
      ASSERT_TRUE(WaitUntil([&wizard] { return !wizard.IsBusy(); }));
      // The saved connection of the kind is offered for linking.
      const QModelIndex projectRow = wizard.LinkServersModel()->ProjectRow();
      ASSERT_EQ(wizard.LinkServersModel()->rowCount(projectRow), 1);
      EXPECT_EQ(wizard.LinkServersModel()->index(0, 0, projectRow).data().toString(), savedName);
      EXPECT_TRUE(wizard.rbLinkServer->isChecked());
      wizard.rbNewServer->click();
      TConnectionForm* dialog = ReadyConnectionDialog(wizard.plImportServer);
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->isVisible());
      // The prepared connection saves its password, so the edit shows the mask: a key takes
      // it away, as when the user types.
      auto* password = dialog->findChild<QLineEdit*>(u"edPassword"_s);
      ASSERT_NE(password, nullptr);
      QTest::keyClick(password, Qt::Key_Backspace);
      TypeIntoDialog(*dialog, *entries);
      dialog->findChild<QCheckBox*>(u"ckSavePassword"_s)->setChecked(c.SavePassword);
      EXPECT_EQ(TestDialogConnection(*dialog), TestConnectionStatusDatabaseSuccess);
      ASSERT_TRUE(SaveDialog(*dialog));
      EXPECT_TRUE(WaitUntil([&wizard] { return !wizard.isVisible(); }));
    });
    window->NewDataSource();

    ASSERT_EQ(added.size(), 1) << FBoxes.join(u'\n').toStdString();
    const TDeverirHandle source = added.front().front().value<TDeverirHandle>();
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, false), before + 1);
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDataSourceName(service, source), sourceName);
    ASSERT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(service, source), 1u);
    const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(service, source, 0);
    EXPECT_EQ(Engine::ObjectNameOf(server), entries->Name);
    // The window shows the workspace changed; its list keeps to charts and dashboards.
    EXPECT_TRUE(WaitUntil([window] { return !window->CanClose() && window->windowTitle().startsWith(u"* "_s); }));
    const QList<TCMChartsObject*>& listed = window->ObjectList();
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                             [source](const TCMChartsObject* object) { return object->FCCHandle == source; }));
    // The designer opens on the new data source and reads its connection's tables with the
    // password typed into the wizard, asking for none.
    const int tab = window->FindTabIndexOfObject(source);
    ASSERT_GT(tab, 0);
    auto* tabForm = qobject_cast<TChartsDesignTabForm*>(window->Tabs()->Model().TabObject(tab));
    auto* designer = tabForm ? tabForm->findChild<TChartsDataSourceDesignForm*>() : nullptr;
    ASSERT_TRUE(designer);
    // Its connection, below the tree's section, lists the tables once read.
    EXPECT_TRUE(WaitUntil([designer] {
      const QStandardItem* section = designer->SourceModel()->item(0);
      const QStandardItem* connection = section ? section->child(0) : nullptr;
      return connection && connection->rowCount() > 0 && connection->child(0)->text() != u"Loading..."_s;
    }));
    EXPECT_EQ(passwordBoxes, 0);
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// On a screen of 800 x 500 logical pixels a new window opens inside the available area with its
// menu bar in view: with no stored position, and with one stored on a larger screen.
TEST_F(WorkspaceWindow, OpensWithinASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  const QString key = ProductKey + u"\\Pos"_s;
  const QStringList names{u"Maximize"_s,    u"Left"_s,         u"Top"_s,          u"Width"_s,         u"Height"_s,
                          u"LeftMilliPt"_s, u"TopMilliPt"_s, u"WidthMilliPt"_s, u"HeightMilliPt"_s};
  const auto forget = [&] {
    TDeverirRegistry registry;
    if (registry.OpenKey(key, false))
      for (const QString& name : names)
        registry.DeleteValue(name);
  };
  const auto cleanUp = qScopeGuard(forget);
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored on a larger screen" : "nothing stored");
    forget();
    if (stored) {
      TDeverirRegistry registry;
      ASSERT_TRUE(registry.OpenKey(key, true));
      const QList<QPair<QString, int>> values{
          {u"Maximize"_s, 0}, {u"Left"_s, -160}, {u"Top"_s, -140}, {u"Width"_s, 1920}, {u"Height"_s, 1280}};
      for (const auto& [name, value] : values)
        registry.WriteDword(name, uint32_t(value));
    }
    QPointer<TChartsWorkspaceDesignForm> window = NewWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QCoreApplication::processEvents();
    const QRect work = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(work.contains(frame)) << "frame " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                      << frame.height();
    // The placement under a maximised window is what restoring it shows, and what a window
    // manager that declines to maximise it leaves.
    const QRect normal = window->normalGeometry();
    EXPECT_TRUE(work.contains(normal)) << "normal " << normal.x() << ',' << normal.y() << ' ' << normal.width()
                                       << 'x' << normal.height();
    const QMenuBar* menus = window->MainMenuBar();
    ASSERT_TRUE(menus);
    EXPECT_TRUE(work.contains(QRect(menus->mapToGlobal(QPoint(0, 0)), menus->size()))) << "menu bar in view";
    delete window.data();
  }

  // A second window, as the sample workspace opens one, steps away from the first without
  // running past the screen's edges.
  forget();
  const QPointer<TChartsWorkspaceDesignForm> first = NewWindow();
  const QPointer<TChartsWorkspaceDesignForm> second = NewWindow();
  const auto closeBoth = qScopeGuard([&] {
    delete second.data();
    delete first.data();
  });
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.data()));
  QCoreApplication::processEvents();
  const QRect work = second->screen()->availableGeometry();
  for (const QRect& placed : {second->frameGeometry(), second->normalGeometry()})
    EXPECT_TRUE(work.contains(placed)) << "second window " << placed.x() << ',' << placed.y() << ' ' << placed.width()
                                       << 'x' << placed.height();
  EXPECT_NE(second->normalGeometry().topLeft(), first->normalGeometry().topLeft()) << "cascaded";
}

TEST_F(WorkspaceNewDataSource, TheStartPageOffersNoWizard)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  ASSERT_TRUE(window->IsStartPageShown());
  // A wizard that opened here would stay open: the call returns at once instead.
  window->NewDataSource();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
