// The workspace window's commands whose menu entries this program hides, called as those entries
// would call them: the new chart dialog proposing the data source of the tab in front, the new
// dashboard and new parameter dialogs, renaming the object of a tab (asked again after a refused
// name; a data source keeps its name), duplicating an object of the list or of a tab, a new empty
// workspace, and an undo asked for while the previous one still runs.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "core/FormWorkerMarks.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogForm.h"
#include "chart/ChartsChartDesign.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceGuideline.h"
#include "theme/ColorButton.h"
#include "theme/ThemePalette.h"
#include "workspace/ChartsNewObjectForms.h"
#include "workspace/ChartsParameter.h"

#include "WorkspaceWindowFixture.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class WorkspaceCommands : public TWorkspaceWindowFixture {
protected:
  void SetUp() override
  {
    TWorkspaceWindowFixture::SetUp();
    LoadViewLibraries();
    FWindow = NewWindow();
    FWindow->resize(1400, 900);
    FWindow->show();
    OpenAndWait(FWindow, SamplePath());
  }
  TDeverirHandle Service() const { return FWindow->CSFormHandle(); }
  TDeverirHandle Chart(int index) const { return CCDeverir->chartsWorkspaceFormObtainChart(Service(), index); }
  QString ChartName(TDeverirHandle chart) const { return CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart); }

  // A right click on the object's tab, as the tab menu is asked for.
  void RightClickTabOf(TDeverirHandle object)
  {
    TDeverirRkSmartTabs* strip = FWindow->Tabs();
    const int tab = FWindow->FindTabIndexOfObject(object);
    ASSERT_GT(tab, 0);
    RightClickTab(strip, tab);
    ASSERT_EQ(strip->PopUpTab(), tab);
  }

  TChartsWorkspaceDesignForm* FWindow = nullptr;
};

TEST_F(WorkspaceCommands, NewChartProposesTheDataSourceOfTheTabInFront)
{
  const TDeverirHandle chart = Chart(0);
  const auto proposed = [this] {
    TDeverirHandle shown = 1;
    OnModalDialog<TChartsNewChartForm>([&shown](TChartsNewChartForm& dialog) {
      EXPECT_FALSE(dialog.NameEdit()->text().isEmpty()) << "a name is proposed";
      shown = dialog.DataSourceBox()->currentData().value<quint64>();
      dialog.CancelButton()->click();
    });
    FWindow->acNewChartExecute();
    return shown;
  };
  // The list in front: no data source.
  EXPECT_EQ(proposed(), 0u);
  // A chart's tab, once it shows its data source: that data source.
  FWindow->OpenChartObject(chart);
  auto* design = qobject_cast<TChartsDesignTabForm*>(
                   FWindow->Tabs()->Model().TabObject(FWindow->FindTabIndexOfObject(chart)))
                   ->findChild<TChartsChartDesignForm*>();
  ASSERT_TRUE(design);
  ASSERT_TRUE(WaitUntil([design] { return design->ObtainDataSourceHandle() != 0; }));
  EXPECT_EQ(proposed(), CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart));
  // A data source's tab: that data source.
  const TDeverirHandle other = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), 1, false);
  ASSERT_TRUE(other);
  ASSERT_NE(other, CCDeverir->chartsWorkspaceFormObtainChartDataSource(Service(), chart));
  FWindow->OpenDataSourceObject(other);
  EXPECT_EQ(proposed(), other);
}

TEST_F(WorkspaceCommands, NewDashboardAddsTheNamedDashboardAndNewParameterOpensTheParameterDialog)
{
  OnModalDialog<TChartsNewDashboardForm>([](TChartsNewDashboardForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), u"New Dashboard"_s);
    dialog.NameEdit()->setText(u"Regional Review"_s);
    dialog.OKButton()->click();
    EXPECT_TRUE(WaitUntil([&dialog] { return !dialog.isVisible(); }));
  });
  FWindow->acNewDashboardExecute();
  // The new dashboard opens in its designer.
  const auto added = [this] {
    for (int32_t index = 0; index < CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(Service()); ++index) {
      const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), index);
      if (CCDeverir->chartsWorkspaceFormObtainDashboardName(Service(), dashboard) == u"Regional Review"_s)
        return dashboard;
    }
    return TDeverirHandle(0);
  };
  EXPECT_TRUE(WaitUntil([&] { return added() && FWindow->FindTabIndexOfObject(added()) > 0; }));

  QString caption;
  OnModalDialog<TChartsParameterForm>([&caption](TChartsParameterForm& dialog) {
    caption = dialog.windowTitle();
    dialog.btCancel->click();
  });
  FWindow->acNewParameterExecute();
  EXPECT_EQ(caption, u"New Parameter"_s);
}

TEST_F(WorkspaceCommands, RenamingATabsChartAsksAgainAfterARefusedNameAndADataSourceKeepsItsName)
{
  const TDeverirHandle chart = Chart(0);
  const QString name = ChartName(chart);
  const QString taken = ChartName(Chart(1));
  FWindow->OpenChartObject(chart);
  ASSERT_NO_FATAL_FAILURE(RightClickTabOf(chart));
  QStringList offered;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), u"Rename"_s);
    EXPECT_EQ(dialog.laMessage->text(), u"Name"_s);
    offered << dialog.edUserInput->text();
    // The second box, after the refusal, starts from the refused name.
    OnModalDialog<TWDialogForm>([&offered](TWDialogForm& again) {
      offered << again.edUserInput->text();
      again.edUserInput->setText(u"Amount by Region, Renamed"_s);
      QTest::keyClick(again.edUserInput, Qt::Key_Return);
    });
    dialog.edUserInput->setText(taken);
    QTest::keyClick(dialog.edUserInput, Qt::Key_Return);
  });
  FWindow->acRenameTabExecute();
  ASSERT_TRUE(WaitUntil([&] { return ChartName(chart) == u"Amount by Region, Renamed"_s; }));
  EXPECT_EQ(offered, (QStringList{name, taken}));

  // A data source's tab: no box, the name stays.
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), 0, false);
  const QString sourceName = CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source);
  FWindow->OpenDataSourceObject(source);
  ASSERT_NO_FATAL_FAILURE(RightClickTabOf(source));
  const TStrayDialogGuard guard(3000);
  FWindow->acRenameTabExecute();
  QCoreApplication::processEvents();
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source), sourceName);
}

TEST_F(WorkspaceCommands, DuplicatingTheSelectedRowListsTheCopyAndATabsObjectOpensItsCopy)
{
  const TDeverirHandle chart = Chart(0);
  const QString name = ChartName(chart);
  const int rows = FWindow->ObjectListModel()->rowCount();
  const int tabs = FWindow->Tabs()->Count();
  SelectRows(FWindow, {name});
  FWindow->DuplicateObject(0);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->ObjectListModel()->rowCount() == rows + 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(FWindow->Tabs()->Count(), tabs) << "a copy of a row is not opened";

  // A parameter (the list shows parameters only under its hidden filter): its copy joins the
  // workspace's parameters and opens nothing.
  const auto parameters = [this] {
    return CCDeverir->chartsWorkspaceFormObtainParameters(Service(), false, false).value_or(QList<TDeverirHandle>());
  };
  const qsizetype kept = parameters().size();
  ASSERT_GT(kept, 0);
  FWindow->DuplicateObject(parameters().first());
  ASSERT_TRUE(WaitUntil([&] { return parameters().size() == kept + 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(FWindow->Tabs()->Count(), tabs);

  // Two rows selected: nothing.
  SelectRows(FWindow, {name, ChartName(Chart(1))});
  FWindow->DuplicateObject(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(FWindow->ObjectListModel()->rowCount(), rows + 1);

  // The tab's object: copied and opened in a tab of its own.
  FWindow->OpenChartObject(chart);
  ASSERT_NO_FATAL_FAILURE(RightClickTabOf(chart));
  FWindow->acDuplicateTabExecute();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->ObjectListModel()->rowCount() == rows + 2; }));
  EXPECT_TRUE(WaitUntil([&] { return FWindow->Tabs()->Count() == tabs + 2; })) << FWindow->Tabs()->Count();
}

} // namespace

namespace {

// A new workspace: empty, untitled, with its getting-started panel; in a window of its own while
// this one shows a workspace, in this one while it shows its start page.
TEST_F(WorkspaceCommands, NewWorkspaceOpensAnEmptyUntitledWorkspaceHereFromTheStartPageElseInANewWindow)
{
  const auto expectNew = [](TChartsWorkspaceDesignForm* window) {
    ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace(); }));
    EXPECT_FALSE(window->IsStartPageShown());
    EXPECT_EQ(window->windowTitle(), u"Untitled - Deverir Dravent"_s);
    EXPECT_EQ(window->ObjectListModel()->rowCount(), 0);
    EXPECT_TRUE(window->Objects()->Guideline()->isVisible());
    EXPECT_TRUE(window->ExternalFilePath().isEmpty());
  };
  FWindow->acNewWorkspaceExecute();
  QList<TChartsWorkspaceDesignForm*> windows = WorkspaceWindows();
  ASSERT_EQ(windows.size(), 2);
  windows.removeOne(FWindow);
  ASSERT_NO_FATAL_FAILURE(expectNew(windows.first()));
  EXPECT_EQ(FWindow->windowTitle(), u"Sales - Deverir Dravent"_s);

  // On a start page whose list showed a workspace before: the panel comes back.
  FWindow->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return FWindow->IsStartPageShown(); }));
  ASSERT_FALSE(FWindow->Objects()->Guideline()->isVisibleTo(FWindow->Objects()->Guideline()->parentWidget()));
  FWindow->acNewWorkspaceExecute();
  ASSERT_NO_FATAL_FAILURE(expectNew(FWindow));
  EXPECT_EQ(WorkspaceWindows().size(), 2);
}

// A window that opens on its start page makes no getting-started panel; the panel comes with the
// list of the first new workspace, shown over it without being asked for.
TEST_F(WorkspaceCommands, TheGettingStartedPanelIsMadeWhenTheListFirstShows)
{
  FWindow->Action(TWindowAction::acStartupScreen)->trigger();
  QList<TChartsWorkspaceDesignForm*> windows = WorkspaceWindows();
  ASSERT_EQ(windows.size(), 2);
  windows.removeOne(FWindow);
  TChartsWorkspaceDesignForm* window = windows.first();
  ASSERT_TRUE(window->IsStartPageShown());
  EXPECT_EQ(window->findChild<TChartsWorkspaceGuideline*>(), nullptr);

  window->acNewWorkspaceExecute();
  ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace() && !window->IsStartPageShown(); }));
  const auto* guide = window->findChild<TChartsWorkspaceGuideline*>();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->isVisible());
  EXPECT_GT(guide->width(), 0);
}

// A new workspace's getting-started panel: the three steps from a data source to a presented
// dashboard side by side with arrows between them, over the middle of the empty list, and the
// sample under them, whose Open button opens the sample; drawn to be read in both themes.
TEST_F(WorkspaceCommands, ANewWorkspacesGettingStartedPanelShowsTheStepsAndOpensTheSample)
{
  FWindow->acNewWorkspaceExecute();
  QList<TChartsWorkspaceDesignForm*> windows = WorkspaceWindows();
  ASSERT_EQ(windows.size(), 2);
  windows.removeOne(FWindow);
  TChartsWorkspaceDesignForm* window = windows.first();
  window->resize(1200, 800);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace(); }));
  TChartsWorkspaceGuideline* guide = window->Objects()->Guideline();
  ASSERT_TRUE(guide->isVisible());

  const auto label = [guide](const QString& name) {
    auto* found = guide->findChild<QLabel*>(name);
    return found ? found->text() : u"(none)"_s;
  };
  EXPECT_EQ(label(u"laGuidelineTitle"_s), u"Follow these steps to get started"_s);
  EXPECT_EQ(label(u"laStep1"_s), u"Create data source"_s);
  EXPECT_EQ(label(u"laStep2"_s), u"Design chart"_s);
  EXPECT_EQ(label(u"laStep3"_s), u"Present your dashboard"_s);
  EXPECT_EQ(label(u"laViewSampleWorkspaceTitle"_s), u"Or view our sample workspace"_s);
  const auto area = [guide](const QString& name) {
    const QWidget* widget = guide->findChild<QWidget*>(name);
    return widget ? QRect(widget->mapTo(guide, QPoint(0, 0)), widget->size()) : QRect();
  };
  const QStringList row{u"imgStep1"_s, u"imgArrow1"_s, u"imgStep2"_s, u"imgArrow2"_s, u"imgStep3"_s};
  for (qsizetype at = 0; at < row.size(); ++at) {
    SCOPED_TRACE(row.at(at).toStdString());
    auto* picture = guide->findChild<QLabel*>(row.at(at));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    if (at > 0)
      EXPECT_GT(area(row.at(at)).left(), area(row.at(at - 1)).right()) << "in a row, left to right";
  }
  for (const QString& step : {u"1"_s, u"2"_s, u"3"_s}) {
    EXPECT_LT(area(u"imgStep"_s + step).bottom(), area(u"laStep"_s + step).top()) << "each picture above its text";
    // The whole text shows, on one line or wrapped.
    const auto* text = guide->findChild<QLabel*>(u"laStep"_s + step);
    const QRect needed =
      QFontMetrics(text->font())
        .boundingRect(QRect(0, 0, text->width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, text->text());
    EXPECT_LE(needed.width(), text->width()) << step.toStdString();
    EXPECT_LE(needed.height(), text->height()) << step.toStdString();
  }
  for (const QString& arrow : {u"imgArrow1"_s, u"imgArrow2"_s})
    EXPECT_LE(std::abs(area(arrow).center().y() - area(u"imgStep1"_s).center().y()), 1) << "level with the pictures";
  const QRect sample = area(u"imgSampleWorkspace"_s);
  const QRect button = area(u"btOpenSampleWorkspace"_s);
  EXPECT_GT(sample.top(), area(u"laStep1"_s).bottom()) << "the sample under the steps";
  EXPECT_EQ(button.top(), sample.bottom() + 1) << "the button touches the picture's bottom edge";
  EXPECT_LE(std::abs(button.center().x() - sample.center().x()), 1) << "the button centred under the picture";
  EXPECT_EQ(guide->OpenSampleWorkspaceButton()->ButtonCaption(), u"Open"_s);
  const QWidget* host = guide->parentWidget();
  EXPECT_EQ(guide->width(), host->width());
  EXPECT_LE(std::abs((guide->geometry().top() - 0) - (host->height() - guide->geometry().bottom() - 1)), 1)
    << "over the middle of the list's height";

  const std::vector<TMendShot> shots = ExpectContrastInShots(
    guide, u"workspace-getting-started"_s,
    [guide] { return LabelPlaces(guide, guide) + PictureLabelPlaces(guide, guide); }, {}, u"completion"_s);
  for (const TMendShot& shot : shots) {
    SCOPED_TRACE(ShotName(shot));
    // The new data source's green plus is in the first step only.
    EXPECT_GT(PixelsNear(shot.Image, DeviceArea(shot.Image, area(u"imgStep1"_s)), QColor(0x27ae60)), 40);
    EXPECT_LT(PixelsNear(shot.Image, DeviceArea(shot.Image, area(u"imgStep2"_s)), QColor(0x27ae60)), 5);
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    EXPECT_EQ(DominantColor(shot.Image, DeviceArea(shot.Image, button)),
              ColorRefToQColor(ThemeColor(TThemeColor::ActionButton, theme)));
    // The titles are drawn quieter than the steps, yet still read as text.
    const auto ink = [&shot, &area](const QString& name) {
      const QRect device = DeviceArea(shot.Image, area(name));
      return InkContrast(shot.Image, device, DominantColor(shot.Image, device));
    };
    EXPECT_LT(ink(u"laGuidelineTitle"_s), ink(u"laStep2"_s) - 1);
    EXPECT_LT(ink(u"laViewSampleWorkspaceTitle"_s), ink(u"laStep2"_s) - 1);
  }

  // With no window showing the sample, Open shows it in a window of its own.
  FWindow->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return FWindow->IsStartPageShown(); }));
  QTest::mouseClick(guide->OpenSampleWorkspaceButton(), Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([window] {
    const QList<TChartsWorkspaceDesignForm*> open = WorkspaceWindows();
    return std::any_of(open.begin(), open.end(), [window](TChartsWorkspaceDesignForm* other) {
      return other != window && !other->IsPreparingWorkspace() && other->windowTitle() == u"Sales - Deverir Dravent"_s;
    });
  }));
  EXPECT_EQ(window->windowTitle(), u"Untitled - Deverir Dravent"_s);
}

// A workspace read from a file has its path: an empty one shows its empty list, no getting-started
// panel, also in a window that showed a new workspace's panel before.
TEST_F(WorkspaceCommands, AnEmptyWorkspaceFromAFileShowsNoGettingStartedPanel)
{
  QTemporaryDir folder;
  const QString empty = WriteSampleCopy(
    folder, u"Empty.qbi"_s,
    [](QJsonObject& document) {
      document.insert(u"charts"_s, QJsonArray());
      document.insert(u"dashboards"_s, QJsonArray());
    },
    true);
  ASSERT_FALSE(empty.isEmpty());
  FWindow->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return FWindow->IsStartPageShown(); }));
  FWindow->acNewWorkspaceExecute();
  ASSERT_TRUE(WaitUntil([this] { return !FWindow->IsPreparingWorkspace() && !FWindow->IsStartPageShown(); }));
  ASSERT_TRUE(FWindow->Objects()->Guideline()->isVisible());
  FWindow->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return FWindow->IsStartPageShown(); }));

  OpenAndWait(FWindow, empty);
  EXPECT_EQ(FWindow->windowTitle(), u"Empty - Deverir Dravent"_s);
  EXPECT_EQ(FWindow->ObjectListModel()->rowCount(), 0);
  EXPECT_FALSE(FWindow->Objects()->Guideline()->isVisible());
}

// Undo asked for again before the running undo has come back does nothing: one step is undone.
TEST_F(WorkspaceCommands, UndoWhileAPreviousUndoIsStillRunningDoesNothing)
{
  const TDeverirHandle chart = Chart(0);
  const QString original = ChartName(chart);
  QAction* undo = FWindow->Action(TWindowAction::acUndo);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(Service(), chart, u"Renamed once"_s));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(Service(), chart, u"Renamed twice"_s));
  ASSERT_TRUE(WaitUntil([undo] { return undo->isEnabled(); }));
  QCoreApplication::processEvents();

  undo->trigger();
  undo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return ChartName(chart) == u"Renamed once"_s; }));
  // The step has come back once the window is no longer busy with it.
  ASSERT_TRUE(WaitUntil([this] { return !IsCriticalThreadOpen(FWindow); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(ChartName(chart), u"Renamed once"_s);
  EXPECT_TRUE(FWindow->MainMenuBar()->isEnabled());

  // Asked for once the first has come back, the next undo runs.
  undo->trigger();
  EXPECT_TRUE(WaitUntil([&] { return ChartName(chart) == original; }));
}

} // namespace
